#!/usr/bin/env python3
"""Host calls and user-space instructions per file, load-independent figures
beside the wall times: each contender installs each shape once under
`strace -f -c` and once under `valgrind --tool=callgrind`.

usage: python3 bench/counts.py [--build DIR] [--scratch DIR] [--shapes LIST]

Valgrind 3.19 lacks openat2; for the installer's callgrind run a small shim
(openat2_shim.c, LD_PRELOAD) answers it with openat, so the normal way is
counted rather than the fallback. The fallback is counted too, with
VLINSTAL_RESOLVE=walk.
"""

import argparse
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bench  # noqa: E402
import contenders  # noqa: E402
import shapes  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def build_shim(scratch):
    shim = os.path.join(scratch, "openat2_shim.so")
    source = os.path.join(HERE, "openat2_shim.c")
    if not os.path.exists(shim) or os.path.getmtime(shim) < os.path.getmtime(source):
        subprocess.run([os.environ.get("CC", "cc"), "-O2", "-shared", "-fPIC", "-o", shim, source, "-ldl"],
                       check=True)
    return shim


def run(argv, paths, cwd=None, env=None, keys=None):
    contenders.fresh(paths)
    with open(os.path.join(paths.run, "screen.txt"), "wb") as screen:
        done = subprocess.run(argv, cwd=cwd, env=env, input=keys, stdout=screen, stderr=subprocess.DEVNULL)
    if done.returncode != 0:
        raise RuntimeError(f"{argv} failed with {done.returncode}")


def calls(argv, paths, **options):
    out = os.path.join(paths.run + "-strace.txt")
    run(["strace", "-f", "-c", "-o", out] + argv, paths, **options)
    total = [line for line in open(out) if line.rstrip().endswith("total")]
    return int(total[-1].split()[3]) if total else -1


def instructions(argv, paths, env=None, **options):
    out = paths.run + "-callgrind.out"
    run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + argv, paths, env=env, **options)
    for line in open(out):
        found = re.match(r"(?:summary|totals): (\d+)", line)
        if found:
            return int(found.group(1))
    return -1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.environ.get("BENCH_BUILD", "build"))
    parser.add_argument("--scratch", default=os.environ.get("BENCH_DIR"))
    parser.add_argument("--shapes", default="small,flat,big,single")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    scratch = os.path.abspath(args.scratch or os.path.join(build, "bench-scratch"))
    os.makedirs(scratch, exist_ok=True)
    installer, vlpack = os.path.join(build, "vlinstal"), os.path.join(build, "vlpack")
    plain = bench.build_plaincopy(scratch)
    shim = build_shim(scratch)
    wanted = args.shapes.split(",")
    print("| shape | contender | host calls per file | instructions per file |")
    print("|---|---|---:|---:|")
    for shape in [s for s in shapes.SHAPES if s.name in wanted]:
        home = shapes.prepare(shape, scratch, vlpack)
        paths = contenders.Paths(os.path.join(scratch, "counts"), home)
        env = dict(os.environ, VLINSTAL_DRIVES=paths.drives())
        walk = dict(env, VLINSTAL_RESOLVE="walk")
        shimmed = dict(env, LD_PRELOAD=shim)
        keys = contenders.KEYS
        rows = [
            ("vlinstal", calls([installer], paths, cwd=paths.pkg, env=env, keys=keys),
             instructions([installer], paths, cwd=paths.pkg, env=shimmed, keys=keys)),
            ("vlinstal, walk forced", calls([installer], paths, cwd=paths.pkg, env=walk, keys=keys),
             instructions([installer], paths, cwd=paths.pkg, env=walk, keys=keys)),
            ("plaincopy", calls([plain, paths.pkg, paths.dest], paths),
             instructions([plain, paths.pkg, paths.dest], paths)),
            ("same-technique copy", calls([plain, "--same-technique", paths.pkg, paths.dest], paths),
             instructions([plain, "--same-technique", paths.pkg, paths.dest], paths)),
        ]
        for name, host_calls, count in rows:
            print(f"| {shape.label} | {name} | {host_calls / shape.files:.2f} | {count / shape.files:,.0f} |",
                  flush=True)
    subprocess.run(["rm", "-rf", os.path.join(scratch, "counts")], check=True)


if __name__ == "__main__":
    sys.exit(main())
