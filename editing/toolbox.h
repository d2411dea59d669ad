// SPDX-License-Identifier: MIT
// The pointer's tools in the order each frame calls them. A new tool is a
// file behind the tool interface (editing/tool.h) and one entry in `order`.
#pragma once

#include "editing/grabTool.h"
#include "editing/hoverTool.h"
#include "editing/linkTool.h"
#include "editing/placeTool.h"
#include "editing/shiftDrag.h"
#include "editing/shiftTools.h"
#include "editing/tool.h"

namespace tumbla {

class editContext;

class toolbox {
public:
    toolbox() = default;
    toolbox(const toolbox&) = delete;
    toolbox& operator=(const toolbox&) = delete;

    // First in the frame, while the mode is still the one the input was
    // made in: a click made in Play mode is dropped before P or the mode
    // button can switch to Draw mode, and a press that began in Play mode
    // is kept from the Draw-mode tools until the button comes up.
    void setAsidePlayModePress(editContext& e);
    void look(editContext& e);     // once the frame's active set is known
    void pointer(editContext& e);  // once the fallen balls are gone, before the figure moves
    // One tool's press, drag, overlay and release from the pointer as it is
    // now, as pointer gives them to each tool in turn.
    void pointerStep(editContext& e, tool& t);
    void forgetFigure();           // an undo replaced every entity

    shiftDrag drag;  // a left press with Shift, until its release
    hoverTool hover;
    selectTool select{drag};
    moveTool move{drag};
    placeTool place;
    linkTool link;
    grabTool grab;

private:
    pointerInput inputNow(editContext& e) const;  // the pointer as polled now
    static void pointerStep(editContext& e, tool& t, pointerInput& in);

    tool* const order[6] = {&hover, &select, &move, &place, &link, &grab};
    bool leftPressFromPlay = false;  // the left button has been down since a Play-mode frame
};

}  // namespace tumbla
