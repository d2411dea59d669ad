#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# F1 on a real window: the list of every key and mouse action covers the
# drawing area and the toolbar, and goes again on the next F1.
source "$(dirname "$0")/windowTest.bash"
underXvfb "$@"

startPastSplash

# (25, 300) lies in the panel's margin, left of any text; (1000, 300) over the
# toolbar, right of the widest row.
expectPixel 25 300 "0 0 0" "the drawing area before F1"
xdotool key F1
shotUntil 5 25 300 "24 32 56"
expectPixel 1000 300 "24 32 56" "the panel over the toolbar"
[ "$(litPixels 40 150 400 300)" -gt 500 ] || fail "no text on the panel"

xdotool key F1
shotUntil 5 25 300 "0 0 0"
expectPixel 1000 300 "222 222 222" "the toolbar after the second F1"

quitWithEscape
echo "help: ok"
