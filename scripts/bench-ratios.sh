#!/usr/bin/env bash
# Our drawing speed against the best peer (pixman, SDL2; for the surface's
# 32-bit copy also the C library's memcpy of its rows) on the same work:
# every "Pair/" case of the benchmark program, ours at each kernel level,
# all cases interleaved at random over several rounds. Each round runs every
# case once; its ratio is ours over that round's run of the peer of the
# highest median speed (not the fastest of the round: where two peers run
# alike, the faster of two noisy runs overstates the peer), and a row
# gives the median of the rounds' ratios beside the median speeds. The
# machine's speed drifts with other work on it (on a shared virtual machine
# by as much as half, for seconds at a time): within one round both sides
# meet much the same drift, so the ratio moves far less than the speeds.
# One row per operation and level, then the lowest ratio and the synthetic
# frame. Run it on a quiet machine, pinned to one core (taskset -c N).
#   scripts/bench-ratios.sh [build folder, default build]
# REPETITIONS (rounds, default 9) and MIN_TIME (seconds per run, default
# 0.05) tune it.
set -euo pipefail

build=${1:-build}
bench="$build/bench/bench"
if [ ! -x "$bench" ]; then
  cmake --build "$build" --target bench -j4
fi
repetitions=${REPETITIONS:-9}
min_time=${MIN_TIME:-0.05}

# Every run of each case, its k-th row being its run of round k, then its
# aggregates.
run() {
  "$bench" --benchmark_filter="$1" --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_min_time="$min_time" --benchmark_format=csv 2>/dev/null
}

pairs=$(run '^Pair/')
frame=$(run '^BM_Frame_32/')

{
  echo "$pairs"
  echo "$frame"
} | awk -F, '
  function median(list,    n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; ++i)
      for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) {
        t = v[j]; v[j] = v[j - 1]; v[j - 1] = t
      }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  # The CSV header names the columns.
  $1 == "name" { for (i = 1; i <= NF; ++i) column[$i] = i; next }
  {
    name = $1
    gsub(/"/, "", name)
    if (name ~ /^BM_Frame_32/) {
      if (name ~ /_median$/)
        frame = sprintf("%.3f %s", $(column["cpu_time"]), $(column["time_unit"]))
      next
    }
    # Only the single runs; the aggregates are worked out here.
    if (name ~ /_(mean|median|stddev|cv)$/)
      next
    # Pair/<operation>/<level>/<side>
    n = split(name, part, "/")
    side = part[n]
    level = part[n - 1]
    operation = substr(name, 6, length(name) - 5 - length(level) - length(side) - 2)
    rate = $(column["items_per_second"]) / 1e6
    round = ++runs[name]
    if (round > rounds)
      rounds = round
    if (!(operation in seen)) {
      seen[operation] = 1
      order[++operations] = operation
    }
    if (side == "ours") {
      ours[operation, level, round] = rate
      oursRates[operation, level] = oursRates[operation, level] " " rate
      if (!((operation, level) in listed)) {
        listed[operation, level] = 1
        levels[operation] = levels[operation] " " level
      }
    } else {
      peer[operation, side, round] = rate
      if (!((operation, side) in peerListed)) {
        peerListed[operation, side] = 1
        peers[operation] = peers[operation] " " side
      }
      peerRates[operation, side] = peerRates[operation, side] " " rate
    }
  }
  END {
    # Each line is keyed for sort: the header, the rows by operation and
    # level, then the closing lines.
    printf "0\t%-52s %-5s %10s %10s %-7s %6s\n", "operation", "level", "ours Mpx/s", "peer Mpx/s", "peer", "ratio"
    lowest = -1
    for (i = 1; i <= operations; ++i) {
      op = order[i]
      # The peer shown: the one of the highest median speed.
      best = -1
      count = split(peers[op], names, " ")
      for (j = 1; j <= count; ++j) {
        m = median(peerRates[op, names[j]])
        if (m > best) {
          best = m
          bestName = names[j]
        }
      }
      count = split(levels[op], each, " ")
      for (j = 1; j <= count; ++j) {
        level = each[j]
        speed = median(oursRates[op, level])
        if (best < 0) {
          printf "1 %s %s\t%-52s %-5s %10.1f %10s %-7s %6s\n", op, level, op, level, speed, "-", "-", "-"
          continue
        }
        ratios = ""
        for (k = 1; k <= rounds; ++k)
          if (((op, level, k) in ours) && ((op, bestName, k) in peer))
            ratios = ratios " " ours[op, level, k] / peer[op, bestName, k]
        ratio = median(ratios)
        printf "1 %s %s\t%-52s %-5s %10.1f %10.1f %-7s %6.2f\n", op, level, op, level, speed, best, bestName, ratio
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
