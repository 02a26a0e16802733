#!/usr/bin/env bash
# Configures and builds the project in build/ (g++); with --fuzz also the
# libFuzzer targets in build/fuzz (clang), with --tsan also the engine, its
# tools and its unit tests under ThreadSanitizer in build/tsan (g++, no
# windows, no copier). The two options can be given together.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
fuzz=0; tsan=0
for arg in "$@"; do
  case "$arg" in
    --fuzz) fuzz=1 ;;
    --tsan) tsan=1 ;;
    *) echo "usage: scripts/build.sh [--fuzz] [--tsan]" >&2; exit 2 ;;
  esac
done
# BRISENDAL_JOBS limits the parallel jobs (default: one per processor).
jobs=${BRISENDAL_JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
if [ "$fuzz" = 1 ]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DBRISENDAL_FUZZ=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/fuzz -j "$jobs"
fi
if [ "$tsan" = 1 ]; then
  cmake -S . -B build/tsan -G Ninja -DBRISENDAL_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/tsan -j "$jobs"
fi
