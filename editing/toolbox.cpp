// SPDX-License-Identifier: MIT
#include "editing/toolbox.h"

#include "editing/editContext.h"

namespace tumbla {

namespace {

bool takesPart(const tool& t, const editContext& e) {
    return !t.drawModeOnly() || e.mode == figureMode::draw;
}

}  // namespace

void toolbox::setAsidePlayModePress(editContext& e) {
    const bool leftDown = e.io.mouseDown(mouseLeft);
    if (e.mode == figureMode::play) {
        e.io.mouseHits(mouseLeft);
        if (leftDown) leftPressFromPlay = true;
    }
    if (!leftDown) leftPressFromPlay = false;
}

toolFrame toolbox::frameNow() {
    toolFrame frame;
    frame.leftPressFromPlay = leftPressFromPlay;
    frame.linkDragging = link.dragging;
    return frame;
}

// The mode is asked again before each tool: what one tool does may leave
// the next in another mode.
void toolbox::look(editContext& e) {
    const toolFrame frame = frameNow();
    for (tool* t : order)
        if (takesPart(*t, e)) t->look(e, frame);
}

void toolbox::pointer(editContext& e) {
    toolFrame frame = frameNow();
    for (tool* t : order)
        if (takesPart(*t, e)) t->pointer(e, frame);
}

void toolbox::forgetFigure() {
    for (tool* t : order) t->forgetFigure();
    drag.end();
}

}  // namespace tumbla
