#!/usr/bin/env bash
# The project's test command: installs what is missing, builds everything and runs every test,
# native (AddressSanitizer, UBSan, fuzzer smoke runs), the graphics benchmark's correctness gate
# (optimised build, against AGG), and Windows (under Wine in a virtual display).
#
# Every group runs, whatever an earlier one did: a failing native test must not hide whether the
# gate and the Windows tests pass. The command then exits 1 naming each group that failed (its
# build or its tests). A group that runs no test has failed too.
set -euo pipefail
if [ $# -gt 0 ]; then
  echo "usage: tools/test.sh   (no arguments: it builds and runs every test; the README shows how to run a few)" >&2
  exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/setup-machine.sh"

native_tests() {
  "$root/tools/build.sh" native || return
  echo "== native tests"
  (cd "$root/build/native" && ctest --output-on-failure --no-tests=error -j "$(nproc)")
}

# Every target of every build, so that no build the README shows breaks unseen (the bench build
# compiles the tests with GCC, which warns where clang does not).
gate_tests() {
  "$root/tools/build.sh" bench || return
  echo "== benchmark correctness gate"
  (cd "$root/build/bench" && ctest --output-on-failure --no-tests=error -R '^graphics_bench')
}

windows_tests() {
  "$root/tools/build.sh" win || return
  echo "== Windows tests (Wine)"
  QUARN_WINEPREFIX=$root/build/win/wineprefix \
    "$root/tools/with-display.sh" "$root/tools/run-wine-tests.sh" "$root/build/win"
}

failed=()
native_tests || failed+=("native tests")
gate_tests || failed+=("benchmark correctness gate")
windows_tests || failed+=("Windows tests (Wine)")

if [ ${#failed[@]} -gt 0 ]; then
  list=$(printf ', %s' "${failed[@]}")
  echo "test: FAILED: ${list:2}" >&2
  exit 1
fi
echo "test: every group passed"
