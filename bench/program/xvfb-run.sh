# Shared by make-demo.sh and scripts/bench-program.sh (sourced): a work
# folder, an Xvfb of its own, a copy of the program, and the game's process.
# Needs: $build (the folder of vorns). Sets: $work, $DISPLAY, $game_pid,
# $player.

work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
cleanup() {
  if [ -n "$game_pid" ]; then kill -KILL "$game_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

if [ ! -x "$build/vorns" ] || [ ! -d "$build/data" ]; then
  echo "$(basename "$0"): no vorns with its data in $build" >&2
  exit 1
fi

# The X server picks a free display number itself.
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  if [ -s "$work/display" ]; then break; fi
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
# A runtime folder of its own: another vorns on the machine would otherwise
# take these runs for second instances.
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

# The player's files (profiles, records) and the sound cache go to the
# user's data and cache folders; $player is the game's own data folder.
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
player="$XDG_DATA_HOME/Vorns Project-Vorns"

# A fresh copy of the program in $work/run, without the player's files or
# the sound cache an earlier run wrote: a first start.
fresh_run_folder() {
  rm -rf "$work/run" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  mkdir -p "$work/run"
  cp -a "$build/vorns" "$build/data" "$work/run/"
  cp -a "$build"/*.url "$work/run/" 2>/dev/null || true
}

# Asks the game to end, then makes sure it has.
stop_game() {
  kill -TERM "$game_pid" 2>/dev/null || true
  for _ in $(seq 50); do
    if ! kill -0 "$game_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  kill -KILL "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
}
