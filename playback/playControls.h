// SPDX-License-Identifier: MIT
// The keys that pause, step and rewind a Play run, and the record the run
// keeps for rewinding, as the editor drives them each frame. It works on
// what it is handed (the figure and its session, the run's state, the undo
// history, which takes and restores the figure's snapshots) and keeps
// nothing of its own.
#pragma once

#include "document/sessionState.h"
#include "editing/figureHistory.h"
#include "playback/playback.h"

namespace tumbla {

class editContext;

// The view as a frame leaves it, and a view taken back.
viewState currentView(const editContext& e);
void showView(editContext& e, const viewState& v);

// Play mode, and this frame's step does not run.
bool playHoldsStill(const editContext& e, const playbackState& playback);

class playControls {
public:
    playControls(editContext& edit, playbackState& playback, figureHistory history)
        : e(edit), playback(playback), history(history) {}

    void handleKeys();  // Tab or Pause, ".", ","
    void rewindOneFrame();  // the run's frame before the one shown
    void beginRecord();
    // This frame's step took `in`; heldPlace names its held ball by its
    // place in the figure's list (-1 for none).
    void noteStep(const stepInput& in, int heldPlace);
    void recordFrame();  // after the frame: its step, or a change made otherwise

private:
    editContext& e;
    playbackState& playback;
    figureHistory history;
};

}  // namespace tumbla
