# SPDX-License-Identifier: MIT
# Shared by the install tests (sourced, not run): what an installed tree
# holds and what it must do. A tree is a prefix (PREFIX/bin/tumbla, ...),
# made by cmake --install or taken out of the Debian package.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A scratch folder, removed at the end.
WORK=$(mktemp -d /tmp/tumbla-install-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# Every file an installation holds, relative to its prefix, sorted.
expectedFiles() {
    {
        echo bin/tumbla
        echo bin/tumbla-run
        echo share/applications/tumbla.desktop
        echo share/doc/tumbla/copyright
        echo share/doc/tumbla/README.md
        echo share/man/man1/tumbla.1.gz
        echo share/mime/packages/tumbla.xml
        for f in cerchio200.png plat.png 205275.png VeraMono.ttf; do echo "share/tumbla/$f"; done
        for size in 16 24 32 48 64 128 256; do
            echo "share/icons/hicolor/${size}x$size/apps/tumbla.png"
            echo "share/icons/hicolor/${size}x$size/mimetypes/application-x-tumbla-figure.png"
        done
    } | LC_ALL=C sort
}

# checkTree PREFIX: the tree holds exactly the expected files; its desktop
# entry and type validate and agree with each other and with the tree.
checkTree() {
    local prefix=$1 got
    got=$(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort)
    [ "$got" = "$(expectedFiles)" ] || fail "the files in $prefix differ from the expected ones:
$(diff <(expectedFiles) <(echo "$got") || true)"

    local entry="$prefix/share/applications/tumbla.desktop" mime="$prefix/share/mime/packages/tumbla.xml" out
    out=$(desktop-file-validate "$entry" 2>&1) || fail "the desktop entry does not validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate has remarks: $out"
    xmllint --noout "$mime" || fail "the type's file is not well-formed XML"

    # The entry starts the installed editor with the chosen file and offers
    # it for the type the package defines, under the installed icon.
    grep -qx 'Exec=tumbla %f' "$entry" || fail "the entry does not start tumbla with a file"
    grep -qx 'MimeType=application/x-tumbla-figure;' "$entry" || fail "the entry does not open figure files"
    grep -qx 'Icon=tumbla' "$entry" || fail "the entry's icon is not the installed one"

    # The desktop's own tool builds a database from the type: figure files
    # by their extension, text underneath, with their icon; and no type the
    # system already knows claims the extension.
    mkdir -p "$WORK/mime/packages"
    cp "$mime" "$WORK/mime/packages/"
    out=$(XDG_DATA_DIRS="$WORK" update-mime-database "$WORK/mime" 2>&1) || fail "update-mime-database refused the type: $out"
    [ -z "$out" ] || fail "update-mime-database has remarks: $out"
    grep -qx '50:application/x-tumbla-figure:\*\.tumbla' "$WORK/mime/globs2" || fail "no glob for *.tumbla"
    grep -qx 'application/x-tumbla-figure text/plain' "$WORK/mime/subclasses" || fail "figure files are not text"
    grep -qx 'application/x-tumbla-figure:application-x-tumbla-figure' "$WORK/mime/icons" || fail "no icon for the type"
    rm -rf "$WORK/mime"

    # The manual page reads without a warning and lists every control the
    # README's table does.
    local page="$prefix/share/man/man1/tumbla.1.gz" input
    out=$(zcat "$page" | groff -man -t -Tutf8 -ww -z 2>&1) || fail "groff could not read the manual page"
    [ -z "$out" ] || fail "the manual page has warnings: $out"
    while IFS= read -r input; do
        zcat "$page" | grep -qF -- "$input" || fail "the manual page lacks the control '$input'"
    done < <(awk -F'|' '/^## Controls/ { on = 1; next } on && /^## / { exit }
                        on && /^\| / && !/^\| Where/ { gsub(/^ +| +$/, "", $3); print $3 }' "$root/README.md")
    if grep -i ':\*\.tumbla$' /usr/share/mime/globs; then fail "another type already claims *.tumbla"; fi
}

# checkPrograms PREFIX: both programs answer --help and --version without a
# display, and the runner, started in a folder of its own, opens a sample by
# a relative path and saves it by one, to the same bytes.
checkPrograms() {
    local prefix=$1 program
    for program in tumbla tumbla-run; do
        env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" --version > "$WORK/out" ||
            fail "$program --version failed"
        grep -qx "$program (Tumbla Editor) [0-9][0-9.]*" "$WORK/out" || fail "$program --version: $(cat "$WORK/out")"
        env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" --help > "$WORK/out" || fail "$program --help failed"
        grep -q "^Usage: $program " "$WORK/out" || fail "$program --help: $(cat "$WORK/out")"
    done
    mkdir -p "$WORK/here/figures" "$WORK/here/saved"
    cp "$root/figures/rope-bridge.tumbla" "$WORK/here/figures/"
    (cd "$WORK/here" && "$prefix/bin/tumbla-run" --open figures/rope-bridge.tumbla --frames 0 --save saved/copy.tumbla) ||
        fail "the runner could not open and save the sample by relative paths"
    cmp "$root/figures/rope-bridge.tumbla" "$WORK/here/saved/copy.tumbla" || fail "the saved sample differs"
    rm -rf "$WORK/here"
}
