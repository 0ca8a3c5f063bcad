#!/usr/bin/env bash
# stress-link.sh [--cycles N] [--seed N] [--ended-timeouts] [race|stall|silence|deaf|upload|firmware ...]
#
# Runs the device link's stress scenarios against the emulated amplifier, N cycles each (300
# unless told), and prints what each one reports: the link back after every cycle, the amplifier
# holding every value the cycle set, console and amplifier agreeing, the longest the window held
# a message (timed by a watcher thread that sends it WM_NULL; the waits during which an image was
# applied apart), the machine's load average at the start and the end, and the process's
# handles, threads and GDI objects at the start and the end of the run. Fails when a scenario
# fails or the window held a message longer than 100 ms.
#
#   race      an unplug racing an incoming image
#   stall     a stalled amplifier while the user edits, with the console's real 3000 ms write
#             time-out (--ended-timeouts: the test ends the time-outs at once instead)
#   silence   the amplifier silent (its reports dropped) for random spans at random moments while
#             the user edits, on the console's own clock
#   deaf      the amplifier deaf (hearing nothing the console sends) for random spans at random
#             moments while the user edits, each span lasting until a heartbeat went unheard
#   upload    an unplug at every report of a scene upload, in turn
#   firmware  random firmware downloads, the loader acknowledging 0 to 500 ms late: whole files,
#             50,000 random bytes, headers stating more or less than the file carries, an
#             acknowledge or a report lost, every third one a header alone or less; after each
#             that did not succeed a good file, which the amplifier must end up running
#
# The test command runs a few cycles of each (console_stress_tests). Runs under its own Wine
# prefix (build/win/stress-wineprefix), so that it can run beside the test command.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  echo "usage: tools/stress-link.sh [--cycles N] [--seed N] [--ended-timeouts] [race|stall|silence|deaf|upload|firmware ...]" >&2
  exit 2
}
# The test program reads both numbers as a positive int, and takes anything else for its default.
# The digits are measured before any arithmetic: the shell's own wraps past 2^63 (a typed
# 18446744073709551617 would come out as 1).
positive() {
  local digits=${2#"${2%%[!0]*}"}  # without its leading zeros
  [[ $2 =~ ^[0-9]+$ ]] && [ -n "$digits" ] && [ ${#digits} -le 10 ] && [ "$digits" -le 2147483647 ] ||
    { echo "stress-link: $1 takes a whole number from 1 to 2147483647, not '$2'" >&2; usage; }
  echo "$digits"
}

cycles=300
seed=20261217
real=1
scenarios=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cycles | --seed)
      [ $# -ge 2 ] || { echo "stress-link: $1 takes a number" >&2; usage; }
      value=$(positive "$1" "$2")
      if [ "$1" = --cycles ]; then cycles=$value; else seed=$value; fi
      shift 2 ;;
    --ended-timeouts) real=0; shift ;;
    race|stall|silence|deaf|upload|firmware) scenarios+=("$1"); shift ;;
    *) echo "stress-link: unknown argument '$1'" >&2; usage ;;
  esac
done
[ ${#scenarios[@]} -gt 0 ] || scenarios=(race stall silence deaf upload firmware)

if [ -z "${QUARN_STRESS_IN_DISPLAY:-}" ]; then
  "$root/tools/setup-machine.sh"
  # The build tool's own progress lines show how far a first build has come.
  echo "stress-link: building the stress tests in build/win (a first build compiles most of the console: minutes)"
  "$root/tools/build.sh" win console_stress_tests desktop_keeper
  args=(--cycles "$cycles" --seed "$seed")
  [ "$real" = 1 ] || args+=(--ended-timeouts)
  exec env QUARN_STRESS_IN_DISPLAY=1 "$root/tools/with-display.sh" "$0" "${args[@]}" "${scenarios[@]}"
fi

export QUARN_WINEPREFIX=${QUARN_STRESS_WINEPREFIX:-$root/build/win/stress-wineprefix}
export QUARN_DESKTOP_KEEPER=$root/build/win/tools/desktop_keeper/desktop_keeper.exe
# shellcheck source=tools/wine-session.sh
source "$root/tools/wine-session.sh"

binary=$root/build/win/tests/win/console_stress_tests.exe
bound_ms=100
status=0
for scenario in "${scenarios[@]}"; do
  case "$scenario" in
    race) filter=LinkStress.AnUnplugRacingAnIncomingImage ;;
    stall) filter=LinkStress.AStalledAmplifierWhileTheUserEdits ;;
    silence) filter=LinkStress.ASilentAmplifierWhileTheUserEdits ;;
    deaf) filter=LinkStress.ADeafAmplifierWhileTheUserEdits ;;
    upload) filter=LinkStress.AnUnplugAtEveryReportOfASceneUpload ;;
    firmware) filter=LinkStress.RandomFirmwareFiles ;;
  esac
  log=$(mktemp)
  QUARN_STRESS_CYCLES=$cycles QUARN_STRESS_SEED=$seed QUARN_STRESS_REAL_TIMEOUT=$real \
    wine "$binary" --gtest_filter="$filter" >"$log" 2>&1 &
  pid=$!
  # Wine sometimes leaves a finished test program hanging at its exit: once the run has said
  # how it ended, it gets a minute to go.
  while kill -0 "$pid" 2>/dev/null && ! grep -q '^\[  \(PASSED\|FAILED\)  \]' "$log"; do sleep 2; done
  for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 2; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  grep -E '^stress ' "$log" || true
  if grep -q '^\[  PASSED  \] 1 test' "$log"; then
    load=$(cut -d' ' -f1 /proc/loadavg)
    for what in 'max window hold' 'with an image applied'; do
      held=$(sed -n "s/.*$what \\([0-9.]*\\) ms.*/\\1/p" "$log")
      if [ -n "$held" ] && awk -v b="$held" -v max="$bound_ms" 'BEGIN { exit !(b > max) }'; then
        echo "stress-link: $scenario: $what $held ms, more than $bound_ms ms (load average now $load)" >&2
        status=1
      fi
    done
  else
    echo "stress-link: $scenario failed:" >&2
    grep -E 'Failure|Expected|Which is|actual|cycle' "$log" | head -40 >&2 || true
    status=1
  fi
  rm -f "$log"
done
exit "$status"
