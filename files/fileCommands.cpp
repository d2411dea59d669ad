// The file commands behind the toolbar's Save group. Every save goes
// through the safe writer, so the previous file survives a failed save; the
// Save button tells the user which way it went.
#include "app/editorState.h"

namespace tumbla {

namespace {

constexpr int keyR = 82;  // held during Save: headers without the trailing blank
constexpr int saveMessageFrames = 60;

void showSaveResult(toolbarPanel& toolbar, bool saved) {
    toolbar.saveLabel = saved ? "Saved!" : "Save failed!";
    toolbar.saveMessageTimer = saveMessageFrames;
}

}  // namespace

void editorState::saveFile() {
    const headerStyle headers = io.keyDown(keyR) ? headerStyle::plain : headerStyle::spaced;
    numberBalls();
    if (currentFileName.empty()) {
        saveFileAs();
    } else {
        showSaveResult(*toolbar, writeFigureFile(currentFileName, figurePart::everything, headers));
    }
    numberBalls();
    io.flushMouse();
}

void editorState::saveFileAs() {
    numberBalls();
    io.flushKeys();
    const std::string path =
        io.requestFile("Save as:", "", true, currentFileName.empty() ? "untitled" : currentFileName);
    // A cancelled dialog keeps the figure tied to its file; so does a save
    // that failed, since the chosen file does not hold the figure.
    if (!path.empty()) {
        if (writeFigureFile(path, figurePart::everything, headerStyle::spaced))
            currentFileName = path;
        else
            showSaveResult(*toolbar, false);
    }
    io.flushKeys();
    numberBalls();
    io.flushMouse();
}

void editorState::saveOnScreen() {
    numberBalls();
    activateBodies();
    io.flushKeys();
    const std::string path = io.requestFile("Save (onscreen stuff only) as:", "", true,
                                            currentFileName.empty() ? "untitled" : currentFileName);
    if (!path.empty() && !writeFigureFile(path, figurePart::onScreen, headerStyle::spaced)) showSaveResult(*toolbar, false);
    io.flushKeys();
    numberBalls();
    io.flushMouse();
}

void editorState::revertToSaved() {
    if (!currentFileName.empty()) readFigureFile(readMode::replace, currentFileName);
}

}  // namespace tumbla
