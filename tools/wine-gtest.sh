#!/usr/bin/env bash
# wine-gtest.sh PROGRAM [ARGS...]: ctest's emulator for the cross build's Google Test programs
# (CMAKE_CROSSCOMPILING_EMULATOR): runs PROGRAM under Wine in the session's prefix
# (tools/run-wine-tests.sh starts the session; ctest alone is refused).
#
# A Wine process may end with exit code 0 having run nothing, or having stopped midway: when
# its wineserver goes away (ended, or crashed) the process exits 0 with its output cut short, or
# with none. So the exit code alone does not say a test passed. A run of one test (ctest gives
# each test --gtest_filter=NAME) passes only when Google Test's last word on that test is that it
# passed (or was skipped) and the process exited 0; one that never started, or ended without a
# verdict, fails and says so (a process that printed nothing at all is started once more
# first). A listing (--gtest_list_tests, which registers the tests) must list a test, else a
# program's tests would drop out of the run unseen.
set -uo pipefail

say() { echo "wine-gtest: $*" >&2; }

if [ $# -eq 0 ]; then
  echo "usage: tools/wine-gtest.sh PROGRAM [ARGS...]   (ctest's emulator, inside tools/run-wine-tests.sh)" >&2
  exit 2
fi
# Outside a session (ctest started by hand in the build folder) there is no display, no prefix
# and no wineserver to run in: every test would fail, each for a reason of Wine's.
if [ -z "${QUARN_WINE_SESSION:-}" ]; then
  tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  say "the Windows tests run under Wine in a display: $tools/with-display.sh $tools/run-wine-tests.sh" \
    "BUILD [CTEST ARGS...], not ctest alone"
  exit 2
fi
export WINEPREFIX=$QUARN_WINE_SESSION
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

program=$1
name=""
listing=0
for arg in "$@"; do
  case "$arg" in
    --gtest_filter=*) name=${arg#--gtest_filter=} ;;
    --gtest_list_tests) listing=1 ;;
  esac
done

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
# A process that printed nothing at all never reached Google Test's main: on a loaded machine
# Wine now and then fails to start one (exit code 1, no word of why). No test ran, so no verdict
# is hidden by starting it once more; a process that fails that way twice is reported below.
if [ ! -s "$out" ]; then
  say "$name: its Wine process printed nothing ($(ending "$status")); started once more"
  wine "$@" | tee "$out"
  status=${PIPESTATUS[0]}
fi

# Google Test's last word on this test: the kind of the last line that starts with a kind and
# the name, the name followed by the line's end (Wine may end it with \r), a blank or a comma,
# so that a longer name does not count. The last, because a test may print anything first,
# even a verdict of its own; after the real verdict only the summary names it again.
last_word=$(awk -v name="$name" '
  {
    kind = substr($0, 1, 13)
    if (kind != "[ RUN      ] " && kind != "[       OK ] " && kind != "[  SKIPPED ] " && kind != "[  FAILED  ] ") next
    if (index($0, name) != 14) next
    after = substr($0, 14 + length(name), 1)
    if (after == "" || after == " " || after == "\r" || after == ",") word = kind
  }
  END { print word }' "$out")

case "$last_word" in
  "[       OK ] " | "[  SKIPPED ] ")
    [ "$status" = 0 ] && exit 0
    say "$name printed its verdict, but its Wine process then failed ($(ending "$status"))" ;;
  "[  FAILED  ] ")
    [ "$status" != 0 ] || say "$name failed, but its Wine process exited 0" ;;
  "[ RUN      ] ")
    say "$name ended without a verdict ($(ending "$status")): its Wine process stopped while it ran" ;;
  *)
    say "$name never started ($(ending "$status")): its Wine process printed no [ RUN ] line" ;;
esac
[ "$status" = 0 ] && exit 1
exit "$status"
