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
    explicit shiftDragTool(shiftDrag& shared) : shared(shared) {}
    // Letting go of the left button ends the press, and so does left
    // Control, which would hold the ball instead.
    bool releasedNow(const editContext&, const pointerInput& in) const override {
        return !in.leftHeld || in.leftControl;
    }

protected:
    shiftDrag& shared;  // the press both tools follow
};

class selectTool final : public shiftDragTool {
public:
    using shiftDragTool::shiftDragTool;
    bool pressedNow(const editContext& e, pointerInput& in) const override;
    void press(editContext& e, pointerInput& in) override;
    bool holding(const editContext&) const override { return shared.active(); }
    void drag(editContext& e, pointerInput& in) override;
    void overlay(editContext& e, const pointerInput& in) override;
    void release(editContext& e, pointerInput& in) override;
};

class moveTool final : public shiftDragTool {
public:
    using shiftDragTool::shiftDragTool;
    bool pressedNow(const editContext& e, pointerInput& in) const override;
    void press(editContext& e, pointerInput& in) override;
    bool holding(const editContext&) const override { return shared.now == shiftDrag::phase::moving; }
    void drag(editContext& e, pointerInput& in) override;
    void release(editContext& e, pointerInput& in) override;
};

}  // namespace tumbla
