#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes README's pictures from the real editor on a private X display:
#   docs/draw-mode.png   a sample in Draw mode, a ball selected
#   docs/play-mode.png   another one two seconds into Play mode
#   docs/falling.gif     a sample falling and rolling
#
#   scripts/pictures.sh [BUILD_DIR]     (default: build, built first)
#
# Each sample is opened as a user would from the project's folder,
# `tumbla figures/NAME.tumbla`, so the status line shows that path and no
# folder of the machine. xdotool drives the editor: Space past the splash, a
# click to select, P to play. Every wait is bounded; the whole run ends
# within two minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${TUMBLA_WINDOW_TEST_INSIDE:-}" ]; then
    if [ -z "${1:-}" ]; then
        "$root/scripts/build.sh" build
        set -- "$root/build"
    fi
fi
source "$root/tests/window/windowTest.bash"
underXvfb "$@"

docs="$root/docs"
mkdir -p "$docs"

# The window's place on the screen, for cropping screenshots of the root.
windowOrigin() {
    local x y
    x=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ { print $4 }')
    y=$(xwininfo -id "$wid" | awk '/Absolute upper-left Y/ { print $4 }')
    echo "+$x+$y"
}

# picture FILE [SIZE]: the whole window, or its top-left SIZE, from the screen.
picture() {
    import -window root -crop "${2:-1024x700}$(windowOrigin)" +repage "$1"
}

# showSample NAME: the editor started in the project's folder with the
# sample's relative path, past its splash. Each start has a fresh state
# folder, so no unsaved work of an earlier picture is set aside on screen.
showSample() {
    rm -rf "$XDG_STATE_HOME"
    startEditor "$BUILD/tumbla" "figures/$1"
    waitForWindow
    xdotool windowfocus --sync "$wid"
    xdotool key space
    captionIs "Tumbla Editor 55 - figures/$1"
    xdotool mousemove --window "$wid" 1000 690
    sleep 0.5
}

pressP() {
    xdotool windowfocus --sync "$wid"
    xdotool key p
}

cd "$root"

# Draw mode, the top-left ball of the box selected (world (120, 250) is
# window pixel (510, 250) in the start-up view), so the toolbar shows its rows.
showSample rope-bridge.tumbla
xdotool mousemove --window "$wid" 510 250 click 1
xdotool mousemove --window "$wid" 1000 690
sleep 0.5
picture "$docs/draw-mode.png"
escapeAndWait

# The soft wheel drops onto its ramp and rolls: sixty snapshots
# of the drawing area by one import (a new import per picture is slower),
# played back at the pace they were taken.
showSample soft-wheel.tumbla
pressP
started=$(date +%s%N)
import -window "$wid" -snaps 60 -crop 780x700+0+0 +repage "$WORK/fall.miff"
took=$(( ($(date +%s%N) - started) / 1000000 ))
escapeAndWait

showSample soft-pile.tumbla
pressP
sleep 2
picture "$docs/play-mode.png"
escapeAndWait

# Half size, 16 colours, no dithering: the figures are white on black.
delay=$(( took / 600 ))  # hundredths of a second per picture
MAGICK_THREAD_LIMIT=1 convert -delay "$((delay > 2 ? delay : 2))" -loop 0 "$WORK/fall.miff" -resize 50% \
    +dither -colors 16 -layers Optimize "$docs/falling.gif"
ls -l "$docs"/draw-mode.png "$docs"/play-mode.png "$docs"/falling.gif
