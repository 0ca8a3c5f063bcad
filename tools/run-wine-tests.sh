#!/usr/bin/env bash
# run-wine-tests.sh BUILD [CTEST ARGS...]: runs the cross build's tests through Wine (all, or
# those the extra ctest arguments select, e.g. -R console_). Call inside the display: one
# wineserver serves the whole run and goes away before the display does.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:?build folder}
shift
export QUARN_WINEPREFIX=${QUARN_WINEPREFIX:-$build/wineprefix}
# shellcheck source=tools/wine-session.sh
source "$here/wine-session.sh"
cd "$build"
ctest --output-on-failure -j "${QUARN_WINE_JOBS:-4}" "$@"
