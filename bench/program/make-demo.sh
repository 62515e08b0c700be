#!/usr/bin/env bash
# Makes the demo that scripts/bench-program.sh plays, with the program's own
# recorder: the real vorns runs under an Xvfb of its own and scripted input
# (xdotool, through the X server's XTEST extension) drives it. Run it again
# whenever the game changes so that the demo no longer replays the same way.
#
#   bench/program/make-demo.sh [folder of vorns, default build/game/app]
#
# Writes, beside this script:
#   profile.dat  the player "Bench" the runs start from (windowed,
#                acceleration off; the benchmark sets both bytes per case)
#   demo.dmo     recorded from that profile with fresh settings:
#                 0-12 s   start, logos, loading, main menu
#                12-25 s   the main menu, idle
#                25-31 s   Adventure "Start", "Beginner", the help's "OK"
#                31-53 s   level 1-1 played (a shot every 0.4 s)
#                then the window is closed.
# The times are those of the recording; bench-program.sh measures inside them.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build/game/app}" && pwd)"
for tool in Xvfb xdotool taskset; do
  if ! command -v "$tool" >/dev/null; then
    echo "make-demo: $tool is missing (apt-get install xvfb xdotool util-linux)" >&2
    exit 1
  fi
done
# shellcheck source=bench/program/xvfb-run.sh
. "$here/xvfb-run.sh"
mkdir -p "$work/home"
fresh_run_folder
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"

# The game's window (waits at most 30 s).
find_window() {
  for _ in $(seq 300); do
    local id
    id="$(xdotool search --onlyvisible --name '^Vorns' 2>/dev/null | head -n1 || true)"
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "make-demo: the game's window did not appear" >&2
  return 1
}

# Clicks at a point of the 800 x 600 picture.
click() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.05
  xdotool click 1
}

# 1. A new player types a name in the main menu's dialog.
(cd "$work/run" && exec taskset -c 0 ./vorns) &
game_pid=$!
window="$(find_window)"
sleep 12
xdotool type --delay 60 Bench
xdotool key Return
sleep 1
stop_game
if [ ! -s "$player/profile.dat" ]; then
  echo "make-demo: no profile was written" >&2
  exit 1
fi
# Byte 28: full screen, byte 30: acceleration (the first record).
printf '\000' | dd of="$player/profile.dat" bs=1 seek=28 conv=notrunc status=none
printf '\000' | dd of="$player/profile.dat" bs=1 seek=30 conv=notrunc status=none
cp "$player/profile.dat" "$work/profile.dat"

# 2. The recorded run, from that profile and fresh settings.
rm -rf "$work/home" && mkdir -p "$work/home"
(cd "$work/run" && exec taskset -c 0 ./vorns -record "-demofile=$work/demo.dmo") &
game_pid=$!
window="$(find_window)"
sleep 12
xdotool mousemove --window "$window" 650 250
sleep 13
click 464 144 # Adventure: Start
sleep 2
click 400 205 # Beginner
sleep 2
click 400 497 # the help's OK
sleep 2
end=$((SECONDS + 22))
i=0
while [ "$SECONDS" -lt "$end" ]; do
  x=$((120 + (i * 137) % 560))
  y=$((90 + (i * 71) % 260))
  click "$x" "$y"
  i=$((i + 1))
  sleep 0.35
done
stop_game
if [ ! -s "$work/demo.dmo" ]; then
  echo "make-demo: no demo was written" >&2
  exit 1
fi
cp "$work/profile.dat" "$here/profile.dat"
cp "$work/demo.dmo" "$here/demo.dmo"
echo "make-demo: wrote $here/profile.dat and $here/demo.dmo ($(stat -c %s "$here/demo.dmo") bytes)"
