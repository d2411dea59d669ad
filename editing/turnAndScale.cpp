// SPDX-License-Identifier: MIT
// Turning and scaling the picked part about the middle of the box round its
// ball centres: T turns it 15 degrees clockwise on the screen (Shift + T
// back), L makes it 10% larger (Shift + L as much smaller), and in Draw mode
// the wheel turned with Shift or with Control does the same, a notch a step.
// Anchors go with their balls and the sizes of the balls stay. Links to
// balls left in place, and when scaling those among the picked balls, take
// their new lengths as rest lengths, and the bodies their tensions anew, so
// the figure keeps the new shape. Each step is one undo step.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "editing/editContext.h"

namespace tumbla {

namespace {

constexpr double turnStep = std::numbers::pi / 12;  // 15 degrees
constexpr double scaleStep = 1.1;
// A full turn; and beyond this many notches at once a scale reaches no
// size worth drawing.
constexpr int stepsAtMost = 24;

struct point {
    double x, y;
};

// A step's map of an offset from the middle: (xx x + xy y, yx x + yy y).
struct linearMap {
    double xx, xy, yx, yy;
    point of(point d) const { return {d.x * xx + d.y * xy, d.x * yx + d.y * yy}; }
};

point middleOfBox(const std::vector<ball*>& balls) {
    const double inf = std::numeric_limits<double>::infinity();
    double left = inf, right = -inf, top = inf, bottom = -inf;
    for (const ball* b : balls) {
        left = std::min(left, b->x);
        right = std::max(right, b->x);
        top = std::min(top, b->y);
        bottom = std::max(bottom, b->y);
    }
    return {(left + right) / 2, (top + bottom) / 2};
}

// Each ball and its anchor go to the map of their offset from the middle,
// a position at rest.
void placeAbout(const std::vector<ball*>& balls, point middle, const linearMap& map) {
    for (ball* b : balls) {
        const point at = map.of(point{b->x - middle.x, b->y - middle.y});
        const point anchor = map.of(point{b->anchorX - middle.x, b->anchorY - middle.y});
        b->x = middle.x + at.x;
        b->y = middle.y + at.y;
        b->prevX = b->x;
        b->prevY = b->y;
        b->anchorX = middle.x + anchor.x;
        b->anchorY = middle.y + anchor.y;
    }
}

// Steps of a map about the middle of the picked part, each one undo step.
void reshapeInSteps(editContext& e, int steps, const linearMap& map, linksAmongMoved among,
                    const char* nothingPicked) {
    const std::vector<ball*> balls = e.picked.ballsTaken();
    if (balls.empty()) {
        e.showStatus(nothingPicked);
        return;
    }
    for (int i = 0; i < std::min(steps, stepsAtMost); ++i) {
        if (i > 0) e.endStepWithinFrame();  // each press or notch is a step
        e.noteChange();
        placeAbout(balls, middleOfBox(balls), map);
        e.keepNewShape(balls, among);
    }
    e.activateBodies();  // this frame's physics takes the new tensions
}

}  // namespace

void editContext::turnSelection(int steps) {
    if (steps == 0) return;
    // The screen's y grows downwards, so a positive angle turns clockwise.
    const double angle = steps > 0 ? turnStep : -turnStep;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // A turn keeps every distance among the picked balls: their links keep
    // their rest lengths to the bit.
    reshapeInSteps(*this, std::abs(steps), {c, -s, s, c}, linksAmongMoved::keepLength,
                   "Nothing is picked to turn");
}

void editContext::scaleSelection(int steps) {
    if (steps == 0) return;
    const double f = steps > 0 ? scaleStep : 1.0 / scaleStep;
    reshapeInSteps(*this, std::abs(steps), {f, 0.0, 0.0, f}, linksAmongMoved::takeNewLength,
                   "Nothing is picked to scale");
}

void editContext::reshapeSelectionByWheel(const keyPresses& wheel) {
    if (mode != figureMode::draw || !pointerInDrawingArea()) return;
    turnSelection(wheel.with(heldModifiers::shift));
    scaleSelection(wheel.with(heldModifiers::control));
}

}  // namespace tumbla
