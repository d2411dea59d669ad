// SPDX-License-Identifier: MIT
// Holding a ball with the mouse: the right button, or left Control with the
// left button in Draw mode (in Play mode either button). The figure's step
// puts the held ball at the pointer; in Play mode letting go throws it.
#include "app/editorState.h"

namespace tumbla {

void editorState::grabBall() {
    bool pressed;
    if (mode == figureMode::play)
        pressed = io.mouseDown(mouseLeft) || io.mouseDown(mouseRight);
    else if (mode == figureMode::draw)
        pressed = io.mouseDown(mouseRight) || (io.mouseDown(mouseLeft) && io.keyDown(keyLeftControl));
    else
        return;
    if (!pressed) heldBall = nullptr;
    if (heldBall || !pressed) return;
    const double px = io.mouseX();
    const double py = io.mouseY();
    // The last ball under the pointer wins.
    for (ball* b : fig.activeBalls) {
        const double dx = b->screenX - px;
        const double dy = b->screenY - py;
        if (dx * dx + dy * dy < b->screenRadius * b->screenRadius) heldBall = b;
    }
}

}  // namespace tumbla
