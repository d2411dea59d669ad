#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The runner compiled to WebAssembly gives the native runner's bytes: every
# sample after 300 frames in Play mode and in Draw mode, and a run driven by
# a script of input. Usage: runner.sh NATIVE_BUILD WEB_BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$1/tumbla-run
web=$2/tumbla-run
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

same() {  # NAME ARGUMENTS...: both runners, the same arguments, the same saved bytes
    local name=$1
    shift
    "$native" "$@" --save "$work/$name.native" > "$work/out.native" 2>&1 || { echo "FAIL: native $name"; failed=1; return; }
    "$web" "$@" --save "$work/$name.web" > "$work/out.web" 2>&1 || { echo "FAIL: WebAssembly $name"; cat "$work/out.web"; failed=1; return; }
    if cmp -s "$work/$name.native" "$work/$name.web"; then
        echo "same: $name"
    else
        echo "FAIL: $name differs: $(cmp "$work/$name.native" "$work/$name.web" | head -1)"
        failed=1
    fi
}

for figure in "$root"/figures/*.tumbla; do
    name=$(basename "$figure" .tumbla)
    same "$name-play" --open "$figure" --play --frames 300
    same "$name-draw" --open "$figure" --frames 300
done
# A person's input: steering, a jump, a throw, Draw mode and back, the wheel.
for name in jelly-square rope-bridge; do
    same "$name-session" --open "$root/figures/$name.tumbla" --play --script "$root/tests/web/session.script" --frames 300
done
[ "$failed" -eq 0 ] || { echo "FAIL: the WebAssembly runner's bytes differ"; exit 1; }
echo "PASS: the WebAssembly runner gives the native runner's bytes"
