#!/usr/bin/env bash
# The project's test command: installs what is missing, builds everything and runs every test,
# native (AddressSanitizer, UBSan, fuzzer smoke runs), the graphics benchmark's correctness gate
# (optimised build, against AGG), and Windows (under Wine in a virtual display).
set -euo pipefail
if [ $# -gt 0 ]; then
  echo "usage: tools/test.sh   (no arguments: it builds and runs every test; the README shows how to run a few)" >&2
  exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/setup-machine.sh"

"$root/tools/build.sh" native
echo "== native tests"
(cd "$root/build/native" && ctest --output-on-failure -j "$(nproc)")

# Every target of every build, so that no build the README shows breaks unseen (the bench build
# compiles the tests with GCC, which warns where clang does not).
"$root/tools/build.sh" bench
echo "== benchmark correctness gate"
(cd "$root/build/bench" && ctest --output-on-failure -R '^graphics_bench')

"$root/tools/build.sh" win
echo "== Windows tests (Wine)"
export QUARN_WINEPREFIX=$root/build/win/wineprefix
"$root/tools/with-display.sh" "$root/tools/run-wine-tests.sh" "$root/build/win"
