// SPDX-License-Identifier: MIT
// Moving balls: Shift + left drag on a ball moves it, and when it is picked,
// every picked ball (and the ends of every picked link) with it. An
// anchored ball takes its anchor along. While the drag goes on, the links
// to the balls left behind take their new lengths and the bodies their
// tensions anew, so nothing else is pulled along and the figure keeps the
// new shape when played. With snapping on, the ball under the pointer lands
// on the grid and the others keep their places beside it. The whole drag is
// one undo step.
#include "editing/shiftTools.h"

#include <algorithm>

#include "editing/editContext.h"

namespace tumbla {

namespace {

// The balls the drag takes: everything picked when the pressed ball is
// picked, else the pressed ball alone.
std::vector<ball*> ballsToMove(const selection& picked, ball* pressed) {
    std::vector<ball*> taken = picked.ballsTaken();
    if (std::binary_search(taken.begin(), taken.end(), pressed)) return taken;
    return {pressed};
}

void startMoving(shiftDrag& drag, const selection& picked) {
    drag.now = shiftDrag::phase::moving;
    drag.pressedX = drag.pressedBall->x;
    drag.pressedY = drag.pressedBall->y;
    drag.moving = ballsToMove(picked, drag.pressedBall);
    drag.starts.clear();
    for (const ball* b : drag.moving) drag.starts.push_back({b->x, b->y, b->anchorX, b->anchorY});
}

// How far the balls go: as far as the pointer went since the press, or with
// snapping on, as far as puts the pressed ball, which started at `from`, on
// the grid.
double wayOnGrid(const editContext& e, double from, double pointerWay) {
    return e.snapOn ? e.snapped(from + pointerWay) - from : pointerWay;
}

// A ball that has left the figure meanwhile (it may fall out of the world)
// is no longer moved.
void dropRemoved(shiftDrag& drag) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < drag.moving.size(); ++i) {
        if (drag.moving[i]->dead) continue;
        drag.moving[kept] = drag.moving[i];
        drag.starts[kept] = drag.starts[i];
        ++kept;
    }
    drag.moving.resize(kept);
    drag.starts.resize(kept);
}

void placeAtOffset(shiftDrag& drag, double dx, double dy) {
    drag.offsetX = dx;
    drag.offsetY = dy;
    for (std::size_t i = 0; i < drag.moving.size(); ++i) {
        ball& b = *drag.moving[i];
        const shiftDrag::startOf& s = drag.starts[i];
        b.x = s.x + dx;
        b.y = s.y + dy;
        b.prevX = b.x;
        b.prevY = b.y;
        b.anchorX = s.anchorX + dx;
        b.anchorY = s.anchorY + dy;
    }
}

}  // namespace

bool moveTool::pressedNow(const editContext&, pointerInput& in) const {
    return shared.now == shiftDrag::phase::pressed && shared.pressedBall && shared.leftPressPoint(in.x, in.y);
}

void moveTool::press(editContext& e, pointerInput&) { startMoving(shared, e.picked); }

void moveTool::drag(editContext& e, pointerInput&) {
    dropRemoved(shared);
    if (shared.moving.empty()) return;
    const double dx = wayOnGrid(e, shared.pressedX, e.pointerWorldX() - shared.pressWorldX);
    const double dy = wayOnGrid(e, shared.pressedY, e.pointerWorldY() - shared.pressWorldY);
    const bool changes = dx != shared.offsetX || dy != shared.offsetY;
    // Once the figure has changed, every frame of the drag keeps its
    // step open, so the whole drag is undone at once.
    if (changes || shared.stepOpen) e.noteHeldChange(heldMoveDrag);
    shared.stepOpen = shared.stepOpen || changes;
    if (changes) {
        placeAtOffset(shared, dx, dy);
        e.keepNewShape(shared.moving);
        // The physics of this frame takes the new tensions, not the old
        // ones, which would pull the balls back towards where they were.
        e.activateBodies();
    }
}

void moveTool::release(editContext&, pointerInput&) { shared.end(); }

}  // namespace tumbla
