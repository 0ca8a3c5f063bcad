#!/usr/bin/env bash
# wine-gtest.sh PROGRAM [ARGS...]: ctest's emulator for the cross build's Google Test programs
# (CMAKE_CROSSCOMPILING_EMULATOR): runs PROGRAM under Wine in the project's quiet prefix.
#
# A Wine process may end with exit code 0 having run nothing, or having stopped midway: when
# its wineserver goes away (ended, or crashed) the process exits 0 with its output cut short, or
# with none. So the exit code alone does not say a test passed. A run of one test (ctest gives
# each test --gtest_filter=NAME) passes only when Google Test printed that test's verdict and the
# process exited 0; one that never started, or ended without a verdict, fails and says so. A
# listing (--gtest_list_tests, which registers the tests) must list a test, else a program's
# tests would drop out of the run unseen.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=${QUARN_WINEPREFIX:-$here/../build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

program=${1:?program}
name=""
listing=0
for arg in "$@"; do
  case "$arg" in
    --gtest_filter=*) name=${arg#--gtest_filter=} ;;
    --gtest_list_tests) listing=1 ;;
  esac
done

say() { echo "wine-gtest: $*" >&2; }

# How the process ended, in words: the shell gives 128+N for a process ended by signal N.
ending() {
  if [ "$1" -gt 128 ]; then
    echo "ended by signal $(kill -l "$(($1 - 128))" 2>/dev/null || echo "$(($1 - 128))")"
  else
    echo "exit code $1"
  fi
}

out=$(mktemp)
trap 'rm -f "$out"' EXIT

if [ "$listing" = 1 ]; then
  wine "$@" >"$out"
  status=$?
  cat "$out"
  # A test's line is indented under its suite's; gtest_main's own first line is not.
  if [ "$status" = 0 ] && ! grep -q '^  [^[:space:]]' "$out"; then
    say "$(basename "$program") listed no tests ($(ending "$status")): its Wine process stopped before the list"
    exit 1
  fi
  exit "$status"
fi

# A filter that is a pattern or a list (a run by hand) names no single test to look for.
case "$name" in
  "" | *[*?:]* | -*)
    wine "$@"
    exit $? ;;
esac

# The output goes on to ctest as it comes, so that a test that hangs shows how far it got.
wine "$@" | tee "$out"
status=${PIPESTATUS[0]}

# Google Test's line of the given kind for this test: the kind, the name, then the line's end
# (Wine may end it with \r), a blank or a comma; a longer name does not count.
printed() {
  awk -v line="$1 $name" '
    index($0, line) == 1 {
      after = substr($0, length(line) + 1, 1)
      if (after == "" || after == " " || after == "\r" || after == ",") found = 1
    }
    END { exit !found }' "$out"
}

if printed '[       OK ]' || printed '[  SKIPPED ]'; then
  if [ "$status" = 0 ]; then
    exit 0
  fi
  say "$name printed its verdict, but its Wine process then failed ($(ending "$status"))"
elif printed '[  FAILED  ]'; then
  [ "$status" != 0 ] || say "$name failed, but its Wine process exited 0"
elif printed '[ RUN      ]'; then
  say "$name ended without a verdict ($(ending "$status")): its Wine process stopped while it ran"
else
  say "$name never started ($(ending "$status")): its Wine process printed no [ RUN ] line"
fi
[ "$status" = 0 ] && exit 1
exit "$status"
