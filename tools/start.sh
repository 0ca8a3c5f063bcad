#!/usr/bin/env bash
# The project's start command: installs what is missing, builds the console and starts it
# against the emulated amplifier under Wine.
#   tools/start.sh                     run it on the current display
#   tools/start.sh --screenshot FILE   save a picture of the screen once it is up, close it, exit 0
#                                      (under a virtual display when there is none)
# One console at a time runs on its Wine prefix: a second start says so and waits for the first
# to end (tools/run-console.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  echo "usage: tools/start.sh [--screenshot FILE.png]" >&2
  exit 2
}
shot=""
if [ $# -gt 0 ]; then
  [ "$1" = --screenshot ] && [ $# -eq 2 ] && [ -n "$2" ] || usage
  shot=$(realpath -m "$2")
  # Checked before the build: the picture is the last thing the run makes.
  [ -d "$(dirname "$shot")" ] || { echo "start: no folder $(dirname "$shot") for the screenshot" >&2; usage; }
fi

"$root/tools/setup-machine.sh"

# Without a display the console would run where nobody can see it, and the command would wait
# for a window no one can close: say so before the build rather than after it.
if [ -z "$shot" ] && ! { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }; then
  cat >&2 <<'MESSAGE'
start: there is no display to show the console on (DISPLAY is not set or cannot be opened).
  To see it, run tools/start.sh in a desktop session, or over ssh with X forwarding (ssh -X).
  Or take a picture of it without a screen:  tools/start.sh --screenshot shot.png
MESSAGE
  exit 1
fi

# The build tool's own progress lines show how far a first build has come.
echo "start: building the console in build/win (a first build compiles everything: minutes)"
"$root/tools/build.sh" win quarn-emu quarn
echo "start: starting the console against the emulated amplifier"
# A prefix of its own: the tests' prefix runs everything inside a virtual desktop.
export QUARN_WINEPREFIX=$root/build/win/wineprefix-console
# The runner takes a picture only when it is given a file: no file, no argument.
run=("$root/tools/run-console.sh" "$root/build/win/app/quarn-emu.exe")
[ -z "$shot" ] || run+=("$shot")
exec "$root/tools/with-display.sh" "${run[@]}"
