// SPDX-License-Identifier: MIT
#include "editing/toolbox.h"

#include <utility>

#include "editing/editContext.h"

namespace tumbla {

namespace {

// A tool that is not Draw-only runs in every mode and checks the mode itself.
bool takesPart(const tool& t, const editContext& e) {
    return !t.drawModeOnly() || e.mode == figureMode::draw;
}

}  // namespace

// In Play mode the frame's left clicks are read and discarded. A held button marks the press, and
// the mark clears only once the button is up, so it outlasts a switch to Draw mode.
void toolbox::setAsidePlayModePress(editContext& e) {
    const bool leftDown = e.io.mouseDown(mouseLeft);
    if (e.mode == figureMode::play) {
        e.io.mouseHits(mouseLeft);
        if (leftDown) leftPressFromPlay = true;
    }
    if (!leftDown) leftPressFromPlay = false;
}

pointerInput::pointerInput(platform& io, double drawAreaWidth) : io(io) {
    x = io.mouseX();
    y = io.mouseY();
    inDrawArea = x < drawAreaWidth;
    leftHeld = io.mouseDown(mouseLeft);
    rightHeld = io.mouseDown(mouseRight);
    shift = io.keyDown(keyShift);
    leftControl = io.keyDown(keyLeftControl);
    virtualKey = io.keyDown(keyV);
    mainKey = io.keyDown(keyN);
}

// The platform's clicks are read once per input. std::exchange hands them all to the first caller
// and leaves zero. Example: with 2 clicks, a tool that takes them gets 2 and every later tool gets
// 0.
int pointerInput::takeLeftClicks() {
    if (!clicksRead) leftClicks = io.mouseHits(mouseLeft);
    clicksRead = true;
    return std::exchange(leftClicks, 0);
}

pointerInput toolbox::inputNow(editContext& e) const {
    pointerInput in(e.io, e.drawAreaWidth);
    in.leftPressFromPlay = leftPressFromPlay;
    in.linkDragging = link.dragging;
    return in;
}

// The mode is asked again before each tool: what one tool does may leave
// the next in another mode.
void toolbox::look(editContext& e) {
    const pointerInput in = inputNow(e);
    for (tool* t : order)
        if (takesPart(*t, e)) t->look(e, in);
}

void toolbox::pointer(editContext& e) {
    pointerInput in = inputNow(e);
    for (tool* t : order)
        if (takesPart(*t, e)) pointerStep(e, *t, in);
}

// Polls fresh input for this one tool, outside the frame's shared input.
void toolbox::pointerStep(editContext& e, tool& t) {
    pointerInput in = inputNow(e);
    pointerStep(e, t, in);
}

// A press and its release may fall in one frame: both are given.
void toolbox::pointerStep(editContext& e, tool& t, pointerInput& in) {
    // Holding is asked after press, so a tool pressed this frame drags, draws and can release at
    // once.
    if (t.pressedNow(e, in)) t.press(e, in);
    if (!t.holding(e)) return;
    t.drag(e, in);
    t.overlay(e, in);
    if (t.releasedNow(e, in)) t.release(e, in);
}

void toolbox::forgetFigure() {
    for (tool* t : order) t->forgetFigure();
    // Clears the shared Shift press too, since it holds pointers to the old figure's balls and
    // links.
    drag.end();
}

}  // namespace tumbla
