// SPDX-License-Identifier: MIT
#include "app/editorState.h"

#include "app/taskThreads.h"

namespace tumbla {

editorState::editorState(platform& io) : fileContext(io), tasks(std::make_unique<taskThreads>(helpersWanted())) {
    fig.tasks = tasks.get();
    history.tasks = tasks.get();
    recovery.writer.runOn(*tasks);
    // The view edges come first; the centre is derived from them.
    drawAreaWidth = 0.0;
    viewRight = drawAreaWidth;
    viewLeft = 0.0;
    viewTop = 0.0;
    viewBottom = static_cast<double>(displayHeight);
    viewCentreX = (viewRight + viewLeft) / 2;
    viewCentreY = (viewTop + viewBottom) / 2;
    frameMark = io.millisecs();
    toolbar = std::make_unique<toolbarPanel>(io);
    lastFilePath = io.workingDirectory();
    lastFolderUsed = lastFilePath;
}

}  // namespace tumbla
