// SPDX-License-Identifier: MIT
// The editor's undo history: its hooks and keys handed to the history
// (editing/figureHistory.h) with the figure, the stacks and the file name
// the editor owns.
#include "app/editorState.h"
#include "editing/figureHistory.h"

namespace tumbla {

// Hands the editor's undo hooks, undo and redo, and figure snapshots to a figureHistory built
// afresh for each single call from the editor, its history stacks and the current file name. The
// one exception is handleHistoryKeys, which runs the key command table's historyKeys step instead.
// Of these hooks, endFrameHistory is called both by endFrame at the end of each frame and by
// fileChangeDone once a file command is done, and captureFigure is what snapshotFigure in the file
// glue calls.
figureHistory editorState::historyAtWork() { return figureHistory(*this, history, currentFileName); }

void editorState::noteChange() { historyAtWork().noteChange(); }
void editorState::noteBallChange() { historyAtWork().noteBallChange(); }
void editorState::noteValueChange() { historyAtWork().noteValueChange(); }
void editorState::noteHeldChange(heldControl control) { historyAtWork().noteHeldChange(control); }
void editorState::noteValuesLimited(bool links, bool tensions) { historyAtWork().noteValuesLimited(links, tensions); }
void editorState::noteFileChange() { historyAtWork().noteFileChange(); }
void editorState::dropUnchangedStep() { historyAtWork().dropUnchangedStep(); }
void editorState::notePlay() { historyAtWork().notePlay(); }
void editorState::noteMotion() { historyAtWork().noteMotion(); }
void editorState::endFrameHistory() { historyAtWork().endFrame(); }
void editorState::endStepWithinFrame() { historyAtWork().endStepWithinFrame(); }
void editorState::handleHistoryKeys() { runKeyCommands(*this, keyStep::historyKeys); }
bool editorState::undo() { return historyAtWork().undo(); }
bool editorState::redo() { return historyAtWork().redo(); }
void editorState::captureFigure(figureSnapshot& snapshot) { historyAtWork().captureFigure(snapshot); }
void editorState::restoreFigure(const figureSnapshot& snapshot) { historyAtWork().restoreFigure(snapshot); }

}  // namespace tumbla
