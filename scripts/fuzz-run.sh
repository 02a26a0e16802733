#!/usr/bin/env bash
# A short libFuzzer run of one target: fuzz-run.sh TARGET CORPUS_DIR
set -euo pipefail
target=$1; corpus=$2
# Exit status 77 (ctest's skip) when the target was not built.
if [ ! -x "$target" ]; then
  echo "fuzz target $target was not built (run scripts/build.sh --fuzz): skipped"; exit 77
fi
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
[ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
# libFuzzer's own exit status for a crash is 77, which ctest would take for
# a skip: a crash or a failed check exits with 1 instead.
"$target" -max_total_time="${FUZZ_SECONDS:-15}" -rss_limit_mb=2048 -timeout=10 -error_exitcode=1 "$work"
