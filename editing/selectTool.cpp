// SPDX-License-Identifier: MIT
// Picking with Shift: a left click on a ball or a link adds it to what is
// picked, or takes it away; a left drag that starts away from the balls
// draws a rectangle, and on release the balls inside it, and the links and
// virtual links with both ends inside, join what is picked (a rectangle
// that holds nothing leaves nothing picked). The press is
// taken from the placement step, so no ball is placed. A drag from a ball
// moves instead (moveTool.cpp).
#include "editing/shiftTools.h"

#include "editing/editContext.h"
#include "editing/view.h"

namespace tumbla {

namespace {

bool inside(double v, double a, double b) { return a < b ? a < v && v < b : b < v && v < a; }

}  // namespace

// A Shift press in the drawing area takes the frame's clicks, so no ball
// is placed.
bool selectTool::pressedNow(const editContext&, pointerInput& in) const {
    return !shared.active() && in.shift && !in.leftControl && in.inDrawArea && in.takeLeftClicks() > 0;
}

void selectTool::press(editContext& e, pointerInput& in) {
    shared.now = shiftDrag::phase::pressed;
    shared.pressX = in.x;
    shared.pressY = in.y;
    shared.pressWorldX = e.pointerWorldX();
    shared.pressWorldY = e.pointerWorldY();
    shared.pressedBall = e.picked.hoverBall;
    shared.pressedLink = e.picked.hoverBall ? nullptr : e.picked.hoverLink;
}

void selectTool::drag(editContext&, pointerInput& in) {
    if (shared.now == shiftDrag::phase::pressed && !shared.pressedBall && shared.leftPressPoint(in.x, in.y))
        shared.now = shiftDrag::phase::rectangle;
}

void selectTool::overlay(editContext& e, const pointerInput& in) {
    if (shared.now != shiftDrag::phase::rectangle) return;
    const double x0 = worldToScreenX(shared.pressWorldX, e.viewCentreX, e.zoom, e.drawAreaWidth);
    const double y0 = worldToScreenY(shared.pressWorldY, e.viewCentreY, e.zoom, e.displayHeight);
    e.io.setColour(120, 200, 255);
    e.io.drawLine(x0, y0, in.x, y0);
    e.io.drawLine(in.x, y0, in.x, in.y);
    e.io.drawLine(in.x, in.y, x0, in.y);
    e.io.drawLine(x0, in.y, x0, y0);
}

void selectTool::release(editContext& e, pointerInput& in) {
    if (shared.now == shiftDrag::phase::rectangle) {
        const double x1 = e.pointerWorldX();
        const double y1 = e.pointerWorldY();
        auto within = [&](const ball* b) {
            return b->active && inside(b->x, shared.pressWorldX, x1) && inside(b->y, shared.pressWorldY, y1);
        };
        std::vector<ball*> balls;
        std::vector<link*> links;
        for (ball* b : e.fig.allBalls)
            if (within(b)) balls.push_back(b);
        for (const std::vector<link*>* list : {&e.fig.allLinks, &e.fig.virtualLinks})
            for (link* l : *list)
                if (within(l->ballA) && within(l->ballB)) links.push_back(l);
        // A rectangle adds to what is picked; one round empty space is how
        // the user picks nothing, as a click there places a ball.
        if (balls.empty() && links.empty())
            e.picked.clearSelected();
        else
            e.picked.addAll(balls, links);
        shared.end();
        return;
    }
    // Left where it was pressed, it is a click; dragged from a ball, the
    // move tool has it.
    if (shared.now == shiftDrag::phase::pressed && !shared.leftPressPoint(in.x, in.y)) {
        if (shared.pressedBall)
            e.picked.toggle(shared.pressedBall);
        else
            e.picked.toggle(shared.pressedLink);
        shared.end();
    }
}

}  // namespace tumbla
