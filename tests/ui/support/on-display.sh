#!/bin/sh
# Runs a window test program on a private Xvfb display (scripts/with-xvfb.sh);
# listing its tests (--gtest_list_tests, when ctest learns them at build
# time) needs no display.
for arg in "$@"; do
  [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done
exec "$(dirname "$0")/../../../scripts/with-xvfb.sh" "$@"
