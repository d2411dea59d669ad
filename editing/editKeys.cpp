// SPDX-License-Identifier: MIT
// The keyboard edits that act on everything visible (Control with A, R, D,
// N, B), each hold one undo step, and P, which switches the mode. Their keys
// are rows of the command table; the Control edits act before the mode key.
#include "editing/editContext.h"

namespace tumbla {

void editContext::handleEditKeys() {
    runKeyCommands(*this, keyStep::visibleEdits);
    runKeyCommands(*this, keyStep::editKeys);
}

void editContext::anchorVisibleBalls(anchoring how) {
    if (!fig.activeBalls.empty()) noteHeldChange(how == anchoring::anchored ? heldAnchorKeys : heldReleaseKeys);
    for (ball* b : fig.activeBalls) {
        b->anchored = how;
        b->anchorX = b->x;
        b->anchorY = b->y;
    }
}

void editContext::giveVisibleKind(entityKind kind, heldControl control) {
    if (!fig.activeBalls.empty()) noteHeldChange(control);
    for (ball* b : fig.activeBalls) b->kind = kind;
    for (link* l : fig.activeLinks) l->kind = kind;
}

}  // namespace tumbla
