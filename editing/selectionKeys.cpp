// The keys that act on what is picked, in Draw mode: Control + C copies,
// Control + X cuts, Control + V pastes at the pointer. Each acts once per
// press.
#include "app/editorState.h"

namespace tumbla {

namespace {

constexpr int keyC = 67, keyV = 86, keyX = 88;

}  // namespace

void editorState::handleSelectionKeys() {
    // Asked every frame, so presses made in Play mode, or without Control,
    // are not kept for later.
    const int copies = io.keyHits(keyC);
    const int cuts = io.keyHits(keyX);
    const int pastes = io.keyHits(keyV);
    const bool control = io.keyDown(keyLeftControl) || io.keyDown(keyRightControl);
    if (mode != figureMode::draw || !control) return;
    if (copies > 0) copySelection();
    if (cuts > 0) cutSelection();
    for (int i = 0; i < pastes; ++i) pasteClipboard();
}

}  // namespace tumbla
