#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the manual page from its template and the controls table of the
# README, so the page lists exactly the keys and mouse actions the README
# does: tools/makeManual.sh TEMPLATE README VERSION OUT
set -euo pipefail
template=$1 readme=$2 version=$3 out=$4
# The table's rows, one roff table row each; a cell that starts with a dot
# or a quote would be read as a request, so it starts with \&.
controls=$(awk -F'|' '
    /^## Controls/ { inside = 1; next }
    inside && /^## / { exit }
    inside && /^\| / && !/^\| Where/ && !/^\|---/ {
        row = ""
        for (i = 2; i <= 4; i++) {
            cell = $i
            gsub(/^ +| +$/, "", cell)
            gsub(/\\/, "\\e", cell)
            gsub(/`/, "", cell)
            if (cell ~ /^[.'\'']/) cell = "\\&" cell
            row = row (i > 2 ? "|" : "") (i == 4 ? "T{\n" cell "\nT}" : cell)
        }
        print row
    }' "$readme")
[ -n "$controls" ] || { echo "makeManual.sh: no controls table in $readme" >&2; exit 1; }
awk -v version="$version" -v controls="$controls" '
    { gsub(/@VERSION@/, version) }
    /^@CONTROLS@$/ { print controls; next }
    { print }' "$template" | gzip -9n > "$out"
