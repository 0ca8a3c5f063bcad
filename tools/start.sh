#!/usr/bin/env bash
# The project's start command: installs what is missing, builds the console and starts it
# against the emulated amplifier under Wine.
#   tools/start.sh                     run it (under Xvfb when there is no display)
#   tools/start.sh --screenshot FILE   save a picture of the screen once it is up, close it, exit 0
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

shot=""
case "${1:-}" in
  --screenshot) shot=$(realpath -m "${2:?--screenshot takes a file name}") ;;
  "") ;;
  *) echo "usage: tools/start.sh [--screenshot FILE]" >&2; exit 2 ;;
esac

"$root/tools/setup-machine.sh"
"$root/tools/build.sh" win quarn-emu quarn >/dev/null
# A prefix of its own: the tests' prefix runs everything inside a virtual desktop.
export QUARN_WINEPREFIX=$root/build/win/wineprefix-console
exec "$root/tools/with-display.sh" "$root/tools/run-console.sh" "$root/build/win/app/quarn-emu.exe" "$shot"
