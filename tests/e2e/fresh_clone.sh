#!/usr/bin/env bash
# A copy of the source tree on a machine without the test tools: GoogleTest
# hidden from CMake, and a PATH holding neither tmux nor clang nor the
# manual page tools. `make demo` must build and install the sample,
# `make install` must give stripped programs and the authors' guide, each
# document naming the others where they are installed, and `make uninstall`
# must remove exactly that again.
#   tests/e2e/fresh_clone.sh SOURCE-TREE
set -euo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/src" "$work/bin"
tar -C "$source" --exclude='./build*' --exclude=./fuzz-out --exclude=./.git -cf - . | tar -C "$work/src" -xf -

# Every program of the system's PATH but the test tools.
IFS=: read -r -a folders <<<"$PATH"
for folder in "${folders[@]}"; do
  [ -d "$folder" ] || continue
  for program in "$folder"/*; do
    name=$(basename "$program")
    case "$name" in
      tmux | clang* | run-clang-tidy* | man | groff | nroff) continue ;;
    esac
    [ -e "$work/bin/$name" ] || ln -s "$program" "$work/bin/$name"
  done
done
export PATH="$work/bin"
command -v tmux >/dev/null && { echo "fresh_clone: tmux still on PATH" >&2; exit 1; }

cd "$work/src"
flags="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_BUILD_TYPE=Debug"
make demo JOBS="${JOBS:-4}" CMAKE_FLAGS="$flags" </dev/null >"$work/demo.log" 2>&1 \
  || { tail -30 "$work/demo.log" >&2; echo "fresh_clone: make demo failed" >&2; exit 1; }
grep -q "tests are not built" "$work/demo.log" || { echo "fresh_clone: the tests were configured" >&2; exit 1; }
grep -q "Installation complete !" "$work/demo.log" || { cat "$work/demo.log" >&2; exit 1; }
[ -f build/demo-drive/EXAMPLE/bin/tool.exe ] || { echo "fresh_clone: the demo installed nothing" >&2; exit 1; }

make install PREFIX=/usr DESTDIR="$work/stage" >"$work/install.log" 2>&1 \
  || { tail -30 "$work/install.log" >&2; echo "fresh_clone: make install failed" >&2; exit 1; }
for program in vlinstal vlpack; do
  binary="$work/stage/usr/bin/$program"
  [ -x "$binary" ] || { echo "fresh_clone: $program not installed" >&2; exit 1; }
  if readelf -S "$binary" | grep -q -E '\.debug_|\.symtab'; then
    echo "fresh_clone: $program is installed unstripped" >&2
    exit 1
  fi
  # The tests' fault hook never reaches what is installed.
  if strings "$binary" | grep -q VLPACK_TEST_FAULT; then
    echo "fresh_clone: $program is installed with the tests' fault hook" >&2
    exit 1
  fi
done
[ -f "$work/stage/usr/share/doc/vlinstal/vlpack.md" ] || { echo "fresh_clone: the authors' guide is missing" >&2; exit 1; }
grep -q -F '.IR /usr/share/doc/vlinstal/vlpack.md ,' "$work/stage/usr/share/man/man1/vlpack.1" \
  || { echo "fresh_clone: vlpack(1) does not name the installed guide" >&2; exit 1; }
[ -f "$work/stage/usr/share/doc/vlinstal/behaviour.md" ] || { echo "fresh_clone: the record of choices is missing" >&2; exit 1; }
for page in vlinstal vlpack; do
  grep -q -F '.IR /usr/share/doc/vlinstal/behaviour.md .' "$work/stage/usr/share/man/man1/$page.1" \
    || { echo "fresh_clone: $page(1) does not name the installed record of choices" >&2; exit 1; }
done
grep -q -F '`man vlpack`, installed as `/usr/share/man/man1/vlpack.1`' "$work/stage/usr/share/doc/vlinstal/vlpack.md" \
  || { echo "fresh_clone: the installed guide does not name the installed page" >&2; exit 1; }

make uninstall PREFIX=/usr DESTDIR="$work/stage" >"$work/uninstall.log" 2>&1 \
  || { cat "$work/uninstall.log" >&2; echo "fresh_clone: make uninstall failed" >&2; exit 1; }
left=$(cd "$work/stage" && find . -mindepth 1)
[ -z "$left" ] || { echo "fresh_clone: make uninstall left: $left" >&2; exit 1; }
# Someone else's file in a folder the install shares stays, with its folder.
mkdir -p "$work/stage2/usr/bin"
echo mine >"$work/stage2/usr/bin/other"
{ make install PREFIX=/usr DESTDIR="$work/stage2" && make uninstall PREFIX=/usr DESTDIR="$work/stage2"; } \
  >"$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log" >&2; echo "fresh_clone: make uninstall failed" >&2; exit 1; }
left=$(cd "$work/stage2" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./usr ./usr/bin ./usr/bin/other " ] || { echo "fresh_clone: make uninstall left or took: $left" >&2; exit 1; }

# With GoogleTest found and the tests configured, make still builds the two
# programs only; the tests are make test's to build.
cmake -S . -B build -DCMAKE_DISABLE_FIND_PACKAGE_GTest=OFF -DVLINSTAL_TESTS=ON >"$work/configure.log" 2>&1 \
  || { tail -20 "$work/configure.log" >&2; echo "fresh_clone: the tests cannot be configured" >&2; exit 1; }
make JOBS="${JOBS:-4}" >"$work/make.log" 2>&1 || { tail -30 "$work/make.log" >&2; echo "fresh_clone: make failed" >&2; exit 1; }
built=$(find build -name '*_tests' -type f -perm -u+x)
[ -z "$built" ] || { echo "fresh_clone: make built test programs: $built" >&2; exit 1; }
echo "fresh_clone: built, demo installed, programs stripped, uninstalled; make builds no tests"
