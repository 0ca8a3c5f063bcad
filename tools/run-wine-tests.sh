#!/usr/bin/env bash
# run-wine-tests.sh BUILD [CTEST ARGS...]: runs the cross build's tests through Wine (all, or
# those the extra ctest arguments select, e.g. -R console_). Call inside the display: one
# wineserver serves the whole run and goes away before the display does.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
usage() {
  echo "usage: tools/run-wine-tests.sh BUILD [CTEST OPTIONS...]   (BUILD: the cross build's folder, build/win)" >&2
  echo "  ctest options: -R REGEX, -E REGEX, -j N, --repeat until-fail|until-pass|after-timeout:N," \
    "--repeat-until-fail N, --timeout SECONDS, --output-on-failure, --stop-on-failure, --rerun-failed," \
    "--schedule-random, -N, -V, -VV, -Q" >&2
  exit 2
}
[ $# -ge 1 ] || usage
case "$1" in -*) usage ;; esac
[ -f "$1/CTestTestfile.cmake" ] || { echo "run-wine-tests: $1 is no build folder with tests" >&2; usage; }
# Wine takes only an absolute prefix, and ctest runs from the build folder: a relative folder
# is made absolute first.
build=$(cd "$1" && pwd)
shift
# ctest runs every test when it meets an option it does not know (a typed -r for -R): the
# options are checked here, before a display, a prefix or a test is started.
refuse() { echo "run-wine-tests: $*" >&2; usage; }
args=("$@")
while [ $# -gt 0 ]; do
  option=$1
  shift
  case "$option" in
    -R | --tests-regex | -E | --exclude-regex)
      [ $# -ge 1 ] && [ -n "$1" ] || refuse "$option takes a regular expression"
      shift ;;
    -j | --parallel)
      [ $# -ge 1 ] && [[ $1 =~ ^[1-9][0-9]{0,2}$ ]] || refuse "$option takes a number of jobs from 1 to 999"
      shift ;;
    --repeat-until-fail)
      [ $# -ge 1 ] && [[ $1 =~ ^[1-9][0-9]{0,5}$ ]] || refuse "$option takes a count from 1 to 999999"
      shift ;;
    --repeat)
      [ $# -ge 1 ] && [[ $1 =~ ^(until-fail|until-pass|after-timeout):[1-9][0-9]{0,5}$ ]] ||
        refuse "--repeat takes until-fail:N, until-pass:N or after-timeout:N (N from 1 to 999999)"
      shift ;;
    --timeout)
      [ $# -ge 1 ] && [[ $1 =~ ^[1-9][0-9]{0,5}$ ]] || refuse "--timeout takes a number of seconds"
      shift ;;
    --output-on-failure | --stop-on-failure | --rerun-failed | --schedule-random | -N | --show-only | \
      -V | --verbose | -VV | --extra-verbose | -Q | --quiet) ;;
    *) refuse "unknown option '$option'" ;;
  esac
done
set -- "${args[@]}"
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
# A filter that matches no test is a mistake, not a pass.
ctest --output-on-failure --no-tests=error -j "${QUARN_WINE_JOBS:-4}" "$@"
