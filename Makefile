# Set-up, build, run and test. `make run` and `make test` do everything on a fresh Debian 12.
BUILD_DIR ?= build
TEST_DIR ?= build/test
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

AARCH64_DIR ?= build/aarch64
AARCH64_TEST_DIR ?= build/aarch64-test

.PHONY: all setup setup-package setup-test setup-aarch64 configure build run test test-build \
	test-aarch64 test-reproducible fuzz bench screenshots clean install uninstall package aarch64

all: build

# Each target installs only the Debian packages it needs (scripts/setup.sh names the sets).
setup:
	@scripts/setup.sh build
setup-package:
	@scripts/setup.sh package
setup-test:
	@scripts/setup.sh test
setup-aarch64:
	@scripts/setup.sh aarch64

$(BUILD_DIR)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOCVIEW_TESTS=OFF

build: setup $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/docview

# Tests run on a build with AddressSanitizer and UndefinedBehaviorSanitizer.
test-build: setup-test
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DDOCVIEW_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

test: test-build
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600
	scripts/fuzz.sh --smoke

# Builds the libFuzzer targets with clang and runs them side by side for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz: setup-test
	scripts/fuzz.sh $(FUZZ_SECONDS)

# The programs (stripped), man pages and sample manual under $(DESTDIR)$(PREFIX); uninstall
# removes what the last install from $(BUILD_DIR) put there.
install: build
	DESTDIR="$(DESTDIR)" packaging/install.sh $(BUILD_DIR) "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" packaging/uninstall.sh $(BUILD_DIR) "$(PREFIX)"

# The aarch64 reader, cross-compiled: $(AARCH64_DIR)/bin/docview.
aarch64: setup-package
	cmake -S . -B $(AARCH64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOCVIEW_TESTS=OFF
	cmake --build $(AARCH64_DIR) -j $(JOBS) --target split_debug

# A Debian package, $(BUILD_DIR)/docview_VERSION_ARCH.deb, with the aarch64 reader in
# share/docview/readers/ beside the programs.
package: setup-package aarch64 $(BUILD_DIR)/CMakeCache.txt
	cmake -S . -B $(BUILD_DIR) -DDOCVIEW_AARCH64_READER=$(abspath $(AARCH64_DIR))/bin/docview
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && cpack -G DEB

# The behaviour and terminal tests against an aarch64 build, under qemu-user (about 2.5 min to
# build and 1.5 min to run on 6 cores). Left out: the tests that start the program through a
# shell, tmux or mkdocview --view, since the host cannot start an aarch64 program by itself
# (that needs binfmt_misc, which a test should not set up for the whole machine), and the two
# real-time signals that qemu-user keeps for itself (SIGRTMIN+29 and +30).
AARCH64_SKIP := AdvertTerminal\.(AClosedPipe|ASmallTerminal|CtrlCEnds|FollowsTheTerminals|KeysTyped|LeavesTheNotice|StopAndContinue)|MkdocviewTerminal\.View|ViewOnNoexec\.|DumbTerminalInsideTmux|TerminalGone\.|TerminalPlatform\.(CtrlZStops|NoTerminalAtAll)|TmuxPresenter|FatalSignalTest.*SIGRTMIN(29|30)$$
test-aarch64: setup-aarch64 build
	cmake -S . -B $(AARCH64_TEST_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(AARCH64_TEST_DIR) -j $(JOBS) --target behaviour_tests terminal_tests
	cd $(AARCH64_TEST_DIR) && DOCVIEW_TEST_EMULATOR=$$(command -v qemu-aarch64-static) \
	  ctest --output-on-failure -j $(JOBS) --timeout 900 -L 'behaviour|terminal' -E '$(AARCH64_SKIP)'
	tests/install/cross_stamp_test.sh $(BUILD_DIR)/bin/mkdocview $(AARCH64_TEST_DIR)/bin/docview \
	  qemu-aarch64-static

# Two release builds of this commit in two folders give the same bytes, programs and readers.
test-reproducible: setup-test
	scripts/reproducible_build_test.sh $(JOBS)

# The README's pictures, made from the programs' own screens: docs/*.svg.
screenshots: setup-test $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS) --target screenshots
	$(BUILD_DIR)/bin/screenshots docs

# Builds the programs and the benchmark optimised (RelWithDebInfo) in build/ and prints docview's
# terminal cost against less, then its large documents against less. BENCH_ARGS passes options,
# e.g. BENCH_ARGS="--raw --pairs 7"; LARGE_BENCH_ARGS those of the large documents, e.g.
# LARGE_BENCH_ARGS="--baseline OLD/docview" to compare start-up with another docview.
BENCH_ARGS ?=
bench: setup-test
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOCVIEW_TESTS=OFF -DDOCVIEW_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS) --target docview mkdocview terminal_cost_bench large_document_bench \
	  stored_document_load_bench
	$(BUILD_DIR)/bin/terminal_cost_bench $(BENCH_ARGS)
	$(BUILD_DIR)/bin/large_document_bench $(LARGE_BENCH_ARGS)

clean:
	rm -rf $(BUILD_DIR)
