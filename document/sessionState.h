// SPDX-License-Identifier: MIT
// What an editor keeps of its session besides the figure: the view as a
// frame leaves it, and what a recovery file brings back with the figure.
#pragma once

#include <string>

#include "physics/figure.h"

namespace tumbla {

// The editor's view at the end of a frame: the next frame simulates what
// lies in its edges.
struct viewState {
    double centreX = 0.0, centreY = 0.0, zoom = 1.0;
    worldRect edges;
};

// What besides the figure a recovery file keeps.
struct sessionState {
    figureMode mode = figureMode::draw;
    viewState view;
    int jumpState = 0;
    std::string fileName;
};

}  // namespace tumbla
