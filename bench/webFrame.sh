#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A Play frame of the reference grid (figures/turned-grid-100.tumbla, all of
# it in view) in WebAssembly under Node beside the native runner on one
# thread, with the four-wide kernels and without. Each figure is the least,
# over ROUNDS rounds taken in turn, of (time of 20 + FRAMES frames - time of
# 20 frames) / FRAMES, so reading the figure and starting the program do not
# count.
#   bench/webFrame.sh [NATIVE_BUILD] [WEB_BUILD] [FRAMES] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=${1:-$root/build}/tumbla-run
web=${2:-$root/build-web}/tumbla-run
frames=${3:-60}
rounds=${4:-3}
figure=(--open "$root/figures/turned-grid-100.tumbla" --view 1500 -1998500 0.1 --play)

seconds() {  # COMMAND...: wall seconds of the whole run
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    awk "BEGIN { print $end - $start }"
}

perFrame() {  # RUNNER [ENVIRONMENT...]: milliseconds a frame
    local runner=$1
    shift
    local short long
    short=$(seconds env "$@" "$runner" "${figure[@]}" --frames 20)
    long=$(seconds env "$@" "$runner" "${figure[@]}" --frames $((20 + frames)))
    awk "BEGIN { print ($long - $short) * 1000 / $frames }"
}

declare -A best
kinds=("native, four-wide" "native, scalar" "WebAssembly, Node")
for _ in $(seq "$rounds"); do
    for kind in "${kinds[@]}"; do
        case $kind in
            "native, four-wide") ms=$(perFrame "$native" TUMBLA_THREADS=1) ;;
            "native, scalar") ms=$(perFrame "$native" TUMBLA_THREADS=1 TUMBLA_SCALAR_PHYSICS=1) ;;
            *) ms=$(perFrame "$web") ;;
        esac
        if [ -z "${best[$kind]:-}" ] || awk "BEGIN { exit !($ms < ${best[$kind]}) }"; then best[$kind]=$ms; fi
    done
done
for kind in "${kinds[@]}"; do printf '%-20s %8.1f ms a frame\n' "$kind" "${best[$kind]}"; done
