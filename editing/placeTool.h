// SPDX-License-Identifier: MIT
// A click on empty drawing area places a ball with the settings for new balls.
#pragma once

#include "editing/tool.h"

namespace tumbla {

class placeTool final : public tool {
public:
    bool pressedNow(const editContext& e, pointerInput& in) const override;
    void press(editContext& e, pointerInput& in) override;
};

}  // namespace tumbla
