// SPDX-License-Identifier: MIT
// The editor's undo history: its hooks and keys handed to the history
// (editing/figureHistory.h) with the figure, the stacks and the file name
// the editor owns.
#include "app/editorState.h"
#include "editing/figureHistory.h"

namespace tumbla {

figureHistory editorState::undoHistory() { return figureHistory(*this, history, currentFileName); }

void editorState::noteChange() { undoHistory().noteChange(); }
void editorState::noteBallChange() { undoHistory().noteBallChange(); }
void editorState::noteValueChange() { undoHistory().noteValueChange(); }
void editorState::noteHeldChange(heldControl control) { undoHistory().noteHeldChange(control); }
void editorState::noteValuesLimited(bool links, bool tensions) { undoHistory().noteValuesLimited(links, tensions); }
void editorState::noteFileChange() { undoHistory().noteFileChange(); }
void editorState::dropUnchangedStep() { undoHistory().dropUnchangedStep(); }
void editorState::notePlay() { undoHistory().notePlay(); }
void editorState::noteMotion() { undoHistory().noteMotion(); }
void editorState::endFrameHistory() { undoHistory().endFrame(); }
void editorState::endStepWithinFrame() { undoHistory().endStepWithinFrame(); }
void editorState::handleHistoryKeys() { runKeyCommands(*this, keyStep::historyKeys); }
bool editorState::undo() { return undoHistory().undo(); }
bool editorState::redo() { return undoHistory().redo(); }
void editorState::captureFigure(figureSnapshot& snapshot) { undoHistory().captureFigure(snapshot); }
void editorState::restoreFigure(const figureSnapshot& snapshot) { undoHistory().restoreFigure(snapshot); }

}  // namespace tumbla
