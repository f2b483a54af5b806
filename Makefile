# Entry points for a fresh machine: each target installs what the build needs first.
JOBS ?= $(shell nproc)

FUZZ_SECONDS ?= 600

.PHONY: deps configure build test test-asan demo bench fuzz format clean

deps:
	@scripts/install-deps

configure: deps
	cmake --preset default

build: configure
	cmake --build --preset default -j $(JOBS)

test: build
	ctest --preset default -j $(JOBS)

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

demo: build
	build/default/examples/zolt_demo_host

# libFuzzer targets built with clang; each runs FUZZ_SECONDS.
fuzz:
	@scripts/install-deps --fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	scripts/run-fuzz $(FUZZ_SECONDS)

bench: build
	@for b in build/default/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

format:
	find include platform src tests examples bench fuzz -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
