#!/usr/bin/env bash
# Installs what the builds and tests need on a fresh Debian machine; does nothing when all is there.
set -euo pipefail
if [ $# -gt 0 ]; then
  echo "usage: tools/setup-machine.sh   (it takes no arguments)" >&2
  exit 2
fi

packages=(
  cmake ninja-build pkgconf python3 g++ clang libclang-rt-14-dev googletest libbenchmark-dev
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine64 xvfb xauth x11-utils xdotool fonts-wqy-microhei imagemagick
  libagg-dev libcairo2-dev cargo librust-tiny-skia-dev
  python3-pil fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
