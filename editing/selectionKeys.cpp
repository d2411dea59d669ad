// SPDX-License-Identifier: MIT
// The keys that act on what is picked, in Draw mode: Control + C copies,
// Control + X cuts, Control + V pastes at the pointer; M mirrors left to
// right, Shift + M top to bottom. G switches snapping to the grid on and
// off, in either mode. Each acts once per press.
#include "app/editorState.h"

namespace tumbla {

namespace {

constexpr int keyC = 67, keyG = 71, keyM = 77, keyV = 86, keyX = 88;

}  // namespace

void editorState::handleSelectionKeys() {
    // Asked every frame, so presses made in Play mode, or without Control,
    // are not kept for later.
    const int copies = io.keyHits(keyC);
    const int cuts = io.keyHits(keyX);
    const int pastes = io.keyHits(keyV);
    const int mirrors = io.keyHits(keyM);
    const int snaps = io.keyHits(keyG);
    const bool control = io.keyDown(keyLeftControl) || io.keyDown(keyRightControl);
    for (int i = 0; i < snaps; ++i)
        if (!control) toggleSnap();
    if (mode != figureMode::draw) return;
    if (control) {
        if (copies > 0) copySelection();
        if (cuts > 0) cutSelection();
        for (int i = 0; i < pastes; ++i) pasteClipboard();
        return;
    }
    const mirrorAxis axis = io.keyDown(keyShift) ? mirrorAxis::topBottom : mirrorAxis::leftRight;
    for (int i = 0; i < mirrors; ++i) mirrorSelection(axis);
}

}  // namespace tumbla
