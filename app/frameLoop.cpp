// SPDX-License-Identifier: MIT
// The editor's spine: every frame runs the same fixed sequence of steps.
#include <algorithm>

#include "app/editorState.h"

namespace tumbla {

namespace {

struct frameParts final : editorState::stepParts {
    void look(editorState& e) override { e.lookAtFigure(); }
    void edit(editorState& e) override { e.editFigure(); }
};

// The rest of the edit of a frame that a file choice held, once its answer
// is in: the command goes on from where the toolbar ran it, and the frame as
// it would have gone on. The screen was cleared again, so the grid is drawn
// again under the figure.
struct resumedParts final : editorState::stepParts {
    void edit(editorState& e) override {
        e.drawBackgroundGrid(static_cast<int>(e.mode) + 1);
        e.finishFileChoice();
        e.enforceDrawWhenEmpty();
        e.clampValues();
        e.editAfterCommands();
    }
};

}  // namespace

frameOutcome editorState::nextFrame() {
    if (phase == editorPhase::splash) {
        if (!splashFrame()) return frameOutcome::notDue;
        endSplash();
        return frameOutcome::ran;
    }
    if (choosingFile()) {
        if (!resumeAfterFileChoice()) return frameOutcome::notDue;
        frameShown = !choosingFile();
        return frameOutcome::ran;
    }
    if (frameShown) {
        if (!frameDue()) return frameOutcome::notDue;
        frameMark = io.millisecs();
        frameShown = false;
        if (endFrame()) return frameOutcome::finished;
    }
    showFrame();
    frameShown = !choosingFile();
    return frameOutcome::ran;
}

bool editorState::runFrame() {
    if (!choosingFile())
        showFrame();
    else if (!resumeAfterFileChoice())
        return false;
    // A frame that waits for a file choice is neither shown nor ended.
    if (choosingFile()) return false;
    waitForNextFrame();
    return endFrame();
}

bool editorState::resumeAfterFileChoice() {
    if (!fileChoiceAnswered()) return false;
    io.clearScreen();
    resumedParts parts;
    resumeHeldStep(parts);
    if (!choosingFile()) drawFrame();
    return true;
}

void editorState::showFrame() {
    setAsidePlayModePress();
    handleValueField();
    handleHistoryKeys();
    updateTitle();
    io.clearScreen();
    handleDisplayKeys();
    fitToWindow();
    mainBall = fig.allBalls.empty() ? nullptr : fig.allBalls.front();
    handleEditKeys();
    handlePlaybackKeys();
    updateTimeStep();
    frameParts parts;
    stepFigure(parts);
    // A file choice whose answer waits holds the frame where its command
    // ran: no motion, nothing drawn, the last frame stays shown.
    if (!choosingFile()) drawFrame();
}

void editorState::drawFrame() {
    drawFigure();
    if (mode == figureMode::draw)
        for (link* l : fig.virtualLinks) drawLink(*l);
    drawStatusOverFigure();
    toolbar->update();
    toolbar->draw();
    drawValueField();
    drawHelpOverlay();
    io.present();
    pollQuit();
    noteFrameTime();
}

bool editorState::endFrame() {
    endFrameHistory();
    recordPlayFrame();
    keepUnsavedWork();
    return escapeQuits();
}

// The frame's own work sits in the middle of the figure's step: the
// pointer looks at this frame's active set before any ball falls out of
// the world, and the tools edit and grab after, before the figure moves.
void editorState::lookAtFigure() {
    tools.look(*this);
    enforceDrawWhenEmpty();
    updateView();
}

void editorState::editFigure() {
    drawBackgroundGrid(static_cast<int>(mode) + 1);
    toolbar->runCommands();
    if (!choosingFile()) editAfterCommands();
}

void editorState::editAfterCommands() {
    animatePalette();
    handleSelectionKeys();
    tools.pointer(*this);
}

bool editorState::escapeQuits() {
    // The Escape that cancelled a long read, or closed what was open, is
    // still down: it must not also end the program.
    if (escapeAnswered) escapeAnswered = io.keyDown(keyEscape);
    if (escapeAnswered || !io.keyDown(keyEscape)) return false;
    escapeAnswered = closeWhatEscapeCloses();
    return !escapeAnswered;
}

bool editorState::closeWhatEscapeCloses() {
    // An open value field closes in its own step, first in the next frame,
    // where the key's press is still counted.
    if (typing.open() || typing.closedJustNow()) return true;
    if (showHelp) {
        showHelp = false;
        return true;
    }
    return false;
}

void editorState::updateTitle() {
    // A leading "*" marks changes that no file holds.
    std::string next = hasUnsavedWork() ? "*" : "";
    next += "Tumbla Editor 55 - ";
    next += currentFileName;
    if (next != title) io.setTitle(title = next);  // the caption follows the title
}

void editorState::fitToWindow() {
    displayWidth = std::max(io.windowWidth(), smallestWindowWidth);
    displayHeight = std::max(io.windowHeight(), smallestWindowHeight);
    drawAreaWidth = displayWidth - toolbarWidth;
    toolbar->displayWidth = displayWidth;
    toolbar->displayHeight = displayHeight;
}

void editorState::updateTimeStep() { timeStep = 1.0; }

void editorState::enforceDrawWhenEmpty() {
    if (fig.allBalls.empty()) mode = figureMode::draw;
}

void editorState::animatePalette() {
    for (int r = 0; r < paletteSize; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (io.randomReal(0, 1000) > 990.0) paletteSteps[r][c] = -paletteSteps[r][c];
            if (paletteColours[r][c] >= 253) paletteSteps[r][c] = -2;
            if (paletteColours[r][c] <= 3) paletteSteps[r][c] = 2;
            paletteColours[r][c] += paletteSteps[r][c];
        }
    }
}

void editorState::noteFrameTime() {
    // The frame began when the wait for it ended.
    const int now = io.millisecs();
    timing.busyMs += now - frameMark;
    ++timing.frames;
    const int elapsed = now - timing.since;
    if (elapsed < 1000) return;
    timing.perSecond = timing.frames * 1000.0 / elapsed;
    timing.busyPerFrame = static_cast<double>(timing.busyMs) / timing.frames;
    timing.since = now;
    timing.frames = 0;
    timing.busyMs = 0;
}

// 63 frames a second. The clock counts whole milliseconds, so a frame is
// due on the first reading that is 16 ms past the mark.
bool editorState::frameDue() {
    return static_cast<double>(io.millisecs() - frameMark) >= 15.873015403747559;
}

// Short sleeps instead of a busy loop, as the platform's loop rests.
void editorState::waitForNextFrame() {
    while (!frameDue()) io.sleepMillisecs(1);
    frameMark = io.millisecs();
}

}  // namespace tumbla
