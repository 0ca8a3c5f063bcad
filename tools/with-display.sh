#!/usr/bin/env bash
# Runs a command with an X display: the current one when there is one, else a virtual one.
# The virtual display's number is chosen by Xvfb itself (-displayfd), so two runs started
# together on one machine never pick the same display.
set -euo pipefail
usage() {
  echo "usage: tools/with-display.sh COMMAND [ARGS...]   (it takes no options of its own)" >&2
  exit 2
}
[ $# -ge 1 ] || usage
# No command starts with a dash: "--help" and the like are options meant for this script.
case "$1" in -* | "") usage ;; esac
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$numfile"; }
trap cleanup EXIT
for _ in $(seq 1 200); do
  [ -s "$numfile" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "with-display: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$numfile" ] || { echo "with-display: Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$numfile")"
status=0
"$@" || status=$?
exit "$status"
