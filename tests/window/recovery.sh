#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Unsaved work on a real window: a ball drawn and left with Escape is on
# screen again at the next start, marked unsaved in the caption; a figure in
# Play killed with kill -9 after the autosave period comes back; "Save As"
# onto an existing file asks before replacing it.
source "$(dirname "$0")/windowTest.bash"
underXvfb "$@"
command -v zenity > /dev/null || fail "zenity is missing: run scripts/setup.sh"

# Each editor keeps its work in a recovery file of its own.
recoveryFiles() { find "$XDG_STATE_HOME/tumbla" -maxdepth 1 -name 'recovery-[0-9]*.tumbla' 2> /dev/null; }
oneRecoveryFile() {
    recovery=$(recoveryFiles)
    [ -n "$recovery" ] && [ "$(echo "$recovery" | wc -l)" = 1 ] || fail "$1: recovery files: '${recovery}'"
}

startAndLeaveSplash() {
    startEditor "$BUILD/tumbla"
    waitForWindow
    xdotool windowfocus --sync "$wid"
    xdotool key space
}

# (500, 400) lies between the grid lines: black while no ball covers it.
ballShown() {
    for _ in $(seq 50); do
        shot
        [ "$(pixel 500 400)" != "0 0 0" ] && return 0
        sleep 0.1
    done
    fail "$1: no ball at (500, 400) within 5 s"
}

# Draw, Escape, start again: the ball is back, unsaved.
startAndLeaveSplash
shotUntil 5 140 300 "120 120 120"
expectPixel 500 400 "0 0 0" "empty drawing area"
xdotool mousemove --window "$wid" 500 400 click 1
xdotool mousemove --window "$wid" 900 315
ballShown "after the click"
captionIs "*Tumbla Editor 55 - "
escapeAndWait
oneRecoveryFile "after Escape with unsaved work"

startAndLeaveSplash
ballShown "after the start that restored the work"
captionIs "*Tumbla Editor 55 - "
escapeAndWait

# Draw, Play, kill -9 after the autosave period: the figure is back.
rm -f $(recoveryFiles)
TUMBLA_AUTOSAVE_SECONDS=1 startAndLeaveSplash
shotUntil 5 140 300 "120 120 120"
for x in 300 400 500; do
    xdotool mousemove --window "$wid" "$x" 400 click 1
    sleep 0.2
done
xdotool mousemove --window "$wid" 900 315
xdotool key p
sleep 2.5
kill -9 "$editorPid"
wait "$editorPid" 2> /dev/null || true
editorPid=""
oneRecoveryFile "after the autosave period"
# Written in Play, from the running figure (the free balls may have fallen
# out of the world by then; the main ball stays).
tr -d '\r' < "$recovery" | grep -qx "mode play" || fail "the recovery file was not written during Play"
tr -d '\r' < "$recovery" | grep -qx "New Ball " || fail "the recovery file holds no ball"

startAndLeaveSplash
captionIs "*Tumbla Editor 55 - "
# Control + Z goes back to the empty start, which is nothing unsaved.
xdotool keydown ctrl
sleep 0.1
xdotool key z
sleep 0.1
xdotool keyup ctrl
captionIs "Tumbla Editor 55 - "
escapeAndWait
[ -z "$(recoveryFiles)" ] || fail "quitting with nothing unsaved left the recovery file"
[ -z "$(find "$XDG_STATE_HOME/tumbla" -name '*.lock')" ] || fail "lock files were left behind"

# "Save As" onto an existing file: the dialog asks, and only a yes replaces it.
mkdir -p "$WORK/figs"
existing="$WORK/figs/existing.tumbla"
echo "precious" > "$existing"
startAndLeaveSplash
shotUntil 5 140 300 "120 120 120"
xdotool mousemove --window "$wid" 500 400 click 1
xdotool mousemove --window "$wid" 900 315
ballShown "before Save As"
clickButton 625
waitForDialog "Save as:"
xdotool windowfocus --sync "$dlg"
sleep 0.2
xdotool key ctrl+a
xdotool type --delay 5 "$existing"
xdotool key Return
sleep 1.5
mappedWindow 'index($0, t)' '"Save as:": ' > /dev/null || fail "Save As replaced an existing file without asking"
[ "$(cat "$existing")" = "precious" ] || fail "the existing file changed before the answer"
xdotool key Return  # yes, replace it
waitForDialogToClose "Save as:"
captionIs "Tumbla Editor 55 - $existing"
grep -q '^New Ball' "$existing" || fail "the confirmed Save As did not write the figure"
escapeAndWait
echo "recovery: ok"
