#!/usr/bin/env bash
# Regenerates the README's picture of the console (docs/console.png): the start command's
# screenshot against the emulated amplifier, cut to the console's client area (the virtual
# screen around it is black).
set -euo pipefail
if [ $# -gt 0 ]; then
  echo "usage: tools/readme-screenshot.sh   (it takes no arguments; it writes docs/console.png)" >&2
  exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$root/docs"
# A loaded machine can take the picture before the first paint: then the screen is all black.
for attempt in 1 2 3; do
  "$root/tools/start.sh" --screenshot "$tmp/screen.png"
  if [ "$(convert "$tmp/screen.png" -format '%[fx:maxima]' info:)" != 0 ]; then
    convert "$tmp/screen.png" -trim +repage -strip "$root/docs/console.png"
    identify "$root/docs/console.png"
    exit 0
  fi
  echo "readme-screenshot: the screen was still black (attempt $attempt)" >&2
done
exit 1
