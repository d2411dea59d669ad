// SPDX-License-Identifier: MIT
// The editor's side of the commands and tools: the file commands the
// toolbar's file column asks for, and the steps of the frame that the tools
// and the toolbar take.
#include "app/editorState.h"

namespace tumbla {

void editorState::runFileCommand(fileCommand command) {
    // A file command that reads nothing, or changes nothing, leaves no step;
    // one that asks for a file knows only when the answer has come.
    auto changingFile = [&](auto run) {
        noteFileChange();
        run();
        afterFileChoice([this] { dropUnchangedStep(); });
    };
    switch (command) {
        case fileCommand::newLevel:
            changingFile([&] { clearScene(); });
            break;
        case fileCommand::revert:
            changingFile([&] { revertToSaved(); });
            break;
        case fileCommand::open:
            changingFile([&] { openFigure(); });
            break;
        case fileCommand::addObject:
            changingFile([&] { addObject(); });
            break;
        case fileCommand::save:
            saveFile();
            break;
        case fileCommand::saveAs:
            saveFileAs();
            break;
        case fileCommand::saveOnScreen:
            saveOnScreen();
            break;
        case fileCommand::quit:
            keepWorkOnQuit();
            io.exitProcess(0);
            break;
        case fileCommand::none:
            break;
    }
}

void editorState::setAsidePlayModePress() { tools.setAsidePlayModePress(*this); }

void editorState::handleValueField() { toolbar->handleValueField(); }

void editorState::drawValueField() { toolbar->drawValueField(); }

}  // namespace tumbla
