// SPDX-License-Identifier: MIT
// The file commands behind the toolbar's Save group. Every save goes
// through the safe writer, so the previous file survives a failed save; the
// Save button tells the user which way it went.
#include <utility>

#include "files/fileContext.h"

namespace tumbla {

namespace {

// "Saved!" on the button; a failure also says why on the status line, for
// longer than the label shows.
void showSaveResult(fileContext& e, bool saved, const std::string& path) {
    e.showSaveLabel(saved);
    if (!saved) e.showStatus("Could not save " + path + ": " + e.lastWriteError, {path});
}

std::string inFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string folderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The file's name without its folder and without the figure files' extension.
std::string stemOf(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    const std::string extension(figureFileExtension);
    if (name.size() > extension.size() && name.ends_with(extension)) name.resize(name.size() - extension.size());
    return name;
}

}  // namespace

std::string figureFileFilter() { return "Figure files | *" + std::string(figureFileExtension); }

void fileContext::noteDialogAnswer(const std::string& path) {
    if (!path.empty()) lastFolderUsed = folderPart(path);
}

void fileContext::chooseFile(const fileRequest& request, std::function<void(const std::string& path)> then) {
    io.beginFileRequest(request);
    waitingCommand = std::move(then);
    if (fileChoiceAnswered()) finishFileChoice();
}

void fileContext::afterFileChoice(std::function<void()> next) {
    if (!choosingFile()) return next();
    waitingCommand = [first = std::move(waitingCommand), next = std::move(next)](const std::string& path) {
        first(path);
        next();
    };
}

bool fileContext::fileChoiceAnswered() {
    if (!waitingAnswer) waitingAnswer = io.fileRequestAnswer();
    return waitingAnswer.has_value();
}

void fileContext::finishFileChoice() {
    auto command = std::exchange(waitingCommand, nullptr);
    const std::string path = std::exchange(waitingAnswer, std::nullopt).value_or(fileAnswer{}).path;
    if (command) command(path);
}

void fileContext::saveFile() {
    // R held during Save: headers without the trailing blank.
    const headerStyle headers = io.keyDown(keyR) ? headerStyle::plain : headerStyle::spaced;
    numberBalls();
    if (currentFileName.empty()) {
        saveFileAs();
    } else {
        const bool saved = writeFigureFile(currentFileName, figurePart::everything, headers);
        if (saved) markSaved();
        showSaveResult(*this, saved, currentFileName);
    }
    afterFileChoice([this] {
        numberBalls();
        io.flushMouse();
    });
}

void fileContext::saveFileAs() {
    numberBalls();
    io.flushKeys();
    // A new figure's name is proposed where the last file was chosen, with
    // the figure files' extension; the dialog asks before replacing a file.
    const std::string proposed =
        currentFileName.empty() ? inFolder(lastFolderUsed, "untitled" + std::string(figureFileExtension)) : currentFileName;
    chooseFile({"Save as:", figureFileFilter(), true, proposed}, [this](const std::string& path) {
        noteDialogAnswer(path);
        // A cancelled dialog keeps the figure tied to its file; so does a
        // save that failed, since the chosen file does not hold the figure.
        if (!path.empty()) {
            if (writeFigureFile(path, figurePart::everything, headerStyle::spaced)) {
                currentFileName = path;
                markSaved();
            } else {
                showSaveResult(*this, false, path);
            }
        }
        io.flushKeys();
        numberBalls();
        io.flushMouse();
    });
}

void fileContext::saveOnScreen() {
    numberBalls();
    activateBodies();
    io.flushKeys();
    // Never the current file's name: pressing Enter must not put a part of
    // the figure in the place of the whole.
    const std::string folder = currentFileName.empty() ? lastFolderUsed : folderPart(currentFileName);
    const std::string stem = currentFileName.empty() ? "untitled" : stemOf(currentFileName);
    const fileRequest request{"Save (onscreen stuff only) as:", figureFileFilter(), true,
                              inFolder(folder, stem + "-on-screen" + std::string(figureFileExtension))};
    chooseFile(request, [this](const std::string& path) {
        noteDialogAnswer(path);
        if (!path.empty() && !writeFigureFile(path, figurePart::onScreen, headerStyle::spaced))
            showSaveResult(*this, false, path);
        io.flushKeys();
        numberBalls();
        io.flushMouse();
    });
}

void fileContext::revertToSaved() {
    if (!currentFileName.empty() && readFigureFile(readMode::replace, currentFileName)) markSaved();
}

void fileContext::openFigure() {
    chooseFileToRead(readMode::replace, [this](bool read) {
        if (read) markSaved();
    });
}

void fileContext::addObject() { chooseFileToRead(readMode::add, nullptr); }

void fileContext::openGivenFile(const std::string& path) {
    // As if the user had pressed "Open" on the first frame and chosen the
    // file: Draw mode, one undo step back to the start, the dialogs going on
    // from its folder.
    enforceDrawWhenEmpty();
    lastFilePath = path;
    noteDialogAnswer(path);
    beforeFileChange();
    std::string problem;
    if (readFigureFile(readMode::replace, path, &problem))
        markSaved();
    else
        addFileStatus("Cannot open " + path + ": " + problem, {path});
    afterFileChange();
    fileChangeDone();
}

}  // namespace tumbla
