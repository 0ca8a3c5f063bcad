#!/usr/bin/env bash
# run-console.sh EXE [SCREENSHOT]: runs the console inside the current display, in the Wine
# prefix $QUARN_WINEPREFIX. With a screenshot file it waits for the main window, saves the
# screen, closes the console and exits 0.
#
# One run at a time uses the prefix (tools/wine-session.sh): a second run says so and waits for
# the first to end, and what a run killed outright left behind (its wineserver, its console) is
# ended by the next one.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
usage() {
  echo "usage: tools/run-console.sh EXE [SCREENSHOT.png]   (inside a display, QUARN_WINEPREFIX set)" >&2
  exit 2
}
[ $# -ge 1 ] && [ $# -le 2 ] || usage
exe=$1
shot=${2:-}
case "$exe" in -*) usage ;; esac
[ -f "$exe" ] || { echo "run-console: no console program at $exe" >&2; usage; }
if [ $# -eq 2 ]; then
  # Checked now, not after the console has run: the picture is the last thing the run makes.
  [ -n "$shot" ] || { echo "run-console: the screenshot needs a file name" >&2; usage; }
  [ -d "$(dirname "$shot")" ] || { echo "run-console: no folder $(dirname "$shot") for the screenshot" >&2; usage; }
fi

# The console runs as on a Windows desktop: its own top-level window, no virtual desktop.
export QUARN_WINE_DESKTOP=""
# shellcheck source=tools/wine-session.sh
source "$here/wine-session.sh"

if [ -z "$shot" ]; then
  wine "$exe"
  exit $?
fi

wine "$exe" </dev/null >/dev/null 2>&1 &
console=$!
looks=$(mktemp -d)
trap 'rm -rf "$looks"; wine_session_end' EXIT

title="KSV52B"
window=""
for _ in $(seq 1 120); do
  window=$(xwininfo -root -tree 2>/dev/null | grep "$title" | awk '{print $1}' | head -n1 || true)
  [ -n "$window" ] && break
  if ! kill -0 "$console" 2>/dev/null; then echo "run-console: the console ended before its window came up" >&2; exit 1; fi
  sleep 0.5
done
[ -n "$window" ] || { echo "run-console: no console window after 60 s" >&2; exit 1; }

# Waits until the console has painted: its window shows something besides the black of an
# unpainted X window, and two looks in a row see the same picture (the painting is over) but for
# what moves on its own: the selected band's pulse in the EQ panel and the focused edit's caret,
# a few hundred pixels. A window still painting differs in whole controls or more.
moving_pixels=2000
previous=""
painted=""
for n in $(seq 1 300); do
  kill -0 "$console" 2>/dev/null || { echo "run-console: the console ended before it painted" >&2; exit 1; }
  look="$looks/$n.ppm"
  import -window "$window" "$look" 2>/dev/null || true
  brightness=$(convert "$look" -format '%[fx:maxima]' info: 2>/dev/null || echo 0)
  if [ "$brightness" != "0" ] && [ -n "$previous" ]; then
    differing=$(compare -metric AE "$previous" "$look" null: 2>&1 || true)
    if [ "${differing%%.*}" -le "$moving_pixels" ] 2>/dev/null; then
      painted=1
      break
    fi
  fi
  [ -n "$previous" ] && rm -f "$previous"
  previous=$look
  sleep 0.2
done
[ -n "$painted" ] || { echo "run-console: the console did not finish painting within 60 s" >&2; exit 1; }
import -window root "$shot"
echo "screenshot saved to $shot"
wineserver -k
wait "$console" 2>/dev/null || true
