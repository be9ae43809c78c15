#!/usr/bin/env bash
# Builds and runs every test twice: in the normal build and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer; then builds the fuzz targets and runs
# each over its corpus and reproducers and for a few seconds. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh

jobs=${JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "== normal build"
scripts/build.sh release -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== sanitizer build"
scripts/build.sh asan -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON
ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== fuzzing build"
scripts/fuzz.sh check 3
