# The two commands that matter: `make run` and `make test`. Each sets up the machine first.
JOBS ?= $(shell nproc)
GEN := -G Ninja

.PHONY: deps run test tsan bench fuzz release clean format

deps:
	bash scripts/install-deps

release: deps
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=Release -DZED_TESTS=OFF
	cmake --build build/release -j $(JOBS)

run: release
	./build/release/zedarez

test: deps
	cmake -S . -B build/test $(GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DZED_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp \
	  ctest --test-dir build/test --output-on-failure -j $(JOBS)

# The threaded tests of the runtime and the host under ThreadSanitizer: the suites named Threads* and
# the host's background tasks.
TSAN_FILTER := Threads*:HostTest.*Task*
tsan: deps
	cmake -S . -B build/tsan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DZED_TSAN=ON
	cmake --build build/tsan -j $(JOBS) --target test_rt test_ui
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ./build/tsan/tests/test_rt --gtest_filter='$(TSAN_FILTER)'
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ZED_TEST_DATA=$(CURDIR)/tests \
	  ./build/tsan/tests/test_ui --gtest_filter='$(TSAN_FILTER)'

bench: deps
	cmake -S . -B build/bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DZED_TESTS=OFF -DZED_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/bench_*; do echo "== $$b"; $$b; done

# The fuzz targets of the readers of outside data, built with clang (installed here on first use) and
# run for FUZZ_SECONDS each, FUZZ_PARALLEL at a time.
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 4
fuzz: deps
	bash scripts/install-fuzz-deps
	cmake -S . -B build/fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-16 \
	  -DCMAKE_CXX_COMPILER=clang++-16 -DZED_TESTS=OFF -DZED_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS)
	bash scripts/run-fuzz $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

format:
	git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

clean:
	rm -rf build
