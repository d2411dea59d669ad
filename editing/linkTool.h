// SPDX-License-Identifier: MIT
// The link tool: a left drag from a ball to another ball (or to empty
// space, where the release places a ball) makes a link.
#pragma once

#include "editing/tool.h"

namespace tumbla {

class linkTool final : public tool {
public:
    bool pressedNow(const editContext& e, pointerInput& in) const override;
    void press(editContext& e, pointerInput& in) override;
    bool holding(const editContext&) const override { return dragging; }
    void overlay(editContext& e, const pointerInput& in) override;
    bool releasedNow(const editContext& e, const pointerInput& in) const override;
    void release(editContext& e, pointerInput& in) override;
    void addNamed(std::vector<ball*>& balls, std::vector<link*>& links) const override;
    void forgetFigure() override;

    bool dragging = false;  // a left drag from a ball draws out a link
    // The ball the drag started from, and the last ball a release linked it
    // to (or tried to).
    ball* ends[2] = {nullptr, nullptr};

private:
    void linkToBallsUnderPointer(editContext& e, const pointerInput& in);
};

}  // namespace tumbla
