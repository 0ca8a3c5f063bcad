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
