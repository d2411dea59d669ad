#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the WebAssembly programs with Debian's emscripten into DIR
# (build-web by default): build-web/tumbla-run, the headless runner under Node.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-web}
# Debian's emcc finds its JavaScript modules there.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$root" -B "$root/$dir" -DCMAKE_BUILD_TYPE=Release > "$root/$dir.cmake.log" 2>&1 ||
  { cat "$root/$dir.cmake.log"; exit 1; }
cmake --build "$root/$dir" -j"$(nproc)" --target tumbla-run tumbla_web_tests
