#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the WebAssembly programs with Debian's emscripten into DIR
# (build-web by default): build-web/tumbla-run, the headless runner under
# Node, and build-web/tumbla.html, the editor as a page (scripts/web.sh
# serves it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-web}
font=/usr/share/fonts/truetype/ttf-bitstream-vera/VeraMono.ttf
mkdir -p "$root/$dir"
# The page's images and font are made natively, by our own tool with the
# desktop's decoders: no image decoder or font program runs in the page.
tools="$root/$dir/native-tools"
cmake -S "$root" -B "$tools" -DCMAKE_BUILD_TYPE=Release -DTUMBLA_WITH_BENCH=OFF > "$root/$dir.tools.cmake.log" 2>&1 ||
  { cat "$root/$dir.tools.cmake.log"; exit 1; }
cmake --build "$tools" -j"$(nproc)" --target tumbla-web-assets
assets="$root/$dir/assets"
rm -rf "$assets"
mkdir -p "$assets"
"$tools/tumbla-web-assets" "$assets" "$font" "$root"/images/*.png
# Debian's emcc finds its JavaScript modules there.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$root" -B "$root/$dir" -DCMAKE_BUILD_TYPE=Release -DTUMBLA_WEB_ASSETS="$assets" \
  > "$root/$dir.cmake.log" 2>&1 || { cat "$root/$dir.cmake.log"; exit 1; }
cmake --build "$root/$dir" -j"$(nproc)" --target tumbla-run tumbla_web_tests tumbla
