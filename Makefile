# Set-up, build, run and test. `make run` and `make test` do everything on a fresh Debian 12.
BUILD_DIR ?= build
TEST_DIR ?= build/test
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all setup configure build run test test-build fuzz bench screenshots clean install uninstall package

all: build

setup:
	@scripts/setup.sh

$(BUILD_DIR)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOCVIEW_TESTS=OFF

build: setup $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/docview

# Tests run on a build with AddressSanitizer and UndefinedBehaviorSanitizer.
test-build: setup
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DDOCVIEW_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

test: test-build
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600
	scripts/fuzz.sh --smoke

# Builds the libFuzzer targets with clang and runs them side by side for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz: setup
	scripts/fuzz.sh $(FUZZ_SECONDS)

# The programs (stripped), man pages and sample manual under $(DESTDIR)$(PREFIX); uninstall
# removes what the last install from $(BUILD_DIR) put there.
install: build
	DESTDIR="$(DESTDIR)" packaging/install.sh $(BUILD_DIR) "$(PREFIX)"

uninstall:
	packaging/uninstall.sh $(BUILD_DIR)

# A Debian package, $(BUILD_DIR)/docview_VERSION_ARCH.deb.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# The README's pictures, made from the programs' own screens: docs/*.svg.
screenshots: setup $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS) --target screenshots
	$(BUILD_DIR)/bin/screenshots docs

# Builds the programs and the benchmark optimised (RelWithDebInfo) in build/ and prints docview's
# terminal cost against less. BENCH_ARGS passes options, e.g. BENCH_ARGS="--raw --pairs 7".
BENCH_ARGS ?=
bench: setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOCVIEW_TESTS=OFF -DDOCVIEW_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS) --target docview mkdocview terminal_cost_bench
	$(BUILD_DIR)/bin/terminal_cost_bench $(BENCH_ARGS)

clean:
	rm -rf $(BUILD_DIR)
