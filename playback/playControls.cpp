// SPDX-License-Identifier: MIT
// Tab (or Pause) stops and restarts a Play run; "." advances a stopped run
// by exactly one frame; holding "," runs it backwards a frame a frame and
// leaves it stopped. A stopped run holds still: no step, no main-ball rules,
// the view no longer follows the main ball, and a grabbed ball is only
// carried to the pointer. Going on from an earlier frame replaces what had
// followed it.
#include <utility>

#include "playback/playControls.h"

#include "editing/editContext.h"

namespace tumbla {

void playControls::handleKeys() {
    // Asked every frame, so presses made in Draw mode are forgotten.
    const int pausePresses = e.io.keyHits(keyTab) + e.io.keyHits(keyPause);
    const int stepPresses = e.io.keyHits(keyPeriod);
    playback.stepOnce = false;
    playback.rewinding = false;
    if (e.mode != figureMode::play) {
        // A run starts unpaused; a mode change later in the frame must find
        // the step on.
        playback.paused = false;
        playback.advances = true;
        if (playback.record.running()) playback.record.clear();
        return;
    }
    if (!playback.record.running()) beginRecord();
    if (pausePresses % 2 == 1) playback.paused = !playback.paused;
    if (stepPresses > 0) {
        if (playback.paused)
            playback.stepOnce = true;
        else
            playback.paused = true;
    }
    playback.rewinding = e.io.keyDown(keyComma);
    if (playback.rewinding) rewindOneFrame();
    playback.advances = !playback.paused || playback.stepOnce;
    if (playback.paused) playback.record.prepareEarlierFrames();
}

bool playHoldsStill(const editContext& e, const playbackState& playback) {
    return e.mode == figureMode::play && !playback.advances;
}

void playControls::rewindOneFrame() {
    playback.paused = true;
    playback.stepOnce = false;
    playRecord& record = playback.record;
    // A change made earlier in this frame becomes part of the record at the
    // frame's end; until then the figure is not the frame the record shows.
    if (history.editsMade() != playback.editsSeen || !record.sameStructure(e.fig)) return;
    if (record.frame() <= record.firstFrame()) {
        e.showStatus("Rewound to the earliest frame kept");
        return;
    }
    const playRecord::shownFrame shown = record.stepBack();
    if (shown.restoreFirst) history.restoreFigure(*shown.restoreFirst);
    applyMotion(e.fig, *shown.motion);
    showView(e, shown.motion->view);
    history.noteMotion();
}

viewState currentView(const editContext& e) {
    viewState v;
    v.centreX = e.viewCentreX;
    v.centreY = e.viewCentreY;
    v.zoom = e.zoom;
    v.edges = e.visibleWorld();
    return v;
}

void showView(editContext& e, const viewState& v) {
    e.viewCentreX = v.centreX;
    e.viewCentreY = v.centreY;
    e.zoom = v.zoom;
    e.viewLeft = v.edges.left;
    e.viewRight = v.edges.right;
    e.viewTop = v.edges.top;
    e.viewBottom = v.edges.bottom;
}

void playControls::beginRecord() {
    figureSnapshot now;
    history.captureFigure(now);
    playback.record.startRun(e.fig, std::move(now), currentView(e));
    playback.editsSeen = history.editsMade();
}

void playControls::noteStep(const stepInput& in, int heldPlace) {
    recordedStep& step = playback.pending;
    // The rectangle is the one the frame activated last, which a tool may
    // have done again in the middle of the step.
    const worldRect simulated = step.input.activeView;
    step.input = valuesOf(in);
    step.input.activeView = simulated;
    step.heldAtStep = heldPlace;
    playback.stepTaken = true;
}

void playControls::recordFrame() {
    const bool stepped = std::exchange(playback.stepTaken, false);
    playRecord& record = playback.record;
    if (e.mode != figureMode::play) {
        if (record.running()) record.clear();
        return;
    }
    if (!record.running()) {
        beginRecord();
        return;
    }
    if (stepped) {
        playback.pending.viewAfter = currentView(e);
        record.noteStep(e.fig, playback.pending);
    }
    if (history.editsMade() != playback.editsSeen || !record.sameStructure(e.fig)) {
        figureSnapshot now;
        history.captureFigure(now);
        record.noteEdit(e.fig, std::move(now), currentView(e));
        playback.editsSeen = history.editsMade();
    }
}

}  // namespace tumbla
