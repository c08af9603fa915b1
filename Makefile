# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
PRESET ?= default
JOBS ?= $(shell nproc)

.PHONY: run test build configure setup clean bench format format-check

setup:
	@bash scripts/setup

configure: setup
	@cmake --preset $(PRESET) > $(BUILD_DIR).configure.log 2>&1 || (cat $(BUILD_DIR).configure.log; exit 1)

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

run: build
	@$(BUILD_DIR)/apps/skirmish/skirmish $(ARGS)

bench: setup
	@cmake --preset release > build-release.configure.log 2>&1 || (cat build-release.configure.log; exit 1)
	@cmake --build --preset release -j $(JOBS)
	@for b in build-release/bench/*/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2; done

clean:
	@rm -rf build build-release build-sanitize *.configure.log

# Every tracked C++ file must match .clang-format.
format-check: setup
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

format: setup
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i
