// SPDX-License-Identifier: MIT
// The keyboard edits that act on everything visible (Control with A, R, D,
// N, B), each hold one undo step, and P, which switches the mode.
#include "app/editorState.h"

namespace tumbla {

namespace {

constexpr int keyP = 80;

}  // namespace

void editorState::handleEditKeys() {
    const bool control = io.keyDown(keyLeftControl) || io.keyDown(keyRightControl);
    if (control && io.keyDown('A')) {
        if (!fig.activeBalls.empty()) noteHeldChange(heldAnchorKeys);
        for (ball* b : fig.activeBalls) {
            b->anchored = 1;
            b->anchorX = b->x;
            b->anchorY = b->y;
        }
    }
    if (control && io.keyDown('R')) {
        if (!fig.activeBalls.empty()) noteHeldChange(heldReleaseKeys);
        for (ball* b : fig.activeBalls) {
            b->anchored = 0;
            b->anchorX = b->x;
            b->anchorY = b->y;
        }
    }
    const struct {
        int key;
        entityKind kind;
        heldControl control;
    } kindKeys[] = {{'D', entityKind::damaging, heldDamagingKeys},
                    {'N', entityKind::normal, heldNormalKeys},
                    {'B', entityKind::background, heldBackgroundKeys}};
    for (const auto& k : kindKeys) {
        if (!control || !io.keyDown(k.key)) continue;
        if (!fig.activeBalls.empty()) noteHeldChange(k.control);
        for (ball* b : fig.activeBalls) b->kind = k.kind;
        for (link* l : fig.activeLinks) l->kind = k.kind;
    }
    if (io.keyHits(keyP) > 0) toggleMode();
}

}  // namespace tumbla
