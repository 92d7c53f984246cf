# The two set-up commands of the README, and the benchmarks.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test bench deps configure build clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-vorlesa $(BUILD)/app/vorlesa

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target bench

clean:
	@rm -rf $(BUILD)
