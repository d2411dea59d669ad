// SPDX-License-Identifier: MIT
// The keys that act on what is picked, in Draw mode: Control + C copies,
// Control + X cuts, Control + V pastes at the pointer; M mirrors left to
// right, Shift + M top to bottom; T turns it (Shift + T back), L scales it
// up (Shift + L down). G switches snapping to the grid on and
// off, in either mode. Each acts once per press.
#include "editing/editContext.h"

namespace tumbla {

void editContext::handleSelectionKeys() {
    // Asked every frame, so presses made in Play mode, or without Control,
    // are not kept for later. Each press is read with the modifiers held
    // when it was made.
    const keyPresses copies = io.takeKeyPresses(keyC);
    const keyPresses cuts = io.takeKeyPresses(keyX);
    const keyPresses pastes = io.takeKeyPresses(keyV);
    const keyPresses mirrors = io.takeKeyPresses(keyM);
    const keyPresses turns = io.takeKeyPresses(keyT);
    const keyPresses scales = io.takeKeyPresses(keyL);
    runKeyCommands(*this, keyStep::selectionKeys);  // G, in either mode
    if (mode != figureMode::draw) return;
    if (copies.withControl() > 0) copySelection();
    if (cuts.withControl() > 0) cutSelection();
    for (int i = 0; i < pastes.withControl(); ++i) pasteClipboard();
    for (int i = 0; i < mirrors.with(heldModifiers::none); ++i)
        mirrorSelection(mirrorAxis::leftRight);
    for (int i = 0; i < mirrors.with(heldModifiers::shift); ++i)
        mirrorSelection(mirrorAxis::topBottom);
    turnSelection(turns.with(heldModifiers::none) - turns.with(heldModifiers::shift));
    scaleSelection(scales.with(heldModifiers::none) - scales.with(heldModifiers::shift));
}

}  // namespace tumbla
