// SPDX-License-Identifier: MIT
// What the pointer is over in Draw mode: the last ball under it, else the
// last link (virtual links after the others); a press on a link picks it.
#include "app/editorState.h"
#include "editing/view.h"

namespace tumbla {

void editorState::updateHover() {
    const int mx = io.mouseX();
    const int my = io.mouseY();
    const bool inDrawArea = mx < drawAreaWidth;
    picked.hoverBall = nullptr;
    if (inDrawArea)
        for (ball* b : fig.activeBalls) {
            project(*b);
            if (underPointer(*b, mx, my)) picked.hoverBall = b;
        }
    // Balls come before links, and no link is hovered while a drag runs.
    picked.hoverLink = nullptr;
    if (inDrawArea && !picked.hoverBall && !linkDragActive) {
        const double wx = pointerWorldX();
        const double wy = pointerWorldY();
        for (link* l : fig.activeLinks)
            if (l->containsPoint(wx, wy)) picked.hoverLink = l;
        for (link* l : fig.virtualLinks)
            if (l->containsPoint(wx, wy)) picked.hoverLink = l;
    }
    // With Shift held a press picks links one by one (selectTool.cpp).
    if (picked.hoverLink && io.mouseDown(mouseLeft) && !io.keyDown(keyShift)) {
        picked.pickOnly(picked.hoverLink);
        newLinkWidth = picked.hoverLink->width;
    }
}

}  // namespace tumbla
