// SPDX-License-Identifier: MIT
// Cost of keeping unsaved work on a large figure.
//
//   build/recovery_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// The figure: a 250 x 400 grid of 100,000 balls linked along rows and columns
// (199,350 links), its tensions generated.
//   autosaveStart: what the frame in which a background write starts spends
//     on it: a snapshot of the figure, handed to the writer's thread.
//     Arg 0: one ball changed since the last snapshot (Draw mode).
//     Arg 1: every ball moved (Play mode, the dearest case).
//   recoveryWrite: the write itself, which runs on the writer's thread.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "app/editorState.h"
#include "bench/benchWorld.h"
#include "tests/support/editorFigures.h"

using namespace tumbla;

namespace {

struct recoveryWorld : benchWorld {
    std::string folder;
    recoveryWorld() {
        char name[] = "/tmp/tumbla-recovery-bench-XXXXXX";
        folder = mkdtemp(name);
        ed.recovery.folder = folder;
        ed.restoreUnsavedWork();
        figures::gridSpec g;
        g.rows = 250;
        g.columns = 400;
        g.spacing = 30;
        figures::addGrid(ed, g);
        figures::finish(ed);
        ed.mode = figureMode::draw;
        ed.noteChange();
        ed.endFrameHistory();
    }
    ~recoveryWorld() {
        ed.recovery.writer.wait();
        std::filesystem::remove_all(folder);
    }
};

recoveryWorld& bigFigure() {
    static auto w = std::make_unique<recoveryWorld>();
    return *w;
}

void autosaveStart(benchmark::State& state) {
    recoveryWorld& w = bigFigure();
    const bool play = state.range(0) == 1;
    editorState& ed = w.ed;
    for (auto _ : state) {
        state.PauseTiming();
        ed.recovery.writer.wait();
        if (play) {
            for (ball* b : ed.fig.allBalls) b->y += 0.5;
        } else {
            ed.fig.allBalls[500]->y += 0.5;
        }
        ed.noteMotion();
        ed.recovery.writeSoon = true;
        state.ResumeTiming();
        ed.keepUnsavedWork();
    }
}
BENCHMARK(autosaveStart)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

void recoveryWrite(benchmark::State& state) {
    recoveryWorld& w = bigFigure();
    figureSnapshot snapshot;
    w.ed.captureFigure(snapshot);
    const sessionState session = w.ed.currentSession();
    std::string error;
    for (auto _ : state) writeRecoveryFile(snapshot, session, w.folder + "/written.tumbla", error);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(w.folder + "/written.tumbla")) / (1 << 20);
}
BENCHMARK(recoveryWrite)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
