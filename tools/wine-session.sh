# wine-session.sh: sourced (bash) by the scripts that run the cross build's test programs under
# Wine, inside the display. Sets up the quiet, hermetic environment of the prefix
# $QUARN_WINEPREFIX (created once), and keeps one wineserver for the whole session, which goes
# away when the sourcing script exits, before the display does.
export WINEPREFIX=${QUARN_WINEPREFIX:?QUARN_WINEPREFIX must name the prefix folder}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export QUARN_WINE_DESKTOP=${QUARN_WINE_DESKTOP:-1400x900}
wineserver -k 2>/dev/null || true
"$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
wineserver -p
# Start Wine's background services now, detached from our pipes: started by the first program
# they would inherit its output pipe, and whoever reads that pipe would wait on them.
wine cmd /c exit </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
# The same holds for the virtual desktop, which Wine closes a second after its last window and
# starts again for the next program that needs one: desktop_keeper (tools/desktop_keeper), given
# by QUARN_DESKTOP_KEEPER, holds a window for the whole session. It is waited for, for at most
# 30 seconds, so that no program of the session starts the desktop before it.
if [ -n "${QUARN_DESKTOP_KEEPER:-}" ]; then
  if [ ! -f "$QUARN_DESKTOP_KEEPER" ]; then
    echo "wine-session: no desktop keeper at $QUARN_DESKTOP_KEEPER" >&2
    exit 1
  fi
  desktop_ready=$(mktemp -u "${TMPDIR:-/tmp}/quarn-desktop-XXXXXX")
  wine "$QUARN_DESKTOP_KEEPER" "Z:$desktop_ready" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 1 600); do
    [ -e "$desktop_ready" ] && break
    sleep 0.05
  done
  if [ ! -e "$desktop_ready" ]; then
    echo "wine-session: the desktop keeper did not start within 30 s" >&2
    exit 1
  fi
  rm -f "$desktop_ready"
fi
