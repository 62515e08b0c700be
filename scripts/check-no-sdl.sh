#!/bin/sh
# check-no-sdl.sh PROGRAM...: fails, naming each, when a program needs the
# SDL2 library or refers to an SDL2 function. The test programs that run on
# fakes only are held to this (tests/CMakeLists.txt).
status=0
for program in "$@"; do
  if [ ! -f "$program" ]; then
    echo "check-no-sdl: $program: no such program" >&2
    status=1
    continue
  fi
  if ! dynamic=$(readelf -d "$program" 2>&1); then
    echo "check-no-sdl: $program: readelf failed: $dynamic" >&2
    status=1
    continue
  fi
  if printf '%s\n' "$dynamic" | grep -q 'NEEDED.*libSDL2'; then
    echo "check-no-sdl: $program links SDL2" >&2
    status=1
  elif nm -D --undefined-only "$program" 2>/dev/null | grep -q ' SDL_'; then
    echo "check-no-sdl: $program calls SDL2 functions" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "check-no-sdl: $# programs link no SDL2"
exit $status
