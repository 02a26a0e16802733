#!/usr/bin/env bash
# Builds everything (program, tools, tests, fuzz targets, the ThreadSanitizer
# build) and runs every test: ctest in build/, then the engine's unit and
# integration tests again under ThreadSanitizer in build/tsan (a race it
# reports fails its test).
# Arguments go to both ctest runs (for example -R Session).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
bash scripts/build.sh --fuzz --tsan
status=0
(cd build && ctest --output-on-failure -j "$(nproc)" "$@") || status=$?
(cd build/tsan && ctest --output-on-failure -j "$(nproc)" "$@") || status=$?
exit "$status"
