// SPDX-License-Identifier: MIT
// What the pointer is over in Draw mode: the last ball under it, else the
// last link (virtual links after the others); a press on a link picks it.
#include "editing/hoverTool.h"

#include "editing/editContext.h"
#include "editing/view.h"

namespace tumbla {

void hoverTool::look(editContext& e, const toolFrame& frame) {
    const int mx = e.io.mouseX();
    const int my = e.io.mouseY();
    const bool inDrawArea = mx < e.drawAreaWidth;
    e.picked.hoverBall = nullptr;
    if (inDrawArea)
        for (ball* b : e.fig.activeBalls) {
            e.project(*b);
            if (underPointer(e.screenOf(*b), mx, my)) e.picked.hoverBall = b;
        }
    // Balls come before links, and no link is hovered while a drag runs.
    e.picked.hoverLink = nullptr;
    if (inDrawArea && !e.picked.hoverBall && !frame.linkDragging) {
        const double wx = e.pointerWorldX();
        const double wy = e.pointerWorldY();
        for (link* l : e.fig.activeLinks)
            if (l->containsPoint(wx, wy)) e.picked.hoverLink = l;
        for (link* l : e.fig.virtualLinks)
            if (l->containsPoint(wx, wy)) e.picked.hoverLink = l;
    }
    // With Shift held a press picks links one by one (selectTool.cpp).
    if (e.picked.hoverLink && e.io.mouseDown(mouseLeft) && !e.io.keyDown(keyShift)) {
        e.picked.pickOnly(e.picked.hoverLink);
        e.newLinkWidth = e.picked.hoverLink->width;
    }
}

}  // namespace tumbla
