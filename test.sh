#!/usr/bin/env bash
# Installs what the project needs, builds it and runs every test.
# With CI=true or --sanitize the tests also run under AddressSanitizer and
# UndefinedBehaviorSanitizer in a separate build folder; with CI=true or
# --tsan the test programs that start threads also run under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

sanitize=0
tsan=0
if [ "${CI:-}" = "true" ]; then sanitize=1; tsan=1; fi
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    --tsan) tsan=1 ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

./scripts/install-deps.sh
jobs="$(nproc)"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software

# A CI run starts each test program once (every case still runs, in one
# process); a local run starts each case alone, which also shows that no case
# leans on what an earlier one left behind.
whole=OFF
if [ "${CI:-}" = "true" ]; then whole=ON; fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKOLVI_WHOLE_TEST_PROGRAMS="$whole" >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

if [ "$sanitize" = 1 ]; then
  # -O1 with line tables: reports keep their file and line, and the build
  # takes far less time than -O2 -g. Each test program runs as one test: a
  # sanitizer start per test case would cost more than the tests.
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLVI_SANITIZE=ON \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DKOLVI_BUILD_BENCH=OFF -DKOLVI_WHOLE_TEST_PROGRAMS=ON >/dev/null
  cmake --build build-asan -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
  if [ -x ./scripts/run-fuzzers.sh ]; then
    ./scripts/run-fuzzers.sh
  fi
fi

if [ "$tsan" = 1 ]; then
  ./scripts/run-tsan.sh
fi
