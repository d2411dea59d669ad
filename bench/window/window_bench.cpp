// SPDX-License-Identifier: MIT
// Speed of drawing the large figure through the window platform: the same
// drawFigure as on the headless platform, now batching quads for OpenGL. No
// display is needed; SDL's offscreen driver gives a real OpenGL context.
//
//   SDL_VIDEODRIVER=offscreen build/window_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// "presented" adds present(): the batch drawn by the OpenGL driver and the
// buffers swapped. Without it the time is that of the editor and the batching.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/editorState.h"
#include "platform/sdl/sdlPlatform.h"
#include "tests/support/editorFigures.h"

using namespace tumbla;

namespace {

// One window for the whole program, as SDL allows, with the large grid.
struct windowWorld {
    sdlPlatform io{""};
    editorState ed{io};
    windowWorld() {
        ed.toolbar->editor = &ed;
        ed.openDisplay();
        ed.drawAreaWidth = ed.displayWidth - editorState::toolbarWidth;
        figures::addReferenceGrid(ed, figures::largeGridSide);
        ed.mode = figureMode::draw;
        ed.mainBall = ed.fig.allBalls.front();
    }
};

windowWorld& world() {
    static windowWorld w;
    return w;
}

// At zoom 1 the view is centred on the first ball, as Play mode puts it, and
// shows a corner of the grid; zoomed out to 0.08 it is centred on the grid's
// middle and shows most of it.
void drawLargeFigure(benchmark::State& state) {
    editorState& ed = world().ed;
    const double zoom = static_cast<double>(state.range(0)) / 1000;
    const bool presented = state.range(1) != 0;
    const ball* first = ed.fig.allBalls.front();
    const ball* last = ed.fig.allBalls.back();
    ed.viewCentreX = zoom == 1 ? first->x : (first->x + last->x) / 2;
    ed.viewCentreY = zoom == 1 ? first->y : (first->y + last->y) / 2;
    ed.zoom = zoom;
    ed.updateView();
    ed.activateBodies();
    // A first frame, untimed, grows the vertex buffers to this view's size.
    world().io.clearScreen();
    ed.drawFigure();
    if (presented) world().io.present();
    for (auto _ : state) {
        world().io.clearScreen();
        ed.drawFigure();
        if (presented) world().io.present();
    }
}
BENCHMARK(drawLargeFigure)
    ->ArgNames({"zoomPermille", "presented"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({80, 0})
    ->Args({80, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!world().io.windowError().empty()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
