#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed editor opens a figure named on its command line, as a file
# manager starts it: installed into a scratch prefix and started in another
# folder with a relative path, it finds its assets in the prefix, shows the
# figure after the splash under the name as given, and saves it back to that
# path in the folder it was started in. A file that does not read leaves the
# empty figure, a message on the status line, and an editor that runs on.
source "$(dirname "$0")/windowTest.bash"
underXvfb "$@"

root=$(cd "$(dirname "$0")/../.." && pwd)
cmake --install "$BUILD" --prefix "$WORK/prefix" > /dev/null || fail "cmake --install failed"
mkdir -p "$WORK/here/figs"
cp "$root/tests/fixtures/twoBalls.tumbla" "$WORK/here/figs/two balls.tumbla"
cd "$WORK/here"

# statusMessagePixels: how many pixels of the last screenshot in the status
# message's line are in its colour, a light orange.
statusMessagePixels() {
    od -An -v -tu1 -w3 "$WORK/shot.rgb" | awk -v w="$windowWidth" '
        { i = NR - 1; x = i % w; y = int(i / w) }
        x >= 20 && x < 700 && y >= 55 && y < 75 && $1 > 200 && $2 > 170 && $2 < 240 && $3 < 170 { n++ }
        END { print n + 0 }'
}

leaveSplash() {
    waitForWindow
    xdotool windowfocus --sync "$wid"
    xdotool key space
    shotUntil 5 140 300 "120 120 120"
}

# The two balls at world (100, 200) and (150, 200), radius 20, joined by a
# link: window pixels (490, 200) and (540, 200) in the start-up view.
startEditor "$WORK/prefix/bin/tumbla" "figs/two balls.tumbla"
leaveSplash
ballAt 5 490 200 "the first ball"
ballAt 5 545 205 "the second ball"  # off the anchored ball's dark cross
ballAt 5 515 200 "the link"
expectPixel 300 300 "0 0 0" "away from the figure"
captionIs "Tumbla Editor 55 - figs/two balls.tumbla"
[ "$(statusMessagePixels)" -eq 0 ] || fail "a message on the status line after a good file"

# Save writes to the relative path in the folder the editor was started in
# (a whole file at once: the editor renames it into place).
saved="figs/two balls.tumbla"
rm "$saved"
clickButton 595
for _ in $(seq 50); do
    [ -f "$saved" ] && break
    sleep 0.1
done
[ -f "$saved" ] || fail "Save did not write the figure back to its path: $(ls -R "$WORK/here")"
[ "$(tr -d '\r' < "$saved" | grep -c '^New Ball $')" -eq 2 ] && grep -q '^New Link' "$saved" ||
    fail "the saved file does not hold the figure"
escapeAndWait

startEditor "$WORK/prefix/bin/tumbla" "figs/missing.tumbla"
leaveSplash
expectStartupGrid
captionIs "Tumbla Editor 55 - "
[ "$(statusMessagePixels)" -gt 30 ] || fail "no message on the status line for a file that does not read"
escapeAndWait
echo "open: ok"
