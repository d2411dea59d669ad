#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake --install into a scratch prefix: the programs, assets, desktop entry,
# figure type and icons land where they belong, validate, and work from
# there; the icons and images are what the project's image tool makes.
#   tests/install/install.sh BUILD_DIR
source "$(dirname "$0")/installed.bash"
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)

cmake --install "$build" --prefix "$WORK/prefix" > "$WORK/install.log" || { cat "$WORK/install.log"; fail "cmake --install failed"; }
checkTree "$WORK/prefix"
checkPrograms "$WORK/prefix"

python3 "$root/tools/makeImages.py" "$WORK/images" "$WORK/icons"
for f in "$root"/images/*.png "$root"/desktop/icons/*.png; do
    made="$WORK/images/$(basename "$f")"
    case "$f" in */desktop/icons/*) made="$WORK/icons/$(basename "$f")" ;; esac
    cmp -s "$f" "$made" || fail "$f is not what tools/makeImages.py makes"
done
echo "install: ok"
