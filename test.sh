#!/usr/bin/env bash
# Installs what the project needs, checks the layering of the folders, builds
# the project and runs every test.
# With CI=true or --sanitize the tests also run under AddressSanitizer and
# UndefinedBehaviorSanitizer in a separate clang build folder, which also
# builds the fuzzers and runs them; with CI=true or --tsan the test programs
# that start threads also run under ThreadSanitizer.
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

# Each phase says how long it took and how much processor time it used (its
# own and its children's): on a machine of few cores the second is what the
# run costs. A pass that runs beside another (below) counts its own phases.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
phases_file="$scratch/phases"
times_file="$scratch/times"
: >"$phases_file"
cpu_now() {
  # In the shell that runs the phase, never in a subshell of it: the second
  # line of `times` holds the finished children's user and system time,
  # "XmY.YYYs XmY.YYYs".
  times >"$times_file"
  cpu=$(awk 'NR == 2 { n = 0; for (i = 1; i <= NF; i++) { split($i, p, "m"); sub("s", "", p[2]); n += p[1] * 60 + p[2] }
                       printf "%.0f", n }' "$times_file")
}
phase() {
  local name="$1" start cpu before
  shift
  start=$SECONDS
  cpu_now
  before=$cpu
  "$@"
  cpu_now
  printf '%-14s %6d s wall %7d s CPU\n' "$name" $((SECONDS - start)) $((cpu - before)) >>"$phases_file"
  echo "== $name: $((SECONDS - start)) s"
}

phase install ./scripts/install-deps.sh
jobs="$(nproc)"

# Every include keeps the README's Layout table (seconds, before any build).
phase layers ./scripts/check-layers.py

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software

# A CI run starts each test program once (every case still runs, in one
# process; the longest ones are split into a few runs that share their
# cases); a local run starts each case alone, which also shows that no case
# leans on what an earlier one left behind.
whole=OFF
if [ "${CI:-}" = "true" ]; then whole=ON; fi
release_build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKOLVI_WHOLE_TEST_PROGRAMS="$whole" \
        --graphviz=build/graphviz/targets.dot >/dev/null
  # No library links one that links it back.
  ./scripts/check-layers.py --links build/graphviz/targets.dot
  cmake --build build -j"$jobs"
}
phase release-build release_build
# The release tests spend much of their time waiting on the programs and
# display servers they start: two at a time per core keep the cores busy.
phase release-tests ctest --test-dir build --output-on-failure -j"$((jobs * 2))"

# One clang build serves the ASan+UBSan tests and the fuzzers: the libraries
# that the fuzzers read with carry the fuzzer's coverage counters, which the
# tests do not use. -O1 with line tables: reports keep their file and line,
# and the build takes far less time than -O2 -g. Each test program runs as
# one test: a sanitizer start per test case would cost more than the tests.
asan_build() {
  cmake -S . -B build-asan -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLVI_SANITIZE=ON -DKOLVI_FUZZ=ON \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DKOLVI_BUILD_BENCH=OFF -DKOLVI_WHOLE_TEST_PROGRAMS=ON >/dev/null
  cmake --build build-asan -j"$jobs"
}
asan_pass() {
  phase asan-build asan_build
  phase asan-tests env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
}
tsan_pass() {
  phase tsan ./scripts/run-tsan.sh
}
# A pass run beside the other: in a shell of its own, which counts its
# phases' processor time and marks each line it prints with the pass's name.
beside() {
  local name="$1"
  shift
  (
    times_file="$scratch/times-$name"
    "$@"
  ) 2>&1 | sed -u "s/^/[$name] /"
}

failed=0
if [ "$sanitize" = 1 ] && [ "$tsan" = 1 ]; then
  # The two sanitizer passes run side by side: their tests spend much of
  # their time waiting on the programs and display servers they start, which
  # the other pass's build fills.
  beside asan asan_pass &
  asan_job=$!
  beside tsan tsan_pass &
  tsan_job=$!
  wait "$asan_job" || { echo "the ASan+UBSan pass failed" >&2; failed=1; }
  wait "$tsan_job" || { echo "the ThreadSanitizer pass failed" >&2; failed=1; }
  # The fuzzers run on their own: each has a fixed time, which a pass
  # beside them would halve.
  if [ "$failed" = 0 ]; then
    phase fuzz ./scripts/run-fuzzers.sh build-asan
  fi
else
  if [ "$sanitize" = 1 ]; then
    asan_pass
    phase fuzz ./scripts/run-fuzzers.sh build-asan
  fi
  if [ "$tsan" = 1 ]; then
    tsan_pass
  fi
fi

cat "$phases_file"
exit "$failed"
