// SPDX-License-Identifier: MIT
// Mirroring the picked part (M left to right, Shift + M top to bottom)
// about the middle of the box round its ball centres. A position v goes to
// (least + most) - v: where that sum and difference are exact (whole
// numbers, the grid) the box stays where it was and a second mirror gives
// every position back to the bit. The bodies get their tensions anew, for
// the mirrored angles.
#include <algorithm>
#include <limits>

#include "editing/editContext.h"

namespace tumbla {

namespace {

struct coordinate {
    double ball::*position;
    double ball::*previous;
    double ball::*anchor;
};

constexpr coordinate xOf{&ball::x, &ball::prevX, &ball::anchorX};
constexpr coordinate yOf{&ball::y, &ball::prevY, &ball::anchorY};

void mirrorAbout(const std::vector<ball*>& balls, const coordinate& c) {
    double least = std::numeric_limits<double>::infinity();
    double most = -least;
    for (const ball* b : balls) {
        least = std::min(least, b->*c.position);
        most = std::max(most, b->*c.position);
    }
    const double sum = least + most;
    for (ball* b : balls) {
        b->*c.position = sum - b->*c.position;
        b->*c.previous = b->*c.position;
        b->*c.anchor = sum - b->*c.anchor;
    }
}

}  // namespace

void editContext::mirrorSelection(mirrorAxis axis) {
    const std::vector<ball*> balls = picked.ballsTaken();
    if (balls.empty()) {
        showStatus("Nothing is picked to mirror");
        return;
    }
    noteChange();
    mirrorAbout(balls, axis == mirrorAxis::leftRight ? xOf : yOf);
    keepNewShape(balls);
}

}  // namespace tumbla
