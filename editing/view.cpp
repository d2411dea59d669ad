// SPDX-License-Identifier: MIT
// The per-frame view step: pan keys, the middle button, the wheel and Home,
// zoom limits, following the main ball in Play mode, and the visible world
// rectangle.
#include "editing/view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "editing/editContext.h"

namespace tumbla {

void editContext::updateView() {
    if (io.keyDown(keyA)) viewCentreX -= 14 / zoom;
    if (io.keyDown(keyD)) viewCentreX += 14 / zoom;
    if (io.keyDown(keyS)) viewCentreY += 14 / zoom;
    if (io.keyDown(keyW)) viewCentreY -= 14 / zoom;
    dragView();
    // In Draw mode the wheel with Shift or Control alone turns or scales
    // the pick; otherwise it zooms, with any modifiers, as it always has.
    const keyPresses wheel = io.takeWheelTurns();
    const bool pickTakesModified = mode == figureMode::draw;
    zoomAtPointer(pickTakesModified
                      ? wheel.with(heldModifiers::none) + wheel.with(heldModifiers::controlShift)
                      : wheel.total());
    if (pickTakesModified) reshapeSelectionByWheel(wheel);
    runKeyCommands(*this, keyStep::view);
    zoom = std::max(zoom, zoomLowest);
    zoom = std::min(zoom, zoomHighest);
    // The view holds still while any ball is held: the held ball goes to the
    // pointer seen through the view, and a view that followed a main ball
    // the held ball pulls (through links or a collision) would move that
    // target again each frame and fling the figure away. A paused run leaves
    // the view free, and where the last step left it. A main ball whose
    // position is no longer finite is removed later in the frame; the view
    // must not take its position meanwhile.
    if (mode == figureMode::play && !playHoldsStill() && mainBall && !heldBall &&
        std::isfinite(mainBall->x) && std::isfinite(mainBall->y)) {
        viewCentreX = mainBall->x;
        viewCentreY = mainBall->y;
    }
    viewCentreY = std::min(viewCentreY, 3000.0);
    viewRight = viewCentreX + (drawAreaWidth / 2) / zoom;
    viewLeft = viewCentreX - (drawAreaWidth / 2) / zoom;
    viewTop = viewCentreY - (displayHeight / 2) / zoom;
    viewBottom = viewCentreY + (displayHeight / 2) / zoom;
}

namespace {

constexpr double wheelZoomStep = 1.2;
// Beyond this many notches at once the zoom is at a limit anyway.
constexpr int wheelStepsAtMost = 60;
// Home leaves a little space round the figure.
constexpr double frameMargin = 0.9;

}  // namespace

void editContext::dragView() {
    // Asked every frame: only a press made over the drawing area drags.
    const bool pressed = io.mouseHits(mouseMiddle) > 0;
    if (!io.mouseDown(mouseMiddle)) {
        viewDrag.active = false;
        return;
    }
    const int x = io.mouseX();
    const int y = io.mouseY();
    if (viewDrag.active) {
        // In doubles: two pointer positions far apart (a pointer reported
        // off the window during a drag) are further apart than an int holds.
        viewCentreX -= (static_cast<double>(x) - viewDrag.fromX) / zoom;
        viewCentreY -= (static_cast<double>(y) - viewDrag.fromY) / zoom;
    } else if (!pressed || !pointerInDrawingArea()) {
        return;
    }
    viewDrag.active = true;
    viewDrag.fromX = x;
    viewDrag.fromY = y;
}

void editContext::zoomAtPointer(int wheelSteps) {
    const int steps = std::clamp(wheelSteps, -wheelStepsAtMost, wheelStepsAtMost);
    if (steps == 0 || !pointerInDrawingArea()) return;
    const double worldX = pointerWorldX();
    const double worldY = pointerWorldY();
    double z = zoom;
    for (int i = 0; i < std::abs(steps); ++i) z = steps > 0 ? z * wheelZoomStep : z / wheelZoomStep;
    zoom = std::clamp(z, zoomLowest, zoomHighest);
    viewCentreX = worldX - (io.mouseX() - drawAreaWidth / 2) / zoom;
    viewCentreY = worldY - (io.mouseY() - displayHeight / 2.0) / zoom;
}

void editContext::frameEveryBall() {
    double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const ball* b : fig.allBalls) {
        const double r = std::fabs(b->radius);
        if (!std::isfinite(b->x) || !std::isfinite(b->y) || !std::isfinite(r)) continue;
        left = std::min(left, b->x - r);
        right = std::max(right, b->x + r);
        top = std::min(top, b->y - r);
        bottom = std::max(bottom, b->y + r);
    }
    if (left > right) {
        // Nothing to frame: the view the editor starts with.
        viewCentreX = 0.0;
        viewCentreY = 350.0;
        zoom = 1.0;
        return;
    }
    const double across = std::max(right - left, 1.0);
    const double down = std::max(bottom - top, 1.0);
    zoom = std::clamp(std::min(drawAreaWidth / across, displayHeight / down) * frameMargin,
                      zoomLowest, zoomHighest);
    viewCentreX = (left + right) / 2;
    viewCentreY = (top + bottom) / 2;
}

bool editContext::pointerInDrawingArea() {
    const int x = io.mouseX();
    const int y = io.mouseY();
    return x >= 0 && x < drawAreaWidth && y >= 0 && y < displayHeight;
}

double editContext::pointerWorldX() {
    return (static_cast<double>(io.mouseX()) - drawAreaWidth / 2) / zoom + viewCentreX;
}

double editContext::pointerWorldY() {
    return (static_cast<double>(io.mouseY()) - displayHeight / 2.0) / zoom + viewCentreY;
}

worldRect editContext::visibleWorld() const {
    worldRect r;
    r.left = viewLeft;
    r.right = viewRight;
    r.top = viewTop;
    r.bottom = viewBottom;
    return r;
}

void editContext::forgetCirclesOfGoneBalls() {
    std::uint64_t lowest = ballsMade() + 1;
    for (const ball* b : fig.allBalls) lowest = std::min(lowest, b->serial);
    circles.forgetBefore(lowest);
}

void editContext::project(const ball& b) {
    screenCircle& c = circles.at(b.serial);
    c.x = worldToScreenX(b.x, viewCentreX, zoom, drawAreaWidth);
    c.y = worldToScreenY(b.y, viewCentreY, zoom, displayHeight);
    c.radius = b.radius * zoom;
}

}  // namespace tumbla
