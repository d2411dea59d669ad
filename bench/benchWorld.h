// SPDX-License-Identifier: MIT
// The editor every benchmark runs on: the headless platform, its draw calls
// not recorded, and a fixed random seed.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "app/editorState.h"
#include "platform/headless/headlessPlatform.h"
#include "tests/support/editorFigures.h"
#include "tools/runner.h"

namespace tumbla {

struct benchWorld {
    headlessPlatform io;
    editorState ed{io};
    explicit benchWorld(int seed = 1) {
        prepareHeadlessEditor(ed, io, seed);
        io.recordCalls = false;
    }
};

// The least of the repetitions: the figure least disturbed by other work.
inline double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The reference figure (figures::addReferenceGrid) in view, in Play mode,
// its physics on the given number of threads.
inline std::unique_ptr<benchWorld> referenceFigure(int threads) {
    auto w = std::make_unique<benchWorld>();
    figures::addReferenceGrid(w->ed);
    w->ed.fig.physicsThreads = threads;
    w->ed.mode = figureMode::play;
    w->ed.mainBall = w->ed.fig.allBalls.front();
    w->ed.updateView();
    return w;
}

}  // namespace tumbla
