// SPDX-License-Identifier: MIT
// A click on empty drawing area places a ball with the settings for new
// balls, and selects it. N held makes it the first ball: the main ball.
#include "editing/placeTool.h"

#include "editing/editContext.h"

namespace tumbla {

// A click, or the release of a link drag, which places a ball where it
// ends. The clicks are taken either way.
bool placeTool::pressedNow(const editContext&, pointerInput& in) const {
    const bool clickedNow = in.takeLeftClicks() > 0;
    const bool dragReleased = in.linkDragging && !in.leftHeld;
    return clickedNow || dragReleased;
}

void placeTool::press(editContext& e, pointerInput& in) {
    if (!in.inDrawArea || e.picked.hoverBall || e.picked.hoverLink) return;

    e.noteBallChange();
    ball* b = e.newBall();
    b->x = e.snapped(e.pointerWorldX());
    b->y = e.snapped(e.pointerWorldY());
    b->prevX = b->x;
    b->prevY = b->y;
    b->radius = e.newBallSize;
    b->mass = e.newBallMass;
    b->angleStrength = e.newAngleStrength;
    e.project(*b);
    b->anchorX = b->x;
    b->anchorY = b->y;
    b->anchored = e.newBallAnchored;
    figure& fig = e.fig;
    if (in.mainKey)
        fig.allBalls.insert(fig.allBalls.begin(), b);
    else
        fig.allBalls.push_back(b);
    e.updateEffectiveMasses();
    b->number = static_cast<int>(fig.allBalls.size());
    e.picked.clearMore();  // the selected link stays selected
    e.picked.selectedBall = b;
    in.placed = b;
    fig.regroup();
    // A ball placed below the floor goes with the next frame: the user is told.
    if (const editContext::fallenBalls fallen = e.fallenOutOf({b}); fallen.count > 0)
        e.showStatus("The placed ball fell " + fallen.where);
}

}  // namespace tumbla
