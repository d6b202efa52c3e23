#!/usr/bin/env bash
# Installs the Debian packages the build needs, and those named as arguments, when any is missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
      libsdl2-dev libsdl2-mixer-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core libasound2-dev
      libcairo2-dev zlib1g-dev libxml2-dev libmp3lame-dev nlohmann-json3-dev libcli11-dev
      xvfb xdotool x11-apps git
      googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format "$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
