// SPDX-License-Identifier: MIT
// The editor every benchmark runs on: the headless platform, its draw calls
// not recorded, and a fixed random seed.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "app/editorState.h"
#include "app/taskThreads.h"
#include "platform/headless/headlessPlatform.h"
#include "tests/support/editorFigures.h"
#include "tools/runner.h"

namespace tumbla {

struct benchWorld {
    headlessPlatform io;
    // The figure's own helpers when a benchmark sets their number; made
    // before the editor, so they outlive its figure.
    std::unique_ptr<taskThreads> physicsHelpers;
    editorState ed{io};
    explicit benchWorld(int seed = 1) {
        prepareHeadlessEditor(ed, io, seed);
        io.recordCalls = false;
    }
};

// The least of the repetitions: the figure least disturbed by other work.
inline double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The reference figure (figures::addReferenceGrid), or the grid of the
// given side, in view, in Play mode unless told, its physics on the given
// number of threads (the caller and threads - 1 helpers).
inline std::unique_ptr<benchWorld> referenceFigure(int threads, int side = figures::referenceGridSide,
                                                   figureMode mode = figureMode::play) {
    auto w = std::make_unique<benchWorld>();
    figures::addReferenceGrid(w->ed, side);
    w->physicsHelpers = std::make_unique<taskThreads>(threads - 1);
    w->ed.fig.tasks = w->physicsHelpers.get();
    w->ed.mode = mode;
    w->ed.mainBall = w->ed.fig.allBalls.front();
    w->ed.viewCentreX = w->ed.mainBall->x;  // where Play mode's view puts it
    w->ed.viewCentreY = w->ed.mainBall->y;
    w->ed.updateView();
    return w;
}

// The reference figure paired with itself by a virtual link from its first
// ball to its second: each of its balls meets each of its links and balls.
inline std::unique_ptr<benchWorld> selfPairedReferenceFigure(int threads, int side = figures::referenceGridSide,
                                                             figureMode mode = figureMode::play) {
    auto w = referenceFigure(threads, side, mode);
    figures::addVirtualLink(w->ed, w->ed.fig.allBalls[0], w->ed.fig.allBalls[1]);
    w->ed.fig.regroup();
    return w;
}

}  // namespace tumbla
