#!/usr/bin/env bash
# Builds and starts the program. Until the main window lands this starts the
# command-line front end, build/ftpprobe, with the arguments given.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
bash scripts/build.sh
if [ -x build/brisendal ]; then
  exec build/brisendal "$@"
fi
exec build/ftpprobe "$@"
