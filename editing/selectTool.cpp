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

void selectTool::pointer(editContext& e, toolFrame&) {
    const int mx = e.io.mouseX();
    const int my = e.io.mouseY();
    // A press and its release may fall in one frame: both are handled.
    if (!drag.active() && e.io.keyDown(keyShift) && !e.io.keyDown(keyLeftControl) &&
        mx < e.drawAreaWidth && e.io.mouseHits(mouseLeft) > 0) {
        drag.now = shiftDrag::phase::pressed;
        drag.pressX = mx;
        drag.pressY = my;
        drag.pressWorldX = e.pointerWorldX();
        drag.pressWorldY = e.pointerWorldY();
        drag.pressedBall = e.picked.hoverBall;
        drag.pressedLink = e.picked.hoverBall ? nullptr : e.picked.hoverLink;
    }
    if (!drag.active()) return;
    const bool released = drag.pressEnded(e.io);
    if (drag.now == shiftDrag::phase::pressed && !drag.pressedBall && drag.leftPressPoint(mx, my))
        drag.now = shiftDrag::phase::rectangle;

    if (drag.now == shiftDrag::phase::rectangle) {
        const double x0 = worldToScreenX(drag.pressWorldX, e.viewCentreX, e.zoom, e.drawAreaWidth);
        const double y0 = worldToScreenY(drag.pressWorldY, e.viewCentreY, e.zoom, e.displayHeight);
        e.io.setColour(120, 200, 255);
        e.io.drawLine(x0, y0, mx, y0);
        e.io.drawLine(mx, y0, mx, my);
        e.io.drawLine(mx, my, x0, my);
        e.io.drawLine(x0, my, x0, y0);
        if (!released) return;
        const double x1 = e.pointerWorldX();
        const double y1 = e.pointerWorldY();
        auto within = [&](const ball* b) {
            return b->active && inside(b->x, drag.pressWorldX, x1) &&
                   inside(b->y, drag.pressWorldY, y1);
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
        drag.end();
        return;
    }

    if (drag.now == shiftDrag::phase::pressed && released && !drag.leftPressPoint(mx, my)) {
        if (drag.pressedBall)
            e.picked.toggle(drag.pressedBall);
        else
            e.picked.toggle(drag.pressedLink);
        drag.end();
    }
}

}  // namespace tumbla
