# Entry points; the build itself is CMake with Ninja.
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test screenshots bench clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# Everything: the application, the tests and the benchmarks.
build: configure
	cmake --build build -j $(JOBS)

# The application alone: the tests and benchmarks are built by `make test` and `make bench`.
run: configure
	cmake --build build -j $(JOBS) --target vantorel
	scripts/install-desktop-entry build/src/app/vantorel
	build/src/app/vantorel

test:
	scripts/run-tests

screenshots: build
	cmake --build build --target screenshots

bench: build
	@for b in build/bench/bench_*; do [ -x "$$b" ] && "$$b"; done
	bench/idle-usage.sh build/src/app/vantorel 60 10000
	bench/busy-parent.py build/src/app/vantorel 60

clean:
	rm -rf build build-asan
