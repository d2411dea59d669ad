// SPDX-License-Identifier: MIT
// Rewinding a Play run of the reference figure (the 100 x 100 grid of
// physics_bench, in view, in Play mode).
//
//   build/playback_bench
//
// rewindLastMinute plays the figure for the 3,780 frames the record keeps
// (60 s at 63 frames a second, untimed), then holds "," for as many frames,
// each a whole editor frame: it reports the first frame's time and the
// others' mean, 99th-percentile and longest times (the target is a frame's
// 15.9 ms), how many frames the rewind had to re-run at once because they
// were not ready (0 once a rewind is under way), and the memory the record
// held. Set its frames beside physics_bench's playFrame, a whole Play frame
// (which includes the record). recordFrame is what the record adds to a
// Play frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/editorState.h"
#include "bench/benchWorld.h"

using namespace tumbla;

namespace {

using world = benchWorld;

void frame(world& w) {
    w.io.clock += 16;
    w.ed.runFrame();
}

void rewindLastMinute(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto w = referenceFigure(static_cast<int>(state.range(0)));
        const int frames = w->ed.playback.record.framesKept;
        for (int i = 0; i <= frames; ++i) frame(*w);
        const double recordMB = static_cast<double>(w->ed.playback.record.bytes()) / (1 << 20);
        const int firstKept = w->ed.playback.record.firstFrame();
        w->io.pressKey(keyComma);
        // The rewind's first frame also builds the record's own figure and
        // takes its first step, which lays out the solver's lists.
        const auto first = std::chrono::steady_clock::now();
        frame(*w);
        const double firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
        std::vector<double> ms;
        ms.reserve(frames);
        state.ResumeTiming();
        while (w->ed.playback.record.frame() > firstKept) {
            const auto start = std::chrono::steady_clock::now();
            frame(*w);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.PauseTiming();
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (double m : ms) sum += m;
        state.counters["framesBack"] = static_cast<double>(ms.size() + 1);
        state.counters["firstMs"] = firstMs;
        state.counters["meanMs"] = sum / static_cast<double>(ms.size());
        state.counters["p99Ms"] = ms[ms.size() * 99 / 100];
        state.counters["longestMs"] = ms.back();
        state.counters["over15.9ms"] = static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double m) { return m > 15.9; }));
        state.counters["onDemand"] = w->ed.playback.record.framesComputedOnDemand;
        state.counters["recordMB"] = recordMB;
        state.counters["keySpacing"] = w->ed.playback.record.keySpacing();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(rewindLastMinute)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// What the record adds to a Play frame: the step's input and the motion of
// every ball, and a key every 32 frames.
void recordFrame(benchmark::State& state) {
    auto w = referenceFigure(1);
    frame(*w);
    playRecord& record = w->ed.playback.record;
    const recordedStep step = w->ed.playback.pending;
    for (auto _ : state) record.noteStep(w->ed.fig, step);
}
BENCHMARK(recordFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->ComputeStatistics("min", least);

}  // namespace

BENCHMARK_MAIN();
