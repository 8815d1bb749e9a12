# The commands of the README: `make run`, `make deb` and `make test`. Each installs what is missing
# first: `make run` what building and running the player needs, and builds the player alone;
# `make deb` that and the packaging tools, and builds the player and its package; `make test` also
# the test tools, and builds everything, the tests and benchmarks too. Compiler warnings are errors
# in `make test` alone: a user's newer compiler with a new warning still builds the player.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build configure deps deb test-asan fuzz

run:
	./scripts/install-deps.sh run
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBROVEX_TESTS=OFF -DBROVEX_WERROR=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS) --target brovex-player
	./$(BUILD_DIR)/brovex-player

# A test that fails is run once more, and the suite passes only if that run passes: the real engine,
# the X server and the sound server run in real time beside the other tests on a machine of two
# cores, and a moment's starvation can fail a check. The first failure's output stays in the log.
CTEST_RETRY = --repeat until-pass:2

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure $(CTEST_RETRY) -j $(JOBS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBROVEX_TESTS=ON -DBROVEX_WERROR=ON

# A Debian package of the installed program, $(BUILD_DIR)/brovex-player_<version>_<arch>.deb,
# for `sudo apt-get install ./$(BUILD_DIR)/brovex-player_*.deb`.
deb:
	./scripts/install-deps.sh deb
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBROVEX_TESTS=OFF -DBROVEX_WERROR=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && cpack -G DEB

deps:
	./scripts/install-deps.sh test

# The whole suite again, built with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer,
# in a build folder of its own with flags of its own (Debug at -O1, without Debian's hardening:
# fortified calls need full optimisation, and the sanitizers check memory themselves); the soak runs
# its long form here, with two fixed seeds (its fixed-seed test's and ASAN_SOAK_SEED) so that the
# run is the same every time. By hand,
# `make test-asan ASAN_SOAK_SEED=` gives the soak a new random seed instead (printed). The first
# error of any kind ends the test that met it. Suppressed: only memory that Qt's and fontconfig's own code keeps until
# the process ends (tests/asan/lsan.supp). Each long soak takes about 3 minutes here; a test
# function may take up to 9 (QtTest's own limit is 5), within CTest's 10.
ASAN_BUILD_DIR ?= build-asan
SANITIZERS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
ASAN_SOAK_SEED ?= 20261215

test-asan: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS=-O1 $(SANITIZERS)" \
		-DBROVEX_HARDENING=OFF
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	cd $(ASAN_BUILD_DIR) && \
	ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/asan/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	SOAK_EVENTS=20000 SOAK_SEED=$(ASAN_SOAK_SEED) QTEST_FUNCTION_TIMEOUT=540000 \
	ctest --output-on-failure $(CTEST_RETRY) -j $(JOBS)

# The fuzz targets of tests/fuzz/, built with clang and libFuzzer, each run for FUZZ_SECONDS
# from its seeds in tests/fuzz/<target>/ and the corpus it grew in earlier runs. A finding stops
# the run and is saved in the build folder as crash-*, to be replayed with `<fuzz target> <file>`.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_TARGETS = profile_file playlist_reader midi_file
# The playlist reader's longest seed (70 KB, so that lines cross the reader's chunks) would
# otherwise set the length of every input the fuzzer makes, and an input of ten thousand lines
# costs ten thousand file tests: the fuzzer makes short playlists, fast, and the long seeds are
# replayed whole by `make test`.
FUZZ_FLAGS_playlist_reader = -max_len=4096

fuzz: deps
	cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		"-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link $(SANITIZERS)" "-DCMAKE_EXE_LINKER_FLAGS=$(SANITIZERS)" \
		-DCMAKE_PROJECT_INCLUDE=$(CURDIR)/tests/fuzz/FuzzTargets.cmake -DBROVEX_HARDENING=OFF
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target $(FUZZ_TARGETS:%=fuzz_%)
	$(foreach target,$(FUZZ_TARGETS), \
		mkdir -p $(FUZZ_BUILD_DIR)/corpus/$(target) && \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/asan/lsan.supp:print_suppressions=0 \
		$(FUZZ_BUILD_DIR)/fuzz_$(target) -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(FUZZ_FLAGS_$(target)) \
			-artifact_prefix=$(FUZZ_BUILD_DIR)/ $(FUZZ_BUILD_DIR)/corpus/$(target) tests/fuzz/$(target) || exit 1;)
