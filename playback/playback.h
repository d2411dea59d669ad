// SPDX-License-Identifier: MIT
// Pausing, stepping and rewinding a Play run: what the editor keeps about
// the run besides the figure itself.
#pragma once

namespace tumbla {

// Whether this frame's Play step runs: not while paused, except in the one
// frame a "." asks for.
struct playbackState {
    bool paused = false;
    bool stepOnce = false;  // "." while paused: this frame advances
    bool advances = true;   // this frame's step runs
};

}  // namespace tumbla
