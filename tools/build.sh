#!/usr/bin/env bash
# build.sh native|win|bench [TARGET...]: configures and builds one of the project's builds
# under build/ (all of it, or the targets named).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
usage() {
  echo "usage: tools/build.sh native|win|bench [TARGET...]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
kind=$1
shift
targets=()
for t in "$@"; do
  case "$t" in -* | "") usage ;; esac
  targets+=(--target "$t")
done
case "$kind" in
  native)
    cmake -S "$root" -B "$root/build/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DQUARN_SANITIZE=ON -DQUARN_FUZZ=ON >/dev/null
    cmake --build "$root/build/native" -j "$jobs" "${targets[@]}" ;;
  win)
    cmake -S "$root" -B "$root/build/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
    cmake --build "$root/build/win" -j "$jobs" "${targets[@]}" ;;
  bench)
    cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DQUARN_BENCH=ON >/dev/null
    cmake --build "$root/build/bench" -j "$jobs" "${targets[@]}" ;;
  *) echo "build.sh: unknown build '$kind'" >&2; usage ;;
esac
