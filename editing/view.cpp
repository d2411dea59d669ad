// SPDX-License-Identifier: MIT
// The per-frame view step: pan keys, zoom limits, following the main ball in
// Play mode, and the visible world rectangle.
#include <algorithm>
#include <cmath>

#include "app/editorState.h"
#include "editing/view.h"

namespace tumbla {

void editorState::updateView() {
    if (io.keyDown('A')) viewCentreX -= 14 / zoom;
    if (io.keyDown('D')) viewCentreX += 14 / zoom;
    if (io.keyDown('S')) viewCentreY += 14 / zoom;
    if (io.keyDown('W')) viewCentreY -= 14 / zoom;
    zoom = std::max(zoom, zoomLowest);
    zoom = std::min(zoom, zoomHighest);
    // The view holds still while any ball is held: the held ball goes to the
    // pointer seen through the view, and a view that followed a main ball
    // the held ball pulls (through links or a collision) would move that
    // target again each frame and fling the figure away. A paused run leaves
    // the view free, and where the last step left it. A main ball whose
    // position is no longer finite is removed later in the frame; the view
    // must not take its position meanwhile.
    if (mode == figureMode::play && !playHoldsStill() && mainBall && !heldBall && std::isfinite(mainBall->x) &&
        std::isfinite(mainBall->y)) {
        viewCentreX = mainBall->x;
        viewCentreY = mainBall->y;
    }
    viewCentreY = std::min(viewCentreY, 3000.0);
    viewRight = viewCentreX + (drawAreaWidth / 2) / zoom;
    viewLeft = viewCentreX - (drawAreaWidth / 2) / zoom;
    viewTop = viewCentreY - (displayHeight / 2) / zoom;
    viewBottom = viewCentreY + (displayHeight / 2) / zoom;
}

double editorState::pointerWorldX() {
    return (static_cast<double>(io.mouseX()) - drawAreaWidth / 2) / zoom + viewCentreX;
}

double editorState::pointerWorldY() {
    return (static_cast<double>(io.mouseY()) - displayHeight / 2.0) / zoom + viewCentreY;
}

worldRect editorState::visibleWorld() const {
    worldRect r;
    r.left = viewLeft;
    r.right = viewRight;
    r.top = viewTop;
    r.bottom = viewBottom;
    return r;
}

void editorState::project(ball& b) const {
    b.screenX = worldToScreenX(b.x, viewCentreX, zoom, drawAreaWidth);
    b.screenY = worldToScreenY(b.y, viewCentreY, zoom, displayHeight);
    b.screenRadius = b.radius * zoom;
}

}  // namespace tumbla
