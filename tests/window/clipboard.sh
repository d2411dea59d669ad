#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copy and paste between two editor windows through the real clipboard: two
# balls and a link drawn in the first window, picked with a Shift rectangle
# and copied with Control + C, are pasted with Control + V in a second
# window, with the top-left ball under the pointer and both balls picked;
# the second window's recovery file, written as it quits, holds them.
source "$(dirname "$0")/windowTest.bash"
underXvfb "$@"

# pickedAt SECONDS X Y WHAT: waits for a ball drawn in the colour of a
# group of picked items (green, apart from the yellow of a lone selection
# and of the ball under the pointer).
pickedAt() { pixelUntil "$1" "$2" "$3" 'r <= 120 && g >= 200 && b >= 100 && b <= 160' "$4"; }

# dragIn X0 Y0 X1 Y1: a left drag in the window, a frame or more at each
# point, through the middle.
dragIn() {
    xdotool mousemove --window "$wid" "$1" "$2" mousedown 1
    sleep 0.3
    xdotool mousemove --window "$wid" $((($1 + $3) / 2)) $((($2 + $4) / 2))
    sleep 0.1
    xdotool mousemove --window "$wid" "$3" "$4"
    sleep 0.3
    xdotool mouseup 1
}

# controlKey KEY: Control held round a key, as a person presses it.
controlKey() {
    xdotool keydown ctrl
    sleep 0.1
    xdotool key "$1"
    sleep 0.1
    xdotool keyup ctrl
}

# The first window: a link dragged from (300, 400) to (450, 400).
startEditor "$BUILD/tumbla"
waitForWindow
first=$wid
firstPid=$editorPid
xdotool windowfocus --sync "$wid"
xdotool key space
shotUntil 5 140 300 "120 120 120"
dragIn 300 400 450 400
sleep 0.3

# Both picked with a Shift rectangle (the ball placed last is picked
# already; the first one turns to the pick colour), then copied.
xdotool keydown shift
dragIn 250 330 520 470
xdotool keyup shift
pickedAt 5 300 400 "the rectangle"
controlKey c

# The second window, keeping its unsaved work apart from the first's.
second=""
XDG_STATE_HOME="$WORK/second" "$BUILD/tumbla" 2> "$WORK/stderr2" &
secondPid=$!
trap 'kill "$firstPid" "$secondPid" 2> /dev/null || true; cleanUp' EXIT
for _ in $(seq 300); do
    for id in $(xwininfo -root -tree | awk '/"\*?Tumbla Editor[^"]*": .* 1024x700\+/ { print $1 }'); do
        [ "$((id))" = "$((first))" ] && continue
        xwininfo -id "$id" 2> /dev/null | grep -q "IsViewable" && second=$id
    done
    [ -n "$second" ] && break
    kill -0 "$secondPid" 2> /dev/null || fail "the second editor ended: $(cat "$WORK/stderr2")"
    sleep 0.1
done
[ -n "$second" ] || fail "no second editor window within 30 s"
wid=$second
editorPid=$secondPid
xdotool windowfocus --sync "$wid"
sleep 0.2
xdotool key space
captionIs "Tumbla Editor 55 - "  # past the splash: the frames run
shotUntil 5 140 300 "120 120 120"
expectPixel 200 550 "0 0 0" "the second window's drawing area before the paste"

# Pasted at the pointer: the part's left edge and top at (200, 550).
xdotool windowfocus --sync "$wid"
xdotool mousemove --window "$wid" 200 550
sleep 0.2
controlKey v
pickedAt 5 200 550 "the pasted first ball"
pickedAt 5 355 555 "the pasted second ball"  # off the anchored ball's dark cross
shot
[ "$(pixel 275 550)" != "0 0 0" ] || fail "no link between the pasted balls"

xdotool keydown Escape
waitForExit 5
xdotool keyup Escape 2> /dev/null || true
[ "$status" -eq 0 ] || fail "Escape ended the second editor with status $status"
recovery=$(find "$WORK/second/tumbla" -maxdepth 1 -name 'recovery-[0-9]*.tumbla')
[ -n "$recovery" ] && [ -f "$recovery" ] || fail "the second editor kept no unsaved work"
[ "$(grep -c '^New Ball ' "$recovery")" = 2 ] || fail "the second editor's figure is not the two pasted balls"
[ "$(grep -c '^New Link ' "$recovery")" = 1 ] || fail "the pasted link is missing"

editorPid=$firstPid
wid=$first
xdotool windowfocus --sync "$wid"
xdotool keydown Escape
waitForExit 5
xdotool keyup Escape 2> /dev/null || true
echo "clipboard: ok"
