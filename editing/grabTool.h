// SPDX-License-Identifier: MIT
// Holding a ball with the mouse, in either mode.
#pragma once

#include "editing/tool.h"

namespace tumbla {

class grabTool final : public tool {
public:
    bool drawModeOnly() const override { return false; }
    bool pressedNow(const editContext& e, pointerInput& in) const override;
    void press(editContext& e, pointerInput& in) override;
    bool holding(const editContext& e) const override;
    bool releasedNow(const editContext& e, const pointerInput& in) const override;
    void release(editContext& e, pointerInput& in) override;
};

}  // namespace tumbla
