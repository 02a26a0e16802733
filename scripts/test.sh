#!/usr/bin/env bash
# Builds everything (program, tools, tests, fuzz targets) and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
bash scripts/build.sh --fuzz
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
