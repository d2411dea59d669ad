// SPDX-License-Identifier: MIT
// The entity operations of the figure itself: the link hit test and the
// width a virtual link keeps once shown.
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

void settleShownVirtualLinks(std::span<link* const> shown) {
    for (link* l : shown)
        if (l->kind == entityKind::virtualLink && l->ballA && l->ballB) l->width = virtualLinkWidth;
}

}  // namespace tumbla
