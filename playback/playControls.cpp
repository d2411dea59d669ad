// SPDX-License-Identifier: MIT
// Tab (or Pause) stops and restarts a Play run; "." advances a stopped run
// by exactly one frame. A stopped run holds still: no step, no main-ball
// rules, the view no longer follows the main ball, and a grabbed ball is
// only carried to the pointer.
#include "app/editorState.h"

namespace tumbla {

void editorState::handlePlaybackKeys() {
    // Asked every frame, so presses made in Draw mode are forgotten.
    const int pausePresses = io.keyHits(keyTab) + io.keyHits(keyPause);
    const int stepPresses = io.keyHits(keyPeriod);
    playback.stepOnce = false;
    if (mode != figureMode::play) {
        // A run starts unpaused; a mode change later in the frame must find
        // the step on.
        playback.paused = false;
        playback.advances = true;
        return;
    }
    if (pausePresses % 2 == 1) playback.paused = !playback.paused;
    if (stepPresses > 0) {
        if (playback.paused)
            playback.stepOnce = true;
        else
            playback.paused = true;
    }
    playback.advances = !playback.paused || playback.stepOnce;
}

bool editorState::playHoldsStill() const { return mode == figureMode::play && !playback.advances; }

void editorState::moveHeldBallWhilePaused() {
    if (!heldBall) return;
    const stepInput in = frameInput();
    if (heldBall->x == in.targetX && heldBall->y == in.targetY && heldBall->vx == 0.0 && heldBall->vy == 0.0)
        return;
    noteBallChange();  // joins the run's undo step
    fig.moveHeldBall(in);
}

}  // namespace tumbla
