// SPDX-License-Identifier: MIT
// The link tool: a left drag from a ball to another ball (or to empty
// space, where the release places a ball) makes a link and the body's
// tensions; V held at the release makes a virtual link instead, which lets
// the two bodies collide.
#include "editing/linkTool.h"

#include <algorithm>
#include <cmath>

#include "editing/editContext.h"
#include "editing/view.h"

namespace tumbla {

namespace {

// Copies a picked ball's values into the settings for the next ball drawn.
void takeBallSettings(editContext& e, const ball& b) {
    e.newBallSize = b.radius;
    e.newBallMass = b.mass;
    e.newAngleStrength = b.angleStrength;
}

bool joinedByLink(const std::vector<link*>& links, const ball* p, const ball* q) {
    return std::any_of(links.begin(), links.end(), [&](const link* l) {
        return (l->ballA == p && l->ballB == q) || (l->ballA == q && l->ballB == p);
    });
}

}  // namespace

void linkTool::pointer(editContext& e, toolFrame& frame) {
    const int mx = e.io.mouseX();
    const int my = e.io.mouseY();
    const bool leftHeld = e.io.mouseDown(mouseLeft);
    const bool primaryPress = leftHeld && !e.io.keyDown(keyLeftControl) && !frame.leftPressFromPlay;

    // Start: tested in every frame the button is held, so a ball placed by
    // the press frame starts a drag once it has become active. A press with
    // Shift picks or moves instead.
    const bool shiftDragging = e.io.keyDown(keyShift) || e.tools.drag.active();
    if (primaryPress && mx < e.drawAreaWidth && !dragging && !shiftDragging)
        for (ball* b : e.fig.activeBalls) {
            e.project(*b);
            if (!underPointer(e.screenOf(*b), mx, my)) continue;
            ends[0] = b;
            e.picked.pickOnly(b);
            dragging = true;
            takeBallSettings(e, *b);
        }

    if (dragging) {
        const ball* start = ends[0];
        e.io.setColour(255, 255, 255);
        e.io.drawLine(worldToScreenX(start->x, e.viewCentreX, e.zoom, e.drawAreaWidth),
                      worldToScreenY(start->y, e.viewCentreY, e.zoom, e.displayHeight), mx, my);
    }

    if (dragging && !leftHeld) {
        ball* start = ends[0];
        // Every ball under the pointer is linked in turn, active or not.
        for (std::size_t i = 0; i < e.fig.allBalls.size(); ++i) {
            ball* end = e.fig.allBalls[i];
            // A ball placed on the grid by this release may lie off the pointer.
            if (!underPointer(e.screenOf(*end), mx, my) && end != frame.placed) continue;
            ends[1] = end;
            if (end == start || joinedByLink(e.fig.allLinks, start, end)) continue;
            // A start ball deleted during the drag is no longer in the figure;
            // a link to it would name a missing ball.
            if (start->dead) continue;
            e.noteChange();
            link* l = e.newLink();
            l->ballA = start;
            l->ballB = end;
            const double dx = end->x - start->x;
            const double dy = end->y - start->y;
            l->restLength = std::sqrt(dx * dx + dy * dy);
            l->width = e.newLinkWidth;
            if (!e.io.keyDown(keyV)) {
                e.fig.allLinks.push_back(l);
                e.fig.regroup();
                e.fig.rebuildTensions(start->bodyNumber);
            } else {
                l->kind = entityKind::virtualLink;
                e.fig.virtualLinks.push_back(l);
            }
        }
    }

    // Left Control during a drag cancels it without a link.
    if (!primaryPress) dragging = false;
}

void linkTool::addNamed(std::vector<ball*>& balls, std::vector<link*>&) const {
    balls.insert(balls.end(), {ends[0], ends[1]});
}

void linkTool::forgetFigure() {
    dragging = false;
    ends[0] = ends[1] = nullptr;
}

}  // namespace tumbla
