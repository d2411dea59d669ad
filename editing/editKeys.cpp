// SPDX-License-Identifier: MIT
// The keyboard edits that act on everything visible (Control with A, R, D,
// N, B), each hold one undo step, and P, which switches the mode.
#include "editing/editContext.h"

namespace tumbla {

namespace {

// An edit acts every frame while Control and its key are both held, and
// once in the frame after a press made with Control held, even when Control
// was let go before the frame could see it held.
bool controlEditWanted(platform& io, int key) {
    const bool pressedWithControl = io.takeKeyPresses(key).withControl() > 0;
    const bool control = io.keyDown(keyLeftControl) || io.keyDown(keyRightControl);
    return pressedWithControl || (control && io.keyDown(key));
}

}  // namespace

void editContext::handleEditKeys() {
    if (controlEditWanted(io, keyA)) {
        if (!fig.activeBalls.empty()) noteHeldChange(heldAnchorKeys);
        for (ball* b : fig.activeBalls) {
            b->anchored = anchoring::anchored;
            b->anchorX = b->x;
            b->anchorY = b->y;
        }
    }
    if (controlEditWanted(io, keyR)) {
        if (!fig.activeBalls.empty()) noteHeldChange(heldReleaseKeys);
        for (ball* b : fig.activeBalls) {
            b->anchored = anchoring::free;
            b->anchorX = b->x;
            b->anchorY = b->y;
        }
    }
    const struct {
        int key;
        entityKind kind;
        heldControl control;
    } kindKeys[] = {{keyD, entityKind::damaging, heldDamagingKeys},
                    {keyN, entityKind::normal, heldNormalKeys},
                    {keyB, entityKind::background, heldBackgroundKeys}};
    for (const auto& k : kindKeys) {
        if (!controlEditWanted(io, k.key)) continue;
        if (!fig.activeBalls.empty()) noteHeldChange(k.control);
        for (ball* b : fig.activeBalls) b->kind = k.kind;
        for (link* l : fig.activeLinks) l->kind = k.kind;
    }
    runKeyCommands(*this, keyStep::editKeys);
}

}  // namespace tumbla
