// SPDX-License-Identifier: MIT
// Speed of writing and reading large figure files, and of drawing a large
// figure on the headless platform.
//
//   build/files_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/editorState.h"
#include "bench/benchWorld.h"
#include "tests/support/editorFigures.h"

using namespace tumbla;

namespace {

using world = benchWorld;

// A 316 x 316 grid: about 100,000 balls, 200,000 links and 600,000 tensions.
std::unique_ptr<world> largeFigure() {
    auto w = std::make_unique<world>();
    figures::gridSpec g;
    g.rows = g.columns = 316;
    g.spacing = 30;
    g.turnDegrees = 30;
    g.ball.radius = 6;
    figures::addGrid(w->ed, g);
    figures::finish(w->ed);
    return w;
}

const std::string path = "/tmp/tumbla-files-bench.tumbla";

void writeLargeFigure(benchmark::State& state) {
    auto w = largeFigure();
    for (auto _ : state) {
        w->ed.numberBalls();
        benchmark::DoNotOptimize(w->ed.writeFigureFile(path, figurePart::everything, headerStyle::spaced));
    }
}
BENCHMARK(writeLargeFigure)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void readLargeFigure(benchmark::State& state) {
    {
        auto w = largeFigure();
        w->ed.numberBalls();
        w->ed.writeFigureFile(path, figurePart::everything, headerStyle::spaced);
    }
    world w;
    for (auto _ : state) benchmark::DoNotOptimize(w.ed.readFigureFile(readMode::replace, path));
    std::remove(path.c_str());
}
BENCHMARK(readLargeFigure)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// drawFigure of the reference grid (10,000 balls, 19,800 links) or the large
// one (100,489 balls, 200,344 links), with the drawing calls recorded (as
// tests see them) or not. At zoom 1 the view is centred on the first ball, as
// Play mode puts it, and shows a corner of the grid; zoomed out to 0.08 it is
// centred on the grid's middle and shows most of it.
void drawReferenceFigure(benchmark::State& state) {
    const int side = static_cast<int>(state.range(1));
    const double zoom = static_cast<double>(state.range(2)) / 1000;
    auto w = referenceFigure(1, side, figureMode::draw);
    editorState& ed = w->ed;
    if (zoom != 1) {
        const ball* last = ed.fig.allBalls.back();
        ed.viewCentreX = (ed.mainBall->x + last->x) / 2;
        ed.viewCentreY = (ed.mainBall->y + last->y) / 2;
    }
    ed.zoom = zoom;
    ed.updateView();
    ed.activateBodies();
    w->io.recordCalls = state.range(0) != 0;
    ed.drawFigure();  // untimed: the first frame grows the buffers
    for (auto _ : state) {
        w->io.clearScreen();
        ed.drawFigure();
    }
}
BENCHMARK(drawReferenceFigure)
    ->ArgNames({"recorded", "side", "zoomPermille"})
    ->Args({0, figures::referenceGridSide, 1000})
    ->Args({1, figures::referenceGridSide, 1000})
    ->Args({0, figures::largeGridSide, 1000})
    ->Args({1, figures::largeGridSide, 1000})
    ->Args({0, figures::largeGridSide, 80})
    ->Args({1, figures::largeGridSide, 80})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
