#!/usr/bin/env bash
# run-wine-tests.sh BUILD [CTEST ARGS...]: runs the cross build's tests through Wine (all, or
# those the extra ctest arguments select, e.g. -R console_). Call inside the display: one
# wineserver serves the whole run and goes away before the display does.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
usage() {
  echo "usage: tools/run-wine-tests.sh BUILD [CTEST ARGS...]   (BUILD: the cross build's folder, build/win)" >&2
  exit 2
}
[ $# -ge 1 ] || usage
case "$1" in -*) usage ;; esac
[ -f "$1/CTestTestfile.cmake" ] || { echo "run-wine-tests: $1 is no build folder with tests" >&2; usage; }
# Wine takes only an absolute prefix, and ctest runs from the build folder: a relative folder
# is made absolute first.
build=$(cd "$1" && pwd)
shift
export QUARN_WINEPREFIX=${QUARN_WINEPREFIX:-$build/wineprefix}
keeper=$build/tools/desktop_keeper/desktop_keeper.exe
if [ -f "$keeper" ]; then
  export QUARN_DESKTOP_KEEPER=$keeper
else
  echo "run-wine-tests: no $keeper (tools/build.sh win desktop_keeper): a test that starts Wine's" \
    "desktop may wait for it to close" >&2
fi
# shellcheck source=tools/wine-session.sh
source "$here/wine-session.sh"
cd "$build"
ctest --output-on-failure -j "${QUARN_WINE_JOBS:-4}" "$@"
