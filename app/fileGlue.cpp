// SPDX-License-Identifier: MIT
// The file commands' hooks, wired to the editor: the undo history, the
// view a session keeps, the status line and the Save button.
#include "app/editorState.h"

namespace tumbla {

namespace {

constexpr int saveMessageFrames = 60;

}  // namespace

void editorState::beforeFileChange() { noteFileChange(); }

void editorState::afterFileChange() { dropUnchangedStep(); }

void editorState::fileChangeDone() { endFrameHistory(); }

void editorState::snapshotFigure(figureSnapshot& snapshot) { captureFigure(snapshot); }

editHistory& editorState::undoHistory() { return history; }

const editHistory& editorState::undoHistory() const { return history; }

viewState editorState::viewNow() const { return currentView(); }

void editorState::takeView(const viewState& v) { showView(v); }

void editorState::addFileStatus(const std::string& message, const std::vector<std::string>& fileNames) {
    addStatus(message, fileNames);
}

void editorState::showSaveLabel(bool saved) {
    toolbar->saveLabel = saved ? "Saved!" : "Save failed!";
    toolbar->saveMessageTimer = saveMessageFrames;
}

recoveryKeeping& editorState::keeping() { return recovery; }

}  // namespace tumbla
