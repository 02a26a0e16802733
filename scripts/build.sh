#!/usr/bin/env bash
# Configures and builds the project in build/ (g++); with --fuzz also the
# libFuzzer targets in build/fuzz (clang), with --tsan also the engine, its
# tools and its unit tests under ThreadSanitizer in build/tsan (g++, no
# windows, no copier), with --asan also the engine, the windows, the copier,
# the tools and their tests (not the program) under AddressSanitizer and
# UndefinedBehaviorSanitizer in build/asan (g++). The options can be given
# together.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
fuzz=0; tsan=0; asan=0
for arg in "$@"; do
  case "$arg" in
    --fuzz) fuzz=1 ;;
    --tsan) tsan=1 ;;
    --asan) asan=1 ;;
    *) echo "usage: scripts/build.sh [--fuzz] [--tsan] [--asan]" >&2; exit 2 ;;
  esac
done
# The parallel jobs: BRISENDAL_JOBS, else as many as the processors and the
# available memory allow (scripts/jobs.sh).
jobs=$(bash scripts/jobs.sh)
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
if [ "$asan" = 1 ]; then
  cmake -S . -B build/asan -G Ninja -DBRISENDAL_ASAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/asan -j "$jobs"
fi
