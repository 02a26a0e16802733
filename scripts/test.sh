#!/usr/bin/env bash
# Builds everything (program, tools, tests, fuzz targets, the ThreadSanitizer
# and the AddressSanitizer builds) and runs every test: ctest in build/,
# then the engine's unit and integration tests again under ThreadSanitizer
# in build/tsan (a race it reports fails its test), then the engine's, the
# copier's, the integration and the window tests under AddressSanitizer and
# UndefinedBehaviorSanitizer in build/asan (a memory error, a leak of our
# code or undefined behaviour fails its test).
# Arguments go to every ctest run (for example -R Session).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
bash scripts/build.sh --fuzz --tsan --asan
status=0
(cd build && ctest --output-on-failure -j "$(nproc)" "$@") || status=$?
(cd build/tsan && ctest --output-on-failure -j "$(nproc)" "$@") || status=$?
(cd build/asan && ctest --output-on-failure -j "$(nproc)" "$@") || status=$?
exit "$status"
