#!/usr/bin/env bash
# Our drawing speed against the best peer (pixman, SDL2; for the surface's
# 32-bit copy also the C library's memcpy of its rows) on the same work:
# every "Pair/" case of the benchmark program, ours at each kernel level,
# all cases interleaved at random over several repetitions, medians compared.
# One row per operation and level, then the lowest ratio and the synthetic
# frame. Other work on the machine moves the numbers: run it on a quiet one.
#   scripts/bench-ratios.sh [build folder, default build]
# REPETITIONS (default 5) and MIN_TIME (seconds per run, default 0.05) tune it.
set -euo pipefail

build=${1:-build}
bench="$build/bench/bench"
if [ ! -x "$bench" ]; then
  cmake --build "$build" --target bench -j4
fi
repetitions=${REPETITIONS:-5}
min_time=${MIN_TIME:-0.05}

run() {
  "$bench" --benchmark_filter="$1" --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_min_time="$min_time" --benchmark_format=csv 2>/dev/null
}

pairs=$(run '^Pair/')
frame=$(run '^BM_Frame_32/')

{
  echo "$pairs"
  echo "$frame"
} | awk -F, '
  # The CSV header names the columns; rows are the medians of the repetitions.
  $1 == "name" { for (i = 1; i <= NF; ++i) column[$i] = i; next }
  {
    name = $1
    gsub(/"/, "", name)
    # With one repetition the runs themselves stand for their medians.
    if (name ~ /_(mean|stddev|cv)$/)
      next
    sub(/_median$/, "", name)
    if (name ~ /^BM_Frame_32/) {
      frame = sprintf("%.3f %s", $(column["cpu_time"]), $(column["time_unit"]))
      next
    }
    # Pair/<operation>/<level>/<side>
    n = split(name, part, "/")
    side = part[n]
    level = part[n - 1]
    operation = substr(name, 6, length(name) - 5 - length(level) - length(side) - 2)
    rate = $(column["items_per_second"]) / 1e6
    if (!(operation in seen)) {
      seen[operation] = 1
      order[++operations] = operation
    }
    if (side == "ours") {
      ours[operation, level] = rate
      if (!((operation, level) in listed)) {
        listed[operation, level] = 1
        levels[operation] = levels[operation] " " level
      }
    } else if (rate > best[operation]) {
      best[operation] = rate
      bestName[operation] = side
    }
  }
  END {
    # Each line is keyed for sort: the header, the rows by operation and
    # level, then the closing lines.
    printf "0\t%-52s %-5s %10s %10s %-7s %6s\n", "operation", "level", "ours Mpx/s", "peer Mpx/s", "peer", "ratio"
    lowest = -1
    for (i = 1; i <= operations; ++i) {
      op = order[i]
      count = split(levels[op], each, " ")
      for (j = 1; j <= count; ++j) {
        level = each[j]
        if (!(op in best)) {
          printf "1 %s %s\t%-52s %-5s %10.1f %10s %-7s %6s\n", op, level, op, level, ours[op, level], "-", "-", "-"
          continue
        }
        ratio = ours[op, level] / best[op]
        printf "1 %s %s\t%-52s %-5s %10.1f %10.1f %-7s %6.2f\n", op, level, op, level, ours[op, level], best[op], bestName[op], ratio
        if (lowest < 0 || ratio < lowest) {
          lowest = ratio
          lowestName = op ", " level
        }
      }
    }
    if (frame != "")
      printf "2\tsynthetic frame (32-bit, one core): %s\n", frame
    if (lowest >= 0)
      printf "3\tlowest ratio: %.2f (%s)\n", lowest, lowestName
  }' | LC_ALL=C sort -t "$(printf '\t')" -k1,1 | cut -f2-
