#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A large figure put on the clipboard by another program, which hands a text
# of this size over in pieces, pastes whole with Control + V: the recovery
# file written as the editor quits holds every ball of it.
source "$(dirname "$0")/windowTest.bash"
underXvfb "$@"
command -v xclip > /dev/null || fail "xclip is missing: run scripts/setup.sh"

figure="$(dirname "$0")/../../figures/turned-grid-100.tumbla"  # 8 MB, 10,000 balls
balls=$(grep -c '^New Ball ' "$figure")

startPastSplash

# -quiet keeps xclip in the foreground, serving the clipboard until killed.
xclip -quiet -selection clipboard -i "$figure" > /dev/null 2>&1 &
xclipPid=$!
trap 'kill "$xclipPid" 2> /dev/null || true; cleanUp' EXIT
for _ in $(seq 50); do
    xclip -selection clipboard -o -t TARGETS > /dev/null 2>&1 && break
    sleep 0.1
done
xclip -selection clipboard -o -t TARGETS > /dev/null 2>&1 || fail "xclip holds no clipboard within 5 s"

# The grid is 4,000 units tall: zoomed out about the bottom of the window
# and pasted at its top, the whole of it stays above the world's floor.
xdotool windowfocus --sync "$wid"
xdotool mousemove --window "$wid" 200 690
sleep 0.2
xdotool click --repeat 10 --delay 50 5
sleep 0.3
xdotool mousemove --window "$wid" 200 10
sleep 0.2
xdotool keydown ctrl
sleep 0.1
xdotool key v
sleep 0.1
xdotool keyup ctrl
captionIs "*Tumbla Editor 55 - "  # the paste is an unsaved change

escapeAndWait
recovery=$(find "$WORK/state/tumbla" -maxdepth 1 -name 'recovery-[0-9]*.tumbla')
[ -n "$recovery" ] && [ -f "$recovery" ] || fail "the editor kept no unsaved work: nothing was pasted"
got=$(grep -c "^New Ball " "$recovery")
[ "$got" = "$balls" ] || fail "the pasted figure holds $got balls, not its $balls"
echo "largeClipboard: ok"
