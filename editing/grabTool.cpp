// SPDX-License-Identifier: MIT
// Holding a ball with the mouse: the right button, or left Control with the
// left button in Draw mode (in Play mode either button). The figure's step
// puts the held ball at the pointer; in Play mode letting go throws it.
#include "editing/grabTool.h"

#include "editing/editContext.h"

namespace tumbla {

namespace {

bool grabButtonHeld(const editContext& e, const pointerInput& in) {
    if (e.mode == figureMode::play) return in.leftHeld || in.rightHeld;
    return in.rightHeld || (in.leftHeld && in.leftControl);
}

}  // namespace

// Held, and holding no ball yet: each frame the button stays down looks
// again for a ball under the pointer.
bool grabTool::pressedNow(const editContext& e, pointerInput& in) const {
    return grabButtonHeld(e, in) && !e.heldBall;
}

void grabTool::press(editContext& e, pointerInput& in) {
    // The last ball under the pointer wins.
    for (ball* b : e.fig.activeBalls)
        if (underPointer(e.screenOf(*b), in.x, in.y)) e.heldBall = b;
}

bool grabTool::holding(const editContext& e) const { return e.heldBall != nullptr; }

bool grabTool::releasedNow(const editContext& e, const pointerInput& in) const { return !grabButtonHeld(e, in); }

void grabTool::release(editContext& e, pointerInput&) { e.heldBall = nullptr; }

}  // namespace tumbla
