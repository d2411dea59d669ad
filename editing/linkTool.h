// SPDX-License-Identifier: MIT
// The link tool: a left drag from a ball to another ball (or to empty
// space, where the release places a ball) makes a link.
#pragma once

#include "editing/tool.h"

namespace tumbla {

class linkTool final : public tool {
public:
    void pointer(editContext& e, toolFrame& frame) override;
    void addNamed(std::vector<ball*>& balls, std::vector<link*>& links) const override;
    void forgetFigure() override;

    bool dragging = false;  // a left drag from a ball draws out a link
    // The ball the drag started from, and the last ball a release linked it
    // to (or tried to).
    ball* ends[2] = {nullptr, nullptr};
};

}  // namespace tumbla
