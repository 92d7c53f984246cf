# The two set-up commands of the README, and the benchmarks.
BUILD ?= build
# `make test BUILD=build-debug BUILD_TYPE=Debug` runs the suite on a debug
# build, where the program's own assertions are on as well.
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: run test bench deps configure build program clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program alone, with its plugins and its application folder; the
# tests and benchmarks are built by their own targets.
program: configure
	@cmake --build $(BUILD) -j $(JOBS) --target vorlesa

run: program
	@scripts/run-vorlesa $(BUILD)/app/vorlesa

# A failing test fails the target: no second run. The tests that play
# through a sound server take the lock "sound" and run one at a time.
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# Every benchmark runs, also after one has missed its target; the target
# fails when any did.
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target bench -- -k 0

clean:
	@rm -rf $(BUILD)
