#!/usr/bin/env bash
# Prints how many compile jobs a build may run at once: one per processor,
# but no more than one per GiB of the memory available now (a heavy window
# file takes some 450 MB to compile and a link with debug information more;
# with other builds running beside it, a job per processor was killed for
# lack of memory). At least one. BRISENDAL_JOBS, when set, is taken as given.
#
# BRISENDAL_MEMINFO and BRISENDAL_NPROC stand in for /proc/meminfo and
# nproc (the tests use them).
set -euo pipefail
if [ -n "${BRISENDAL_JOBS:-}" ]; then
  echo "$BRISENDAL_JOBS"
  exit 0
fi
procs=${BRISENDAL_NPROC:-$(nproc)}
meminfo=${BRISENDAL_MEMINFO:-/proc/meminfo}
avail_kb=$(awk '$1 == "MemAvailable:" { print $2; exit }' "$meminfo" 2>/dev/null || true)
jobs=$procs
if [[ "$avail_kb" =~ ^[0-9]+$ ]]; then
  by_memory=$(( avail_kb / (1024 * 1024) ))
  [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
fi
[ "$jobs" -lt 1 ] && jobs=1
echo "$jobs"
