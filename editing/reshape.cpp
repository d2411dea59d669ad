// SPDX-License-Identifier: MIT
// After balls have been moved or mirrored: the links from a moved ball to
// one left in place take their new length as rest length, and every body
// with a moved ball gets its tensions anew, so the figure holds the new
// shape instead of pulling back to the old one. Links with both ends moved
// keep their rest length, both ends having gone together, unless the move
// changed the distances among them (a scale).
#include <algorithm>
#include <cmath>

#include "editing/editContext.h"

namespace tumbla {

void editContext::keepNewShape(const std::vector<ball*>& moved, linksAmongMoved among) {
    auto isMoved = [&](const ball* b) { return std::binary_search(moved.begin(), moved.end(), b); };
    for (link* l : fig.allLinks) {
        const bool a = isMoved(l->ballA);
        const bool b = isMoved(l->ballB);
        if (!a && !b) continue;
        if (a && b && among == linksAmongMoved::keepLength) continue;
        const double dx = l->ballB->x - l->ballA->x;
        const double dy = l->ballB->y - l->ballA->y;
        l->restLength = std::sqrt(dx * dx + dy * dy);
    }
    rebuildTensionsOf(moved);
}

}  // namespace tumbla
