// SPDX-License-Identifier: MIT
// A click on empty drawing area places a ball with the settings for new
// balls, and selects it. N held makes it the first ball: the main ball.
#include "app/editorState.h"

namespace tumbla {

// Runs first in the frame, while the mode is still the one the input was
// made in: a click made in Play mode is dropped before P or the mode button
// can switch to Draw mode, and a press that began in Play mode is marked so
// that the link tool leaves it alone until the button comes up.
void editorState::setAsidePlayModePress() {
    const bool leftDown = io.mouseDown(mouseLeft);
    if (mode == figureMode::play) {
        io.mouseHits(mouseLeft);
        if (leftDown) leftPressFromPlay = true;
    }
    if (!leftDown) leftPressFromPlay = false;
}

void editorState::placeBall() {
    placedNow = nullptr;
    const bool clickedNow = io.mouseHits(mouseLeft) > 0;
    const bool dragReleased = linkDragActive && !io.mouseDown(mouseLeft);
    if (!clickedNow && !dragReleased) return;
    if (!(io.mouseX() < drawAreaWidth) || picked.hoverBall || picked.hoverLink) return;

    noteBallChange();
    ball* b = newBall();
    b->x = snapped(pointerWorldX());
    b->y = snapped(pointerWorldY());
    b->prevX = b->x;
    b->prevY = b->y;
    b->radius = newBallSize;
    b->mass = newBallMass;
    b->angleStrength = newAngleStrength;
    project(*b);
    b->anchorX = b->x;
    b->anchorY = b->y;
    b->anchored = newBallAnchored;
    if (io.keyDown(keyN))
        fig.allBalls.insert(fig.allBalls.begin(), b);
    else
        fig.allBalls.push_back(b);
    updateEffectiveMasses();
    b->number = static_cast<int>(fig.allBalls.size());
    picked.clearMore();  // the selected link stays selected
    picked.selectedBall = b;
    placedNow = b;
    fig.regroup();
    // A ball placed below the floor goes with the next frame: the user is told.
    if (const fallenBalls fallen = fallenOutOf({b}); fallen.count > 0) showStatus("The placed ball fell " + fallen.where);
}

}  // namespace tumbla
