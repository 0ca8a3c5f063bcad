#!/usr/bin/env bash
# run-wine-tests.sh BUILD [CTEST ARGS...]: runs the cross build's tests through Wine (all, or
# those the extra ctest arguments select, e.g. -R console_). Call inside the display: one
# wineserver serves the whole run and goes away before the display does.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Wine takes only an absolute prefix, and ctest runs from the build folder: a relative folder
# is made absolute first.
build=$(cd "${1:?build folder}" && pwd)
shift
export QUARN_WINEPREFIX=${QUARN_WINEPREFIX:-$build/wineprefix}
export WINEPREFIX=$QUARN_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export QUARN_WINE_DESKTOP=${QUARN_WINE_DESKTOP:-1400x900}
wineserver -k 2>/dev/null || true
"$here/wine-prefix.sh"
wineserver -p
# Start Wine's background services now, detached from our pipes: started by the first test they
# would inherit its output pipe and ctest would wait on them until its time-out.
wine cmd /c exit </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
cd "$build"
ctest --output-on-failure -j "${QUARN_WINE_JOBS:-4}" "$@"
