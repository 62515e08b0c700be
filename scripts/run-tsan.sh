#!/usr/bin/env bash
# ThreadSanitizer pass: builds the test programs that start threads (those
# marked THREADS in their CMakeLists.txt) and the game in build-tsan/, runs
# those tests, then runs the game headless for a few seconds and ends it with
# SIGTERM. The first race report fails the script; scripts/tsan-suppressions.txt
# holds the only exceptions (third-party libraries). KOLVI_TSAN_SECONDS
# overrides the game's 5 s.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${KOLVI_TSAN_SECONDS:-5}"
jobs="${KOLVI_JOBS:-$(nproc)}"
out=build-tsan
started=$(date +%s)

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
# The crash handler builds its report with the heap once the process is
# already lost; that is not a race, so signal-unsafe calls are not reported.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 report_signal_unsafe=0 suppressions=$PWD/scripts/tsan-suppressions.txt ${TSAN_OPTIONS:-}"

# The data set, the icons and the symbol maps are made by the Release build's
# programs where there is one (./test.sh has just built it): under the
# sanitizer the data generator alone takes over a minute of processor time,
# and none of them starts a thread. KOLVI_TOOLS_FROM names another folder;
# an empty one makes this build use its own.
tools_from="${KOLVI_TOOLS_FROM-build}"
if [ -n "$tools_from" ] && grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$tools_from/CMakeCache.txt" 2>/dev/null; then
  cmake --build "$tools_from" -j"$jobs" --target vorns-datagen vorns-icon vorns-mapfile
  tools_from="$(cd "$tools_from" && pwd)"
else
  tools_from=""
fi

# -O1 with line tables only: reports keep their file and line, and the test
# programs build in about half the time of -O2 -g.
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLVI_TSAN=ON \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DKOLVI_TOOLS_FROM="$tools_from" -DKOLVI_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" -j"$jobs" --target kolvi_threaded_tests vorns
ctest --test-dir "$out" --output-on-failure -j"$jobs"

# The game with its loading and cursor threads, in folders of its own.
run="$(mktemp -d)"
trap 'rm -rf "$run"' EXIT
HOME="$run/home" XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" XDG_CACHE_HOME="$run/cache" \
  XDG_RUNTIME_DIR="$run" \
  "$out/game/app/vorns" 2>"$run/stderr.txt" &
pid=$!
sleep "$seconds"
# Before its main loop runs, a termination request ends the program by the
# signal; from then on the program catches it and closes with its exit
# writes. A slow start is waited for (at most a minute).
for _ in $(seq 600); do
  caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
  if [ -z "$caught" ] || (( (16#$caught >> 14) & 1 )); then break; fi
  sleep 0.1
done
if ! kill -TERM "$pid" 2>/dev/null; then
  echo "vorns ended before the termination request" >&2
fi
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ] || grep -q "ThreadSanitizer" "$run/stderr.txt"; then
  cat "$run/stderr.txt" >&2
  echo "ThreadSanitizer run of vorns failed (exit status $status)" >&2
  exit 1
fi
echo "ThreadSanitizer pass: $(( $(date +%s) - started )) s"
