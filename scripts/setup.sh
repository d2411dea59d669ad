#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs every Debian package the project needs to build, run and test.
# Safe to run again: packages already present are left alone.
set -euo pipefail
packages=(
  cmake g++ make pkg-config clang libclang-rt-14-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri libpng-dev libfreetype-dev zlib1g-dev
  libgtest-dev libbenchmark-dev
  ttf-bitstream-vera fonts-dejavu-core zenity
  xvfb xauth xdotool xclip x11-utils imagemagick libx11-dev openbox wmctrl
  emscripten nodejs chromium
  python3 desktop-file-utils libxml2-utils shared-mime-info dpkg-dev file groff-base gzip
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm installs the browser tests' driver; a Node.js not from Debian brings
# its own npm, which Debian's package would conflict with.
command -v npm > /dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
