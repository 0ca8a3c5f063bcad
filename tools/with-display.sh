#!/usr/bin/env bash
# Runs a command with an X display: the current one when there is one, else a virtual one.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1400x900x24 -nolisten tcp" "$@"
