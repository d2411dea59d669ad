// SPDX-License-Identifier: MIT
// Pausing, stepping and rewinding a Play run: what the editor keeps about
// the run besides the figure itself.
#pragma once

#include <cstdint>

#include "playback/playRecord.h"

namespace tumbla {

// Whether this frame's Play step runs: not while paused, except in the one
// frame a "." asks for; and the run kept for rewinding.
struct playbackState {
    bool paused = false;
    bool stepOnce = false;   // "." while paused: this frame advances
    bool advances = true;    // this frame's step runs
    bool rewinding = false;  // "," is held in Play mode: the run goes backwards

    playRecord record;
    recordedStep pending;  // what this frame's step takes, gathered as the frame goes
    bool stepTaken = false;
    std::uint64_t editsSeen = 0;  // the history's count of changes when the record last took them
};

}  // namespace tumbla
