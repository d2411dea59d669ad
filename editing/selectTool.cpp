// SPDX-License-Identifier: MIT
// Picking with Shift: a left click on a ball or a link adds it to what is
// picked, or takes it away; a left drag that starts away from the balls
// draws a rectangle, and on release the balls inside it, and the links and
// virtual links with both ends inside, join what is picked (a rectangle
// that holds nothing leaves nothing picked). The press is
// taken from the placement step, so no ball is placed. A drag from a ball
// moves instead (moveTool.cpp).
#include "app/editorState.h"
#include "editing/view.h"

namespace tumbla {

namespace {

bool inside(double v, double a, double b) { return a < b ? a < v && v < b : b < v && v < a; }

}  // namespace

void editorState::selectWithShift() {
    const int mx = io.mouseX();
    const int my = io.mouseY();
    // A press and its release may fall in one frame: both are handled.
    if (!drag.active() && io.keyDown(keyShift) && !io.keyDown(keyLeftControl) && mx < drawAreaWidth &&
        io.mouseHits(mouseLeft) > 0) {
        drag.now = shiftDrag::phase::pressed;
        drag.pressX = mx;
        drag.pressY = my;
        drag.pressWorldX = pointerWorldX();
        drag.pressWorldY = pointerWorldY();
        drag.pressedBall = picked.hoverBall;
        drag.pressedLink = picked.hoverBall ? nullptr : picked.hoverLink;
    }
    if (!drag.active()) return;
    const bool released = drag.pressEnded(io);
    if (drag.now == shiftDrag::phase::pressed && !drag.pressedBall && drag.leftPressPoint(mx, my))
        drag.now = shiftDrag::phase::rectangle;

    if (drag.now == shiftDrag::phase::rectangle) {
        const double x0 = worldToScreenX(drag.pressWorldX, viewCentreX, zoom, drawAreaWidth);
        const double y0 = worldToScreenY(drag.pressWorldY, viewCentreY, zoom, displayHeight);
        io.setColour(120, 200, 255);
        io.drawLine(x0, y0, mx, y0);
        io.drawLine(mx, y0, mx, my);
        io.drawLine(mx, my, x0, my);
        io.drawLine(x0, my, x0, y0);
        if (!released) return;
        const double x1 = pointerWorldX();
        const double y1 = pointerWorldY();
        auto within = [&](const ball* b) {
            return b->active && inside(b->x, drag.pressWorldX, x1) && inside(b->y, drag.pressWorldY, y1);
        };
        std::vector<ball*> balls;
        std::vector<link*> links;
        for (ball* b : fig.allBalls)
            if (within(b)) balls.push_back(b);
        for (const std::vector<link*>* list : {&fig.allLinks, &fig.virtualLinks})
            for (link* l : *list)
                if (within(l->ballA) && within(l->ballB)) links.push_back(l);
        // A rectangle adds to what is picked; one round empty space is how
        // the user picks nothing, as a click there places a ball.
        if (balls.empty() && links.empty())
            picked.clearSelected();
        else
            picked.addAll(balls, links);
        drag.end();
        return;
    }

    if (drag.now == shiftDrag::phase::pressed && released && !drag.leftPressPoint(mx, my)) {
        if (drag.pressedBall)
            picked.toggle(drag.pressedBall);
        else
            picked.toggle(drag.pressedLink);
        drag.end();
    }
}

}  // namespace tumbla
