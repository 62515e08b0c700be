#!/usr/bin/env bash
# What the real program costs: starts vorns from the build under an Xvfb of
# its own, pinned to one core, and plays the demo of bench/program/ (made by
# bench/program/make-demo.sh with the program's own recorder): the main menu
# idle, then adventure level 1-1 in play. Prints one line per case:
#
#   case <name>: fps <F> cpu <P>% rss <M> MiB first-frame <T> ms
#
# fps: frames shown per second; cpu: one core's share taken by the whole
# process (all threads, the renderer's included); rss: peak resident memory;
# first-frame: from the start of the process to its first frame shown. Each
# case starts in a fresh copy of the program (as a first start: no sound
# cache yet); Mesa's shader cache is kept for the whole run, as a player's
# machine keeps it, so only the run's first 3D start compiles its shaders.
# Cases:
#   menu-soft, play-soft   the demo with the profile's acceleration option off
#   menu-soft-fullscreen   no demo: the idle main menu full screen, option off
#   menu-3d, play-3d       the demo with the option on (acceleration forced on)
#   menu-3d-fullscreen     no demo: the idle main menu full screen, option on
# then "first frame: first start <T> ms, second start <T> ms", a new
# player's first start (fresh settings, no profile) and the same player's
# next one (settings, profile and sound cache left by the first), and last
# "default acceleration here: on|off", what the first start chose on this
# machine. Frames are counted from outside the program: a small library
# loaded with LD_PRELOAD counts SDL's presenting calls.
#
#   scripts/bench-program.sh [folder of vorns, default build/game/app]
#
# BENCH_CORE picks the core (default: the last one).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
program="$root/bench/program"
build="$(cd "${1:-$root/build/game/app}" && pwd)"
core="${BENCH_CORE:-$(($(nproc) - 1))}"
for tool in Xvfb taskset cc od; do
  if ! command -v "$tool" >/dev/null; then
    echo "bench-program: $tool is missing" >&2
    exit 1
  fi
done
if [ ! -s "$program/demo.dmo" ] || [ ! -s "$program/profile.dat" ]; then
  echo "bench-program: no demo in $program (bench/program/make-demo.sh makes it)" >&2
  exit 1
fi

# shellcheck source=bench/program/xvfb-run.sh
. "$program/xvfb-run.sh"

cc -O2 -shared -fPIC -o "$work/present-count.so" "$program/present-count.c" -ldl

# Mesa's shader cache, by default in $XDG_CACHE_HOME, which each case empties
# with the program's own cache: in a folder of its own, made once for the run
# and removed with $work at its end.
export MESA_SHADER_CACHE_DIR="$work/mesa-shader-cache"
mkdir -p "$MESA_SHADER_CACHE_DIR"

ticks="$(getconf CLK_TCK)"

now_ns() { date +%s%N; }

# The profile "Bench" with its full-screen (byte 28) and acceleration (byte
# 30) options set.
put_profile() {
  mkdir -p "$player"
  cp "$program/profile.dat" "$player/profile.dat"
  printf "\\$(printf '%03o' "$1")" | dd of="$player/profile.dat" bs=1 seek=28 conv=notrunc status=none
  printf "\\$(printf '%03o' "$2")" | dd of="$player/profile.dat" bs=1 seek=30 conv=notrunc status=none
}

launch() {
  rm -f "$work/count"
  start_ns="$(now_ns)"
  (cd "$work/run" && PRESENT_COUNT_FILE="$work/count" LD_PRELOAD="$work/present-count.so" \
    exec taskset -c "$core" ./vorns "$@") >/dev/null 2>&1 &
  game_pid=$!
}

# Sleeps until the given second after the launch.
at() {
  local wait_ns=$((start_ns + $1 * 1000000000 - $(now_ns)))
  if [ "$wait_ns" -gt 0 ]; then sleep "$(printf '%d.%09d' $((wait_ns / 1000000000)) $((wait_ns % 1000000000)))"; fi
}

# Sets frames, target_switches, first_ns, cpu_ticks, hwm_kb, sample_ns.
sample() {
  local words
  # od prints the four words over two lines.
  read -r -d '' -a words < <(od -An -t u8 -N 32 "$work/count" 2>/dev/null || echo "0 0 0 0") || true
  frames="${words[0]:-0}"
  first_ns="${words[1]:-0}"
  target_switches="${words[2]:-0}"
  local stat
  stat="$(cat "/proc/$game_pid/stat" 2>/dev/null || true)"
  if [ -z "$stat" ]; then
    echo "bench-program: the program ended early" >&2
    exit 1
  fi
  stat="${stat##*) }"
  read -r -a fields <<<"$stat"
  cpu_ticks=$((fields[11] + fields[12]))
  hwm_kb="$(awk '/^VmHWM:/ { print $2 }' "/proc/$game_pid/status")"
  sample_ns="$(now_ns)"
}

# The time from the launch to the first frame, from the last sample.
first_frame_ms() {
  if [ "$first_ns" -gt 0 ]; then echo $(((first_ns - start_ns) / 1000000)); else echo none; fi
}

# Measures from second $2 to second $3 after the launch; keeps the line of
# case $1 in results/$1.
measure() {
  at "$2"
  sample
  local f0=$frames c0=$cpu_ticks t0=$sample_ns
  at "$3"
  sample
  local span_ns=$((sample_ns - t0))
  awk -v name="$1" -v frames=$((frames - f0)) -v cpu=$((cpu_ticks - c0)) -v ticks="$ticks" \
    -v span="$span_ns" -v hwm="$hwm_kb" -v first=$(((first_ns - start_ns) / 1000000)) \
    'BEGIN { s = span / 1e9; printf "case %s: fps %.1f cpu %.1f%% rss %.0f MiB first-frame %d ms\n",
      name, frames / s, 100 * cpu / ticks / s, hwm / 1024, first }' >"$work/results/$1"
}
mkdir -p "$work/results"

# What a new player gets: a first start with fresh settings and no profile.
# The 3D path draws into render targets; the software path never does.
fresh_run_folder
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
launch
at 12
sample
new_player_3d=$([ "$frames" -gt 0 ] && [ "$target_switches" -gt 0 ] && echo on || echo off)
first_start_ms=$(first_frame_ms)
stop_game
# The same player again: everything the first start wrote is there, and the
# program's files are in the page cache.
launch
at 6
sample
second_start_ms=$(first_frame_ms)
stop_game

# The demo, once with the option off and once with it on. Playback keeps the
# window; the demo's own times: main menu idle 12-25 s, level 1-1 31-53 s.
for accel in 0 1; do
  fresh_run_folder
  put_profile 0 "$accel"
  suffix=$([ "$accel" = 1 ] && echo 3d || echo soft)
  launch -play "-demofile=$program/demo.dmo"
  measure "menu-$suffix" 14 24
  measure "play-$suffix" 32 52
  stop_game
  # Full screen with the same option (with the new player's settings): no
  # demo, as playback keeps the window.
  fresh_run_folder
  put_profile 1 "$accel"
  launch
  measure "menu-$suffix-fullscreen" 14 24
  stop_game
done
for name in menu-soft menu-soft-fullscreen play-soft menu-3d menu-3d-fullscreen play-3d; do
  cat "$work/results/$name"
done
echo "first frame: first start ${first_start_ms} ms, second start ${second_start_ms} ms"
echo "default acceleration here: $new_player_3d"
