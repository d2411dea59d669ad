// SPDX-License-Identifier: MIT
// The link tool: a left drag from a ball to another ball (or to empty
// space, where the release places a ball) makes a link and the body's
// tensions; V held at the release makes a virtual link instead, which lets
// the two bodies collide.
#include <algorithm>
#include <cmath>

#include "app/editorState.h"
#include "editing/view.h"

namespace tumbla {

namespace {

// Copies a picked ball's values into the settings for the next ball drawn.
void takeBallSettings(editorState& e, const ball& b) {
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

void editorState::updateLinkTool() {
    const int mx = io.mouseX();
    const int my = io.mouseY();
    const bool leftHeld = io.mouseDown(mouseLeft);
    const bool primaryPress = leftHeld && !io.keyDown(keyLeftControl) && !leftPressFromPlay;

    // Start: tested in every frame the button is held, so a ball placed by
    // the press frame starts a drag once it has become active. A press with
    // Shift picks or moves instead.
    const bool shiftDragging = io.keyDown(keyShift) || drag.active();
    if (primaryPress && mx < drawAreaWidth && !linkDragActive && !shiftDragging)
        for (ball* b : fig.activeBalls) {
            project(*b);
            if (!underPointer(*b, mx, my)) continue;
            linkEnds[0] = b;
            picked.pickOnly(b);
            linkDragActive = true;
            takeBallSettings(*this, *b);
        }

    if (linkDragActive) {
        const ball* start = linkEnds[0];
        io.setColour(255, 255, 255);
        io.drawLine(worldToScreenX(start->x, viewCentreX, zoom, drawAreaWidth),
                    worldToScreenY(start->y, viewCentreY, zoom, displayHeight), mx, my);
    }

    if (linkDragActive && !leftHeld) {
        ball* start = linkEnds[0];
        // Every ball under the pointer is linked in turn, active or not.
        for (std::size_t i = 0; i < fig.allBalls.size(); ++i) {
            ball* end = fig.allBalls[i];
            // A ball placed on the grid by this release may lie off the pointer.
            if (!underPointer(*end, mx, my) && end != placedNow) continue;
            linkEnds[1] = end;
            if (end == start || joinedByLink(fig.allLinks, start, end)) continue;
            // A start ball deleted during the drag is no longer in the figure;
            // a link to it would name a missing ball.
            if (start->dead) continue;
            noteChange();
            link* l = newLink();
            l->ballA = start;
            l->ballB = end;
            const double dx = end->x - start->x;
            const double dy = end->y - start->y;
            l->restLength = std::sqrt(dx * dx + dy * dy);
            l->width = newLinkWidth;
            if (!io.keyDown(keyV)) {
                fig.allLinks.push_back(l);
                fig.regroup();
                fig.rebuildTensions(start->bodyNumber);
            } else {
                l->kind = entityKind::virtualLink;
                fig.virtualLinks.push_back(l);
            }
        }
    }

    // Left Control during a drag cancels it without a link.
    if (!primaryPress) linkDragActive = false;
}

}  // namespace tumbla
