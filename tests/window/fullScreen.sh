#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# F11 under a real window manager: full screen takes the whole screen, and
# F11 again gives the window back the size and place it had before, a
# maximised window maximised again (which un-maximises to the size it had
# before that). The window manager is openbox, which scripts/setup.sh
# installs; wmctrl asks it to maximise, as its title bar's button would.
source "$(dirname "$0")/windowTest.bash"
underXvfb "$@"

for tool in openbox wmctrl xprop; do
    command -v "$tool" > /dev/null || fail "$tool is missing: run scripts/setup.sh"
done

# The window manager runs for the whole test; cleanUp ends the editor, and
# this ends the window manager.
openbox --sm-disable > "$WORK/openbox.log" 2>&1 &
wmPid=$!
trap 'kill "$wmPid" 2> /dev/null || true; cleanUp' EXIT
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break
    kill -0 "$wmPid" 2> /dev/null || fail "openbox ended at once: $(cat "$WORK/openbox.log")"
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || fail "openbox never took the screen"

startPastSplash

# place: the window's place on the screen and its size, as X has them.
place() {
    xwininfo -id "$wid" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

# placeBecomes "X Y W H" WHAT: waits up to 5 s for the window to take it.
placeBecomes() {
    for _ in $(seq 50); do
        [ "$(place)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "$2: the window is at $(place) (x y width height), not at $1"
}

maximised() { xprop -id "$wid" _NET_WM_STATE | grep -q "_NET_WM_STATE_MAXIMIZED_HORZ"; }

# A plain window of its own size and place, away from where it opened.
xdotool windowsize "$wid" 900 720
xdotool windowmove "$wid" 150 90
sleep 0.5
before=$(place)
read -r _ _ width height <<< "$before"
[ "$width $height" = "900 720" ] || fail "the window did not take 900 x 720: $before"

for round in 1 2; do
    xdotool key F11
    placeBecomes "0 0 1280 1024" "full screen, round $round"
    # The editor lays itself out for the screen: the toolbar at its right edge.
    windowWidth=1280
    shotUntil 5 1180 465 "222 222 222"
    xdotool key F11
    placeBecomes "$before" "back from full screen, round $round"
done
windowWidth=900
shotUntil 5 800 465 "222 222 222"

# Maximised, then full screen and back: maximised again.
wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
for _ in $(seq 50); do maximised && break; sleep 0.1; done
maximised || fail "the window manager did not maximise the window"
sleep 0.5
maximisedPlace=$(place)
xdotool key F11
placeBecomes "0 0 1280 1024" "full screen from maximised"
xdotool key F11
placeBecomes "$maximisedPlace" "back from full screen to maximised"
# The window manager sets the state apart from the size, and may set it after.
for _ in $(seq 50); do maximised && break; sleep 0.1; done
maximised || fail "the window is no longer maximised after full screen"
# And un-maximised it has the size and place it had before all of it.
wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
placeBecomes "$before" "un-maximised after full screen"

quitWithEscape
echo "fullScreen: ok"
