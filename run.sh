#!/usr/bin/env bash
# Builds the game and starts it on the sample game's data in a window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh release -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd build/release/game
exec ./game "$@"
