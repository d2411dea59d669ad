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

void moveTool::pointer(editContext& e, toolFrame&) {
    const int mx = e.io.mouseX();
    const int my = e.io.mouseY();
    if (drag.now == shiftDrag::phase::pressed && drag.pressedBall && drag.leftPressPoint(mx, my))
        startMoving(drag, e.picked);
    if (drag.now != shiftDrag::phase::moving) return;

    dropRemoved(drag);
    const bool released = drag.pressEnded(e.io);
    if (!drag.moving.empty()) {
        const double dx = wayOnGrid(e, drag.pressedX, e.pointerWorldX() - drag.pressWorldX);
        const double dy = wayOnGrid(e, drag.pressedY, e.pointerWorldY() - drag.pressWorldY);
        const bool changes = dx != drag.offsetX || dy != drag.offsetY;
        // Once the figure has changed, every frame of the drag keeps its
        // step open, so the whole drag is undone at once.
        if (changes || drag.stepOpen) e.noteHeldChange(heldMoveDrag);
        drag.stepOpen = drag.stepOpen || changes;
        if (changes) {
            placeAtOffset(drag, dx, dy);
            e.keepNewShape(drag.moving);
            // The physics of this frame takes the new tensions, not the old
            // ones, which would pull the balls back towards where they were.
            e.activateBodies();
        }
    }
    if (released) drag.end();
}

}  // namespace tumbla
