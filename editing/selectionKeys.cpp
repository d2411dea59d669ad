// SPDX-License-Identifier: MIT
// The keys that act on what is picked, in Draw mode: Control + C copies,
// Control + X cuts, Control + V pastes at the pointer; M mirrors left to
// right, Shift + M top to bottom; T turns it (Shift + T back), L scales it
// up (Shift + L down). G switches snapping to the grid on and off, in
// either mode, before them. Their keys are rows of the command table.
#include "editing/editContext.h"

namespace tumbla {

void editContext::handleSelectionKeys() {
    runKeyCommands(*this, keyStep::selectionKeys);  // G, in either mode
    runKeyCommands(*this, keyStep::pickedEdits);
}

}  // namespace tumbla
