#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The physics' own tests compiled to WebAssembly, under Node: the exactness
# tests, the committed determinism hash, the jelly grids' bits and the number
# text hold there as on the desktop. Two halves side by side, one a core (the
# program sees none of Node's environment, so the halves are named filters).
# Usage: physics.sh WEB_BUILD
set -euo pipefail
build=$(cd "${1:?usage: $0 WEB_BUILD}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
# The jelly grids' 600 Draw frames of the reference grid are the desktop's
# test alone: the bits they rest on are the determinism hash's and the
# exactness tests', which run here.
halves=("jellyGrids.underTheLimitFallInPlayModeAsTheyAlwaysHave" "-jellyGrids.*")
for shard in 0 1; do
    node --no-experimental-fetch "$build/tumbla_web_tests.js" --gtest_brief=1 --gtest_filter="${halves[$shard]}" \
        > "$work/shard$shard" 2>&1 &
    pids+=($!)
done
failed=0
for shard in 0 1; do
    wait "${pids[$shard]}" || failed=1
    cat "$work/shard$shard"
done
[ "$failed" -eq 0 ] || { echo "FAIL: the physics' tests in WebAssembly"; exit 1; }
echo "PASS: the physics' tests in WebAssembly"
