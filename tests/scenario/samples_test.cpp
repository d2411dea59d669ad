// SPDX-License-Identifier: MIT
// The sample figures of figures/: each opens the way "Open" and the runner's
// --open read it, keeps together through 600 frames of Play (every position
// finite, nothing fallen out of the world, no link stretched or squeezed by
// more than half its rest length at any frame), and saves to a file that
// reads back to the same figure; a snapshot of each writes the same bytes
// as the figure it was taken from. Added with "Add Object" in Draw mode,
// they arrive whole at any view. The samples are also exactly what
// tools/makeFigures writes, so they cannot drift from their generator.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/sanitizers.h"
#include "tests/unit/files_testing.h"
#include "tools/runner.h"

namespace tumbla::fixtures {
namespace {

const std::string samplesFolder = std::string(TUMBLA_SOURCE_DIR) + "/figures";

std::vector<std::string> sampleNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(samplesFolder, error))
        if (entry.path().extension() == ".tumbla") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct counts {
    std::size_t balls = 0, links = 0, tensions = 0, virtualLinks = 0;
    bool operator==(const counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const counts& c) {
    return out << c.balls << " balls, " << c.links << " links, " << c.tensions << " tensions, "
               << c.virtualLinks << " virtual links";
}

// An editor prepared as the runner prepares it, with a figure opened.
struct openedFigure {
    headlessPlatform io;
    editorState ed{io};
    bool read = false;

    openedFigure() {
        prepareHeadlessEditor(ed, io, 1);
        io.recordCalls = false;
    }

    explicit openedFigure(const std::string& path) : openedFigure() {
        read = ed.readFigureFile(readMode::replace, path);
    }

    counts size() const {
        return {ed.fig.allBalls.size(), ed.fig.allLinks.size(), ed.fig.allTensions.size(), ed.fig.virtualLinks.size()};
    }

    // Centres the view on the figure's balls, zoomed out as far as needed to
    // show all of them.
    void viewWholeFigure() {
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (const ball* b : ed.fig.allBalls) {
            minX = std::min(minX, b->x - b->radius), maxX = std::max(maxX, b->x + b->radius);
            minY = std::min(minY, b->y - b->radius), maxY = std::max(maxY, b->y + b->radius);
        }
        ed.viewCentreX = (minX + maxX) / 2.0;
        ed.viewCentreY = (minY + maxY) / 2.0;
        ed.zoom = std::min({1.0, 780.0 / (maxX - minX), 700.0 / (maxY - minY)});
    }

    // Empty when every position is finite and every link within the given
    // share (by default half) of its rest length of it; otherwise what is
    // wrong first.
    std::string fault(double slack = 0.5) const {
        for (std::size_t i = 0; i < ed.fig.allBalls.size(); ++i) {
            const ball* b = ed.fig.allBalls[i];
            if (!std::isfinite(b->x) || !std::isfinite(b->y))
                return "ball " + std::to_string(i + 1) + " is at (" + std::to_string(b->x) + ", " +
                       std::to_string(b->y) + ")";
        }
        for (std::size_t i = 0; i < ed.fig.allLinks.size(); ++i) {
            const link* l = ed.fig.allLinks[i];
            const double dx = l->ballB->x - l->ballA->x, dy = l->ballB->y - l->ballA->y;
            const double length = std::sqrt(dx * dx + dy * dy);
            if (std::fabs(length - l->restLength) > slack * l->restLength) {
                std::ostringstream why;
                why << "link " << i + 1 << " (balls " << l->ballA->number << " and " << l->ballB->number
                    << ") is " << length << " long, its rest length " << l->restLength;
                return why.str();
            }
        }
        return "";
    }
};

// Under AddressSanitizer a frame of the 10,000-ball grid costs about ten
// times what it costs in a normal build; there a shorter run of it keeps
// the check affordable.
int framesToPlay(const counts& c) {
#if defined(TUMBLA_UNDER_ASAN)
    if (c.balls > 1000) return 60;
#else
    (void)c;
#endif
    return 600;
}

class sampleFigure : public testing::TestWithParam<std::string> {};

TEST_P(sampleFigure, opensPlaysAndSavesBack) {
    const std::string path = samplesFolder + "/" + GetParam();
    openedFigure figure(path);
    ASSERT_TRUE(figure.read) << path;
    const counts opened = figure.size();
    ASSERT_GT(opened.balls, 1u);
    ASSERT_GT(opened.links, 0u);

    // The first ball becomes the main ball; the file already gives it the
    // values the editor would force on it, so what opens is what plays.
    const ball* main = figure.ed.fig.allBalls.front();
    EXPECT_EQ(main->radius, 20.0);
    EXPECT_EQ(main->mass, 1.0);
    EXPECT_EQ(main->rolls, rolling::rolls);
    EXPECT_EQ(main->anchored, anchoring::free);
    EXPECT_EQ(main->kind, entityKind::normal);

    figure.viewWholeFigure();
    figure.ed.mode = figureMode::play;
    const int frames = framesToPlay(opened);
    for (int frame = 0; frame < frames; ++frame) {
        ASSERT_TRUE(runFrames(figure.ed, figure.io, {}, frame, 1));
        const std::string fault = figure.fault();
        ASSERT_EQ(fault, "") << "after frame " << frame;
    }
    EXPECT_EQ(figure.ed.mode, figureMode::play);
    EXPECT_EQ(figure.size(), opened) << "something fell out of the world";

    scratchFolder folder;
    const std::string saved = folder / "saved.tumbla";
    figure.ed.numberBalls();
    ASSERT_TRUE(figure.ed.writeFigureFile(saved, figurePart::everything, headerStyle::spaced));
    openedFigure again(saved);
    ASSERT_TRUE(again.read);
    EXPECT_EQ(again.size(), opened);
    ASSERT_TRUE(again.ed.writeFigureFile(folder / "again.tumbla", figurePart::everything, headerStyle::spaced));
    EXPECT_TRUE(slurp(folder / "again.tumbla") == slurp(saved)) << "the saved figure reads back differently";
}

// The bytes a sample saves after 600 frames in Draw mode and in Play mode,
// run as the runner runs it (`tumbla-run --open FILE [--play] --frames 600
// --save OUT`), hashed. None of their balls reaches the tension load limit,
// so these are the bytes they gave before it was set.
std::uint64_t savedBytesHash(const std::string& name, figureMode mode, int frames) {
    openedFigure figure(samplesFolder + "/" + name);
    EXPECT_TRUE(figure.read);
    figure.ed.mode = mode;
    EXPECT_TRUE(runFrames(figure.ed, figure.io, {}, 0, frames));
    scratchFolder folder;
    const std::string saved = folder / "saved.tumbla";
    figure.ed.numberBalls();
    EXPECT_TRUE(figure.ed.writeFigureFile(saved, figurePart::everything, headerStyle::spaced));
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : slurp(saved)) h = (h ^ c) * 1099511628211ull;
    return h;
}

TEST(sampleFigures, playAndDrawToTheBytesTheyAlwaysGave) {
    struct savedRun {
        const char* name;
        std::uint64_t draw, play;
    };
    const savedRun runs[] = {
        {"climb-and-jump.tumbla", 5496259038875118242u, 1242316828295716232u},
        {"every-kind.tumbla", 669983795805028859u, 16029294167290719147u},
        {"jelly-square.tumbla", 2483443298560180544u, 15753735183686140737u},
        {"rope-bridge.tumbla", 894766565281424916u, 390959473215453936u},
        {"soft-pile.tumbla", 17088797802302147246u, 10212593169464613030u},
        {"soft-wheel.tumbla", 18357253033981576142u, 8013244235298569438u},
        {"turned-grid-100.tumbla", 14940543749895647006u, 2855785224329922845u},
    };
    EXPECT_EQ(std::size(runs), sampleNames().size());
    for (const savedRun& run : runs) {
        openedFigure figure(samplesFolder + "/" + run.name);
        ASSERT_TRUE(figure.read) << run.name;
        if (framesToPlay(figure.size()) < 600) continue;  // too slow under AddressSanitizer
        EXPECT_EQ(savedBytesHash(run.name, figureMode::draw, 600), run.draw)
            << run.name << ", Draw mode";
        EXPECT_EQ(savedBytesHash(run.name, figureMode::play, 600), run.play)
            << run.name << ", Play mode";
    }
}

// Placing a figure anywhere rounds its positions differently, so a sample
// must not hang on exact values: with every coordinate moved by one unit in
// the last place, up and down in turn, each keeps every ball, at finite
// places, and its shape, through 600 frames of Draw mode and of Play.
TEST_P(sampleFigure, survivesEveryCoordinateMovedOneUlp) {
    for (const figureMode mode : {figureMode::draw, figureMode::play}) {
        openedFigure figure(samplesFolder + "/" + GetParam());
        ASSERT_TRUE(figure.read);
        const counts opened = figure.size();
        bool up = false;
        for (ball* b : figure.ed.fig.allBalls)
            for (double* v : {&b->x, &b->y, &b->anchorX, &b->anchorY}) {
                *v = std::nextafter(*v, (up = !up) ? INFINITY : -INFINITY);
                if (v == &b->x) b->prevX = b->x;
                if (v == &b->y) b->prevY = b->y;
            }
        figure.viewWholeFigure();
        figure.ed.mode = mode;
        const char* modeName = mode == figureMode::draw ? "Draw" : "Play";
        const int frames = framesToPlay(opened);
        for (int frame = 0; frame < frames; frame += 50) {
            ASSERT_TRUE(runFrames(figure.ed, figure.io, {}, frame, std::min(50, frames - frame)));
            ASSERT_EQ(figure.size(), opened) << modeName << " mode, after frame " << frame + 50;
            const std::string fault = figure.fault();
            ASSERT_EQ(fault, "") << modeName << " mode, after frame " << frame + 50;
        }
    }
}

// A snapshot is a value: written on another thread while the editor plays
// on, it gives the bytes the whole figure gave when the snapshot was taken;
// so does a later snapshot that shares most of its chunks with that one.
TEST_P(sampleFigure, snapshotWritesTheBytesOfTheFigureItWasTakenFrom) {
    openedFigure figure(samplesFolder + "/" + GetParam());
    ASSERT_TRUE(figure.read);
    figure.viewWholeFigure();
    figure.ed.mode = figureMode::play;
    scratchFolder folder;
    for (int round = 0; round < 2; ++round) {
        const std::string live = folder / "live.tumbla", written = folder / "snapshot.tumbla";
        ASSERT_TRUE(figure.ed.writeFigureFile(live, figurePart::everything, headerStyle::spaced));
        figureSnapshot snapshot;
        figure.ed.captureFigure(snapshot);
        bool wrote = false;
        std::thread writer([&] { wrote = writeSnapshotFile(snapshot, written); });
        ASSERT_TRUE(runFrames(figure.ed, figure.io, {}, 30 * round, 30));
        writer.join();
        ASSERT_TRUE(wrote);
        EXPECT_TRUE(slurp(written) == slurp(live)) << "round " << round;
    }
}

// "Add Object" in Draw mode brings a sample whole wherever the view is:
// every ball arrives and stays, every link keeps its length, though placing
// the figure rounds each ball's position differently with each view, and
// the balls the file anchors stay anchored where the figure puts them.
// (The reference grid is left out: taller than the room above the world's
// floor at most views, it cannot arrive whole.)
TEST(sampleFigures, arriveWholeThroughAddObjectWhereverTheViewIs) {
    struct view {
        double x, y, zoom;
    };
    for (const std::string& name : sampleNames()) {
        if (name == "turned-grid-100" + std::string(figureFileExtension)) continue;
        const std::string path = samplesFolder + "/" + name;
        const openedFigure original(path);
        const counts inFile = original.size();
        for (view v : {view{0, 350, 1}, view{500, 0, 1}, view{-333.3, 1234.56, 1},
                       view{12345.6, -2500.2, 2}}) {
            const std::string where =
                name + " at view (" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
            openedFigure figure;
            figure.ed.viewCentreX = v.x, figure.ed.viewCentreY = v.y, figure.ed.zoom = v.zoom;
            figure.ed.mode = figureMode::draw;
            ASSERT_TRUE(runFrames(figure.ed, figure.io, {}, 0, 1));  // places the toolbar
            const toolbarButton& add = figure.ed.toolbar->addObjectButton;
            const std::string x = std::to_string(static_cast<int>(add.x + add.width / 2));
            const std::string y = std::to_string(static_cast<int>(add.y + add.height / 2));
            std::vector<scriptEvent> events;
            std::string error;
            ASSERT_TRUE(parseScript("1 dialog " + path + "\n1 mouse-move " + x + " " + y +
                                        "\n1 button-down 1\n2 button-up 1\n2 mouse-move 1023 699\n",
                                    events, error))
                << error;
            ASSERT_TRUE(runFrames(figure.ed, figure.io, events, 1, 120));
            ASSERT_EQ(figure.size(), inFile) << where;
            EXPECT_EQ(figure.fault(0.01), "") << where;
            for (std::size_t i = 0; i < inFile.balls; ++i) {
                const ball* b = figure.ed.fig.allBalls[i];
                // The relaxation passes move an anchored ball a little after it is pinned.
                const bool pinnedInPlace =
                    b->anchored == anchoring::free || std::hypot(b->anchorX - b->x, b->anchorY - b->y) < 1e-6;
                if (b->anchored == original.ed.fig.allBalls[i]->anchored && pinnedInPlace) continue;
                ADD_FAILURE() << where << ": ball " << i + 1 << " is at (" << b->x << ", " << b->y
                              << "), anchored " << static_cast<int>(b->anchored) << " at (" << b->anchorX << ", "
                              << b->anchorY << ")";
                break;
            }
        }
    }
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(0, info.param.size() - 4);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(figures, sampleFigure, testing::ValuesIn(sampleNames()), testName);

// The committed samples are the generator's output to the byte.
TEST(sampleFigures, areWhatTheGeneratorWrites) {
    scratchFolder folder;
    const std::string command =
        std::string(TUMBLA_BINARY_DIR) + "/makeFigures '" + folder.path + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::string> names = sampleNames();
    EXPECT_EQ(folder.entries(), static_cast<int>(names.size()));
    for (const std::string& name : names)
        EXPECT_TRUE(slurp(folder / name) == slurp(samplesFolder + "/" + name))
            << name << " differs from what build/makeFigures writes: run it again";
}

}  // namespace
}  // namespace tumbla::fixtures
