#!/usr/bin/env bash
# run-console.sh EXE [SCREENSHOT]: runs the console inside the current display. With a
# screenshot file it waits for the main window, saves the screen, closes the console and exits 0.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=${1:?console executable}
shot=${2:-}
export WINEPREFIX=${QUARN_WINEPREFIX:?} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$here/wine-prefix.sh"

if [ -z "$shot" ]; then
  exec wine "$exe"
fi

wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1
wine "$exe" </dev/null >/dev/null 2>&1 &
console=$!

title="KSV52B"
for _ in $(seq 1 120); do
  if xwininfo -root -tree 2>/dev/null | grep -q "$title"; then break; fi
  if ! kill -0 "$console" 2>/dev/null; then echo "run-console: the console ended before its window came up" >&2; exit 1; fi
  sleep 0.5
done
xwininfo -root -tree | grep -q "$title" || { echo "run-console: no console window after 60 s" >&2; exit 1; }
sleep 4  # let the first paint and the first link exchanges finish
import -window root "$shot"
echo "screenshot saved to $shot"
wineserver -k
wait "$console" 2>/dev/null || true
