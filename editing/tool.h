// SPDX-License-Identifier: MIT
// A tool of the pointer: one file behind this interface. The toolbox polls
// the pointer once at each of its two places in the frame and hands every
// tool the same input, always in the same order, so that a frame's tools
// act in an order that never changes.
//
// At the second place each tool gets its press, drag, overlay and release
// as separate calls. The tools do not agree on what a press is (a click
// counted since the last frame, a button held in this frame, one held with
// Shift or Control), so each says which it means in `pressedNow`; what one
// tool tells a later one in the same frame goes through the pointerInput,
// never through the editor.
#pragma once

#include <vector>

#include "physics/entities.h"

namespace tumbla {

class editContext;
class platform;

// The pointer and the keys that change what it does, as polled for this
// frame, and what the tools of the frame tell one another, in the order
// they run.
class pointerInput {
public:
    pointerInput(platform& io, double drawAreaWidth);

    int x = 0, y = 0;  // window pixels
    bool inDrawArea = false;
    bool leftHeld = false, rightHeld = false;
    bool shift = false, leftControl = false;
    bool virtualKey = false;  // V: a link released now is a virtual link
    bool mainKey = false;     // N: a ball placed now becomes the main ball

    bool leftPressFromPlay = false;  // the left button has been down since a Play-mode frame
    bool linkDragging = false;       // a link drag goes on, as the last link step left it
    ball* placed = nullptr;          // the ball placed in this frame, if any

    // The left clicks since the last frame that no earlier tool took; the
    // tool that takes them leaves none to the tools after it. They are read
    // from the platform when first asked for.
    int takeLeftClicks();

private:
    platform& io;
    bool clicksRead = false;
    int leftClicks = 0;
};

class tool {
public:
    virtual ~tool() = default;
    // Called in Draw mode only (else in both modes, and the tool looks at
    // the mode itself).
    virtual bool drawModeOnly() const { return true; }
    // What the pointer is over: the frame's active set is known and no
    // ball has fallen out of the world yet.
    virtual void look(editContext&, const pointerInput&) {}

    // The press, drag and release, and what the tool draws while they go
    // on: the fallen balls are gone and the figure moves next. The toolbox
    // calls press when this frame brings the press the tool means, then,
    // while the tool holds a press, drag, overlay and, once its press has
    // ended, release.
    virtual bool pressedNow(const editContext&, pointerInput&) const { return false; }
    virtual void press(editContext&, pointerInput&) {}
    virtual bool holding(const editContext&) const { return false; }
    virtual void drag(editContext&, pointerInput&) {}
    virtual void overlay(editContext&, const pointerInput&) {}
    virtual bool releasedNow(const editContext&, const pointerInput&) const { return false; }
    virtual void release(editContext&, pointerInput&) {}

    // The balls and links it names, which the figure must keep until it
    // lets go of them.
    virtual void addNamed(std::vector<ball*>&, std::vector<link*>&) const {}
    // The figure was replaced under it (an undo): nothing it named is there.
    virtual void forgetFigure() {}
};

}  // namespace tumbla
