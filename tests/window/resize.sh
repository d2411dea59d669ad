#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A resized window on a real display: the drawing area grows, the toolbar
# stays at the right edge, and a click places a ball where it points. Full
# screen is the window manager's to give, and Xvfb runs none: F11 leaves the
# window as it is, and the editor keeps its layout for the window's size.
source "$(dirname "$0")/windowTest.bash"
underXvfb "$@"

startPastSplash

# F11 and back. Each time the help overlay (F1) follows, so that once it is
# drawn the frame of F11 has been drawn too: the panel spans the 1024 x 700
# window, 20 pixels in from each side, its border's right column at x 1004;
# and once it is gone the toolbar is at the right edge of the window (y 465
# lies between its value rows and its file rows).
for _ in 1 2; do
    xdotool key F11 F1
    shotUntil 5 22 350 "24 32 56"
    xwininfo -id "$wid" | grep -q "geometry 1024x700" || fail "F11 with no window manager resized the window"
    expectPixel 1004 350 "120 150 220" "the help panel's right border after F11"
    xdotool key F1
    shotUntil 5 924 465 "222 222 222"
    expectPixel 779 465 "0 0 0" "the drawing area's right end after F11"
done

# windowSizeIs W H: waits up to 5 s for the window to take that size, and
# for the editor to draw its toolbar at the new right edge (y 465 lies
# between the toolbar's value rows and its file rows at any height).
windowSizeIs() {
    for _ in $(seq 50); do
        if xwininfo -id "$wid" | grep -q "geometry $1x$2"; then
            windowWidth=$1
            shotUntil 5 $(($1 - 100)) 465 "222 222 222"
            return 0
        fi
        sleep 0.1
    done
    fail "the window is not $1 x $2: $(xwininfo -id "$wid" | grep geometry)"
}

# Wholly on the 1280 x 1024 screen, or the screenshots miss a part of it.
xdotool windowmove "$wid" 0 0
xdotool windowsize "$wid" 1200 900
windowSizeIs 1200 900
# The drawing area reaches x 955 now; the toolbar fills 956 to 1199.
expectPixel 900 300 "0 0 0" "the drawing area where the toolbar was"
expectPixel 950 465 "0 0 0" "the drawing area's right end"
expectPixel 960 465 "222 222 222" "the toolbar at the new right edge"

# A ball at (900, 800), a point only the grown window has (the first ball,
# the main ball, goes elsewhere): selected, it is drawn yellow. The
# toolbar's "Anchor Ball", at its new place, anchors it, and its centre
# carries the anchored ball's cross.
xdotool mousemove --window "$wid" 100 100 click 1
expectPixel 910 800 "0 0 0" "empty drawing area"
xdotool mousemove --window "$wid" 900 800 click 1
xdotool mousemove --window "$wid" 1100 360
shotUntil 5 910 800 "255 255 0"
expectPixel 930 800 "0 0 0" "outside the ball"
expectPixel 900 800 "255 255 0" "the centre of a free ball"
xdotool mousemove --window "$wid" 1078 233 click 1
xdotool mousemove --window "$wid" 1100 360
shotUntil 5 900 800 "0 0 0"
expectPixel 910 800 "255 255 0" "the anchored ball beside its cross"

quitWithEscape
echo "resize: ok"
