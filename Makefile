# The quick start: `make demo` and `make test`.
#   make        builds the two programs, vlinstal and vlpack, and nothing else
#   make, make demo, make install   need CMake, make and a C++20 compiler only
#   make test   the suite, the same suite under AddressSanitizer and
#               UndefinedBehaviorSanitizer, clang-tidy, and a short fuzz run;
#               it installs GoogleTest, tmux, clang and the rest when missing
#   make fuzz   a longer fuzz run (FUZZ_SECONDS per target, FUZZ_JOBS each)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 900
FUZZ_JOBS ?= 2
SHORT_FUZZ_SECONDS ?= 20

.PHONY: all build test-build test unit-test asan-test tidy fuzz-build fuzz-short fuzz fuzz-merge demo install uninstall deps clean

all: build

deps:
	@scripts/ensure-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

# The programs only, even where the tests are configured: those are built
# by make test, which runs them.
build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target vlinstal vlpack

# The build with its tests, whatever an earlier configuration chose.
test-build:
	@scripts/ensure-deps test
	cmake -S . -B $(BUILD) -DVLINSTAL_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Every part runs, and the target fails when any of them failed.
test:
	@scripts/ensure-deps test fuzz tidy man
	@failed=""; \
	$(MAKE) --no-print-directory unit-test || failed="$$failed unit-test"; \
	$(MAKE) --no-print-directory asan-test || failed="$$failed asan-test"; \
	$(MAKE) --no-print-directory tidy || failed="$$failed tidy"; \
	$(MAKE) --no-print-directory fuzz-short || failed="$$failed fuzz-short"; \
	if [ -n "$$failed" ]; then echo "make test: failed:$$failed" >&2; exit 1; fi; \
	echo "make test: all parts passed"

unit-test: test-build
	@scripts/ensure-deps man
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Built with clang, which the fuzz targets need as well.
asan-test:
	@scripts/ensure-deps test fuzz man
	@scripts/asan-test $(ASAN_BUILD) $(JOBS)

tidy: test-build
	@scripts/ensure-deps fuzz tidy
	@scripts/tidy $(BUILD) $(JOBS) $(FUZZ_BUILD)

fuzz-build:
	@scripts/ensure-deps fuzz
	@scripts/fuzz build $(FUZZ_BUILD) $(JOBS)

fuzz-short: fuzz-build
	@scripts/fuzz run $(FUZZ_BUILD) $(SHORT_FUZZ_SECONDS) 1

fuzz: fuzz-build
	@scripts/fuzz run $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# Minimises what `make fuzz` found into the committed corpus.
fuzz-merge: fuzz-build
	@scripts/fuzz merge $(FUZZ_BUILD)

demo: build
	@examples/demo $(BUILD)/vlinstal

# PREFIX is where the program will live, DESTDIR an optional staging root;
# the programs go in stripped of their debugging information. uninstall,
# with the same PREFIX and DESTDIR, removes what install put there.
install: build
	@DESTDIR="$(DESTDIR)" scripts/install-files install "$(BUILD)" "$(PREFIX)"

uninstall:
	@DESTDIR="$(DESTDIR)" scripts/install-files uninstall "$(BUILD)" "$(PREFIX)"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) fuzz-out

bench: build ; @scripts/ensure-deps time bench && python3 bench/bench.py --build "$(BUILD)"
# The same harness on small trees, two repetitions, in about a minute: it
# shows that every contender and shape works; its times are no figures.
bench-quick: build ; @scripts/ensure-deps time bench && python3 bench/bench.py --build "$(BUILD)" --quick
# Host calls and instructions per file (strace, valgrind): load-independent.
bench-counts: build ; @scripts/ensure-deps counts && python3 bench/counts.py --build "$(BUILD)"
