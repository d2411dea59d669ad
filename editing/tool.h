// SPDX-License-Identifier: MIT
// A tool of the pointer: one file behind this interface. The toolbox calls
// every tool at the same two places of each frame, always in the same order,
// so that a frame's tools act in an order that never changes.
//
// A tool reads its press, drag and release from the polled buttons in its
// pointer step. The tools do not agree on what a press is (a click counted
// since the last frame, a button held in this frame, one held with Shift or
// Control), so each reads the one it means; what one tool tells a later one
// in the same frame goes through the toolFrame, never through the editor.
#pragma once

#include <vector>

#include "physics/entities.h"

namespace tumbla {

class editContext;

// What the tools of one frame tell one another, in the order they run.
struct toolFrame {
    bool leftPressFromPlay = false;  // the left button has been down since a Play-mode frame
    bool linkDragging = false;       // a link drag goes on, as the last link step left it
    ball* placed = nullptr;          // the ball placed in this frame, if any
};

class tool {
public:
    virtual ~tool() = default;
    // Called in Draw mode only (else in both modes, and the tool looks at
    // the mode itself).
    virtual bool drawModeOnly() const { return true; }
    // What the pointer is over: the frame's active set is known and no
    // ball has fallen out of the world yet.
    virtual void look(editContext&, const toolFrame&) {}
    // The frame's press, drag and release, and what the tool draws while
    // they go on: the fallen balls are gone and the figure moves next.
    virtual void pointer(editContext&, toolFrame&) {}
    // The balls and links it names, which the figure must keep until it
    // lets go of them.
    virtual void addNamed(std::vector<ball*>&, std::vector<link*>&) const {}
    // The figure was replaced under it (an undo): nothing it named is there.
    virtual void forgetFigure() {}
};

}  // namespace tumbla
