#!/usr/bin/env bash
# Installs what the game needs, builds it (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target vorns -j"$(nproc)"
exec ./build/game/app/vorns "$@"
