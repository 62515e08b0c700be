#!/usr/bin/env bash
# scripts/run-fuzzers.sh [build folder]
# Builds every fuzzer of fuzz/ (the readers of outside data: images, font descriptors and widths
# files, XML, the resource manifest, sounds, MP3, the Ogg and WAV stream decoders, tracked modules,
# game files, saved games, demos, the symbol map, the crash-window inputs, the settings file, HTTP
# responses, cursor files, internet shortcuts, what the single-instance socket takes from another
# process) with clang (ASan + UBSan) in build-fuzz/, or in the
# given folder, and runs each for a bounded time. A folder that is already configured is built as
# it stands (./test.sh passes its ASan+UBSan folder, which it configures with the fuzzers); any
# other is configured for the fuzzers alone. Any crash, leak, sanitizer report or timeout fails
# the script.
# The targets share one budget: KOLVI_FUZZ_BUDGET seconds of running (180 by default) with up to
# four targets at once (one per core), each target the same share of it and at most 30 s; the
# whole phase then takes about the budget plus the build check and the seeds, however many targets
# there are. KOLVI_FUZZ_SECONDS gives every target that many seconds instead.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"
# Each fuzzer may take up to its memory limit: at most four at once.
fuzz_jobs=$(( jobs < 4 ? jobs : 4 ))
budget="${KOLVI_FUZZ_BUDGET:-180}"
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

fuzzers=("$out"/fuzz/fuzz_*)
# The time of each: its share of the budget, rounded down to whole seconds.
share=$(( budget * fuzz_jobs / ${#fuzzers[@]} ))
if [ "$share" -gt 30 ]; then share=30; fi
if [ "$share" -lt 5 ]; then share=5; fi
seconds="${KOLVI_FUZZ_SECONDS:-$share}"

# What the seed maker and the fuzzers put in the temporary folder (a saved
# game's session folder, which the fuzzer's end leaves behind) goes with
# the phase.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

rm -rf "$out/seeds"
"$out/fuzz/kolvi_fuzz_seeds" "$out/seeds"
# The MP3 seeds: a whole file and one cut short.
"$out/tools/mp3encode/kolvi-mp3encode" "$out/seeds/mp3/tone.wav" "$out/seeds/mp3/tone.mp3"
rm "$out/seeds/mp3/tone.wav"
head -c 1500 "$out/seeds/mp3/tone.mp3" >"$out/seeds/mp3/cut.mp3"
mkdir -p "$out/logs"
# Leaks inside third-party libraries that the readers cannot free (see the file).
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt ${LSAN_OPTIONS:-}"

# One fuzzer per core at a time; each writes its own log.
run_one() {
  local fuzzer="$1" reader corpus log
  reader="${fuzzer##*/fuzz_}"
  corpus="$out/corpus/$reader"
  mkdir -p "$corpus" "$out/seeds/$reader"
  log="$out/logs/$reader.log"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -keep_seed=1 \
        -artifact_prefix="$out/logs/$reader-" "$corpus" "$out/seeds/$reader" >"$log" 2>&1; then
    echo "fuzzer $reader found a problem; log: $log" >&2
    tail -n 60 "$log" >&2
    return 1
  fi
  echo "$reader (${seconds}s): $(grep -E "^Done " "$log" | tail -n 1)"
}

failed=0
running=0
for fuzzer in "${fuzzers[@]}"; do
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
