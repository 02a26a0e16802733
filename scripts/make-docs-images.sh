#!/usr/bin/env bash
# Makes the pictures of the README and the user guide: runs the journeys
# (tests/journeys/, the real program under Xvfb) in build/ and copies the
# screenshots they saved in build/journeys/ to docs/.
#
#   bash scripts/make-docs-images.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure -R '^journey\.')
# docs/<picture>.png  <-  build/journeys/<journey>/<screenshot>.png
while read -r picture shot; do
  cp "build/journeys/$shot.png" "docs/$picture.png"
  echo "docs/$picture.png <- build/journeys/$shot.png"
done <<'LIST'
main-window explore-pyftpdlib/connected-site
about-licence first-start/about-licence
transfer-in-progress stop-twice/transfer-in-progress
stop-question stop-twice/stop-by-breaking-connections
exit-question exit-during-transfer/exit-question
settings first-start/settings
LIST
