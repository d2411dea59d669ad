// SPDX-License-Identifier: MIT
// What the pointer is over in Draw mode, and picking a link by pressing it.
#pragma once

#include "editing/tool.h"

namespace tumbla {

class hoverTool final : public tool {
public:
    void look(editContext& e, const pointerInput& in) override;
};

}  // namespace tumbla
