// SPDX-License-Identifier: MIT
// Holding a ball with the mouse: the right button, or left Control with the
// left button in Draw mode (in Play mode either button). The figure's step
// puts the held ball at the pointer; in Play mode letting go throws it.
#include "editing/grabTool.h"

#include "editing/editContext.h"

namespace tumbla {

void grabTool::pointer(editContext& e, toolFrame&) {
    bool pressed;
    if (e.mode == figureMode::play)
        pressed = e.io.mouseDown(mouseLeft) || e.io.mouseDown(mouseRight);
    else if (e.mode == figureMode::draw)
        pressed = e.io.mouseDown(mouseRight) ||
                  (e.io.mouseDown(mouseLeft) && e.io.keyDown(keyLeftControl));
    else
        return;
    if (!pressed) e.heldBall = nullptr;
    if (e.heldBall || !pressed) return;
    const int mx = e.io.mouseX();
    const int my = e.io.mouseY();
    // The last ball under the pointer wins.
    for (ball* b : e.fig.activeBalls)
        if (underPointer(e.screenOf(*b), mx, my)) e.heldBall = b;
}

}  // namespace tumbla
