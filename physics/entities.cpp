// SPDX-License-Identifier: MIT
// The entity operations of the figure itself: the link hit test and the
// drawing order.
#include <cmath>

#include "physics/entities.h"
#include "physics/geometry.h"

namespace tumbla {

bool link::containsPoint(double px, double py) const {
    const double dx = nearZeroGuard(ballB->x - ballA->x);
    const double dy = nearZeroGuard(ballB->y - ballA->y);
    const double slope = dy / dx;
    const double distance =
        std::fabs((-dy / dx) * px + py - ballA->y + (ballA->x * dy) / dx) / std::sqrt(slope * slope + 1);
    return insideBand(px, py, ballA->x, ballA->y, ballB->x, ballB->y) && distance < width;
}

void drawItem::setKey() {
    if (ball) sortKey = ball->radius;
    if (link) sortKey = link->width;
}

int drawItem::compare(const drawItem& other) const { return sortKey <= other.sortKey ? -1 : 1; }

}  // namespace tumbla
