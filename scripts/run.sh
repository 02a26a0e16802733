#!/usr/bin/env bash
# Builds the program and starts its window.
#
#   bash scripts/run.sh           the demonstration: a loopback FTP server of
#                                 the project with a sample tree under
#                                 build/demo/, and Brisendal on a demo profile
#                                 that holds a site for it (scripts/demo.py);
#                                 the server stops when the window closes
#   bash scripts/run.sh PROFILE   Brisendal on that profile, no server
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
bash scripts/build.sh
if [ $# -eq 0 ]; then
  exec /usr/bin/python3 scripts/demo.py --build "$top/build"
fi
exec build/brisendal "$@"
