#!/usr/bin/env bash
# Builds the game and the sample game's data, and starts the game on them in a window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target game sample_data
cd build/release/game
exec ./game "$@"
