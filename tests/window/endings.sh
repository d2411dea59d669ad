#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every end of the real editor but a kill -9 keeps the unsaved work: a
# hangup (its terminal closed), its window destroyed under it, and its
# display's X server gone. Each time three balls are placed and then the
# recovery file holds them.
source "$(dirname "$0")/windowTest.bash"
underXvfb "$@"

# keptWork: the recovery file of the state folder, however the running
# editor named it (those set aside or kept as damaged are left out); fails
# unless there is exactly one.
keptWork() {
    local files
    files=$(find "$XDG_STATE_HOME/tumbla" -maxdepth 1 -name 'recovery*.tumbla' \
        ! -name '*-set-aside-*' ! -name '*-damaged-*' 2> /dev/null)
    [ "$(printf '%s' "$files" | grep -c .)" -eq 1 ] || fail "$1: not one recovery file but: ${files:-none}"
    printf '%s\n' "$files"
}

# placeThreeBalls: clicks at three points between the grid lines and waits
# for each ball.
placeThreeBalls() {
    local x
    for x in 300 400 500; do
        xdotool mousemove --window "$wid" "$x" 400 click 1
        xdotool mousemove --window "$wid" 900 315
        ballAt 5 "$x" 400 "the ball placed at ($x, 400)"
    done
}

expectThreeBallsKept() {
    local file
    file=$(keptWork "$1")
    [ "$(tr -d '\r' < "$file" | grep -cx 'New Ball ')" -eq 3 ] || fail "$1: the recovery file does not hold the three balls"
    rm -f "$file"
}

# A hangup: a quit, status 0.
startPastSplash
placeThreeBalls
kill -HUP "$editorPid"
waitForExit 10
[ "$status" -eq 0 ] || fail "a hangup ended the editor with status $status"
expectThreeBallsKept "after a hangup"

# The window destroyed (not asked to close): the display refuses the next
# drawing, and the editor ends with a message and a failure status.
startPastSplash
placeThreeBalls
xdotool windowclose "$wid"
waitForExit 10
[ "$status" -ne 0 ] || fail "a destroyed window ended the editor with status 0"
grep -q "the window is gone" "$WORK/stderr" || fail "no word of the destroyed window: $(cat "$WORK/stderr")"
expectThreeBallsKept "after the window was destroyed"

# The X server gone: a display of its own, which this test stops.
Xvfb -displayfd 3 -screen 0 1280x1024x24 3> "$WORK/display" 2> /dev/null &
serverPid=$!
trap 'kill "$serverPid" 2> /dev/null || true; cleanUp' EXIT
for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
done
[ -s "$WORK/display" ] || fail "no second X server within 10 s"
ownDisplay=$DISPLAY
export DISPLAY=":$(cat "$WORK/display")"
startPastSplash
placeThreeBalls
kill "$serverPid"
waitForExit 10
[ "$status" -ne 0 ] || fail "a lost display ended the editor with status 0"
grep -q "the connection to the display was lost" "$WORK/stderr" || fail "no word of the lost display: $(cat "$WORK/stderr")"
export DISPLAY=$ownDisplay
expectThreeBallsKept "after the X server ended"
echo "endings: ok"
