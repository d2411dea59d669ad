// SPDX-License-Identifier: MIT
// Holding a ball with the mouse, in either mode.
#pragma once

#include "editing/tool.h"

namespace tumbla {

class grabTool final : public tool {
public:
    bool drawModeOnly() const override { return false; }
    void pointer(editContext& e, toolFrame& frame) override;
};

}  // namespace tumbla
