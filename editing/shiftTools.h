// SPDX-License-Identifier: MIT
// The two tools of a left press with Shift, which share the press until its
// release (shiftDrag.h): the select tool takes the press and, when it starts
// away from the balls, draws the rectangle that picks what it holds, or, left
// where it was, picks one more item (or one less); the move tool takes it
// over when it is dragged from a ball, and moves that ball or all that is
// picked.
#pragma once

#include "editing/shiftDrag.h"
#include "editing/tool.h"

namespace tumbla {

class shiftDragTool : public tool {
public:
    explicit shiftDragTool(shiftDrag& drag) : drag(drag) {}

protected:
    shiftDrag& drag;
};

class selectTool final : public shiftDragTool {
public:
    using shiftDragTool::shiftDragTool;
    void pointer(editContext& e, toolFrame& frame) override;
};

class moveTool final : public shiftDragTool {
public:
    using shiftDragTool::shiftDragTool;
    void pointer(editContext& e, toolFrame& frame) override;
};

}  // namespace tumbla
