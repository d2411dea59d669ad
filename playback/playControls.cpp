// SPDX-License-Identifier: MIT
// Tab (or Pause) stops and restarts a Play run; "." advances a stopped run
// by exactly one frame; holding "," runs it backwards a frame a frame and
// leaves it stopped. A stopped run holds still: no step, no main-ball rules,
// the view no longer follows the main ball, and a grabbed ball is only
// carried to the pointer. Going on from an earlier frame replaces what had
// followed it.
#include <utility>

#include "app/editorState.h"

namespace tumbla {

void editorState::handlePlaybackKeys() {
    // Asked every frame, so presses made in Draw mode are forgotten.
    const int pausePresses = io.keyHits(keyTab) + io.keyHits(keyPause);
    const int stepPresses = io.keyHits(keyPeriod);
    playback.stepOnce = false;
    playback.rewinding = false;
    if (mode != figureMode::play) {
        // A run starts unpaused; a mode change later in the frame must find
        // the step on.
        playback.paused = false;
        playback.advances = true;
        if (playback.record.running()) playback.record.clear();
        return;
    }
    if (!playback.record.running()) beginPlayRecord();
    if (pausePresses % 2 == 1) playback.paused = !playback.paused;
    if (stepPresses > 0) {
        if (playback.paused)
            playback.stepOnce = true;
        else
            playback.paused = true;
    }
    playback.rewinding = io.keyDown(keyComma);
    if (playback.rewinding) rewindOneFrame();
    playback.advances = !playback.paused || playback.stepOnce;
    if (playback.paused) playback.record.prepareEarlierFrames();
}

bool editorState::playHoldsStill() const { return mode == figureMode::play && !playback.advances; }

void editorState::rewindOneFrame() {
    playback.paused = true;
    playback.stepOnce = false;
    playRecord& record = playback.record;
    // A change made earlier in this frame becomes part of the record at the
    // frame's end; until then the figure is not the frame the record shows.
    if (history.editsMade != playback.editsSeen || !record.sameStructure(fig)) return;
    if (record.frame() <= record.firstFrame()) {
        showStatus("Rewound to the earliest frame kept");
        return;
    }
    const playRecord::shownFrame shown = record.stepBack();
    if (shown.restoreFirst) restoreFigure(*shown.restoreFirst);
    applyMotion(fig, *shown.motion);
    showView(shown.motion->view);
    noteMotion();
}

viewState editorState::currentView() const {
    viewState v;
    v.centreX = viewCentreX;
    v.centreY = viewCentreY;
    v.zoom = zoom;
    v.edges = visibleWorld();
    return v;
}

void editorState::showView(const viewState& v) {
    viewCentreX = v.centreX;
    viewCentreY = v.centreY;
    zoom = v.zoom;
    viewLeft = v.edges.left;
    viewRight = v.edges.right;
    viewTop = v.edges.top;
    viewBottom = v.edges.bottom;
}

void editorState::beginPlayRecord() {
    figureSnapshot now;
    captureFigure(now);
    playback.record.startRun(fig, std::move(now), currentView());
    playback.editsSeen = history.editsMade;
}

void editorState::notePlayStep(const motionInput& in) {
    recordedStep& step = playback.pending;
    step.input = in;
    step.input.heldBall = nullptr;  // a place in the list names it instead
    step.input.mainBall = nullptr;  // always the first ball
    step.heldAtStep = placeInFigure(in.heldBall);
    playback.stepTaken = true;
}

void editorState::recordPlayFrame() {
    const bool stepped = std::exchange(playback.stepTaken, false);
    playRecord& record = playback.record;
    if (mode != figureMode::play) {
        if (record.running()) record.clear();
        return;
    }
    if (!record.running()) {
        beginPlayRecord();
        return;
    }
    if (stepped) {
        playback.pending.viewAfter = currentView();
        record.noteStep(fig, playback.pending);
    }
    if (history.editsMade != playback.editsSeen || !record.sameStructure(fig)) {
        figureSnapshot now;
        captureFigure(now);
        record.noteEdit(fig, std::move(now), currentView());
        playback.editsSeen = history.editsMade;
    }
}

}  // namespace tumbla
