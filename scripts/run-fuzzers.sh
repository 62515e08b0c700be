#!/usr/bin/env bash
# scripts/run-fuzzers.sh [build folder]
# Builds every fuzzer of fuzz/ (the file readers: images, font descriptors, XML,
# the resource manifest, sounds, MP3, tracked modules, game files, saved games, demos, the symbol
# map, the crash-window inputs) with clang (ASan + UBSan) in build-fuzz/, or in the given folder,
# and runs each for a bounded time. A folder that is already configured is built as it stands
# (./test.sh passes its ASan+UBSan folder, which it configures with the fuzzers); any other is
# configured for the fuzzers alone. Any crash, leak, sanitizer report or timeout fails the
# script. Each target runs 30 s, or 20 s on a machine of fewer than four cores (the targets
# share the cores); KOLVI_FUZZ_SECONDS overrides it.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"
default_seconds=30
if [ "$jobs" -lt 4 ]; then default_seconds=20; fi
seconds="${KOLVI_FUZZ_SECONDS:-$default_seconds}"
# Each fuzzer may take up to its memory limit: at most four at once.
fuzz_jobs=$(( jobs < 4 ? jobs : 4 ))
out="${1:-build-fuzz}"

if [ ! -f "$out/CMakeCache.txt" ]; then
  # -O1 with line tables: a finding keeps its file and line, and the readers
  # build in far less time than at -O2 -g.
  cmake -S . -B "$out" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLVI_FUZZ=ON \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DKOLVI_BUILD_TESTS=OFF -DKOLVI_BUILD_BENCH=OFF >/dev/null
elif ! grep -q '^KOLVI_FUZZ:BOOL=ON$' "$out/CMakeCache.txt"; then
  echo "$out is not configured with the fuzzers (KOLVI_FUZZ=ON)" >&2
  exit 2
fi
cmake --build "$out" -j"$jobs" --target kolvi_fuzzers

rm -rf "$out/seeds"
"$out/fuzz/kolvi_fuzz_seeds" "$out/seeds"
# The MP3 seeds: a whole file and one cut short.
"$out/tools/mp3encode/kolvi-mp3encode" "$out/seeds/mp3/tone.wav" "$out/seeds/mp3/tone.mp3"
rm "$out/seeds/mp3/tone.wav"
head -c 1500 "$out/seeds/mp3/tone.mp3" >"$out/seeds/mp3/cut.mp3"
mkdir -p "$out/logs"

# One fuzzer per core at a time; each writes its own log.
run_one() {
  local fuzzer="$1" reader corpus log
  reader="${fuzzer##*/fuzz_}"
  corpus="$out/corpus/$reader"
  mkdir -p "$corpus" "$out/seeds/$reader"
  log="$out/logs/$reader.log"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
        -artifact_prefix="$out/logs/$reader-" "$corpus" "$out/seeds/$reader" >"$log" 2>&1; then
    echo "fuzzer $reader found a problem; log: $log" >&2
    tail -n 60 "$log" >&2
    return 1
  fi
  echo "$reader (${seconds}s): $(tail -n 1 "$log")"
}

failed=0
running=0
for fuzzer in "$out"/fuzz/fuzz_*; do
  if [ "$running" -ge "$fuzz_jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_one "$fuzzer" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
