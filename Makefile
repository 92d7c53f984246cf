# The two set-up commands of the README, and the benchmarks.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test bench deps configure build program clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program alone, with its plugins and its application folder; the
# tests and benchmarks are built by their own targets.
program: configure
	@cmake --build $(BUILD) -j $(JOBS) --target vorlesa

run: program
	@scripts/run-vorlesa $(BUILD)/app/vorlesa

# The skip tests that match the sound on the sink against the rendered
# sentences still miss now and then on a heavily loaded machine: a failing
# test runs once more, and a second failure fails the target.
test: build
	@cd $(BUILD) && ctest --output-on-failure --repeat until-pass:2 -j $(JOBS) $(CTEST_ARGS)

# Every benchmark runs, also after one has missed its target; the target
# fails when any did.
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target bench -- -k 0

clean:
	@rm -rf $(BUILD)
