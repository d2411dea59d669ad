// SPDX-License-Identifier: MIT
// Finding the figure again: Home frames every ball, the wheel zooms about
// the pointer, the middle button drags the world along, and the pan keys
// move the view the same number of pixels at any zoom.
#include <climits>
#include <cmath>
#include <vector>

#include "tests/scenario/editing_harness.h"
#include "tests/support/editorFigures.h"

namespace tumbla {
namespace {

struct viewControls : editingHarness {
    void tapKey(int key) {
        keyDown(key);
        frames(1);
        keyUp(key);
    }

    void setView(double centreX, double centreY, double zoom) {
        editor.viewCentreX = centreX;
        editor.viewCentreY = centreY;
        editor.zoom = zoom;
    }

    // The world point under the pointer, within a few units in the last
    // place of the larger of its coordinates.
    static void expectSamePoint(double x0, double y0, double x1, double y1) {
        const double scale = std::max({1.0, std::fabs(x0), std::fabs(y0)});
        EXPECT_NEAR(x1, x0, 1e-12 * scale);
        EXPECT_NEAR(y1, y0, 1e-12 * scale);
    }
};

TEST_F(viewControls, homeFramesEveryBall) {
    struct row {
        const char* name;
        std::vector<std::pair<double, double>> balls;
    };
    const row rows[] = {
        {"a small figure far away", {{52000, -81000}, {52600, -80500}, {52300, -80900}}},
        {"one ball near, one far", {{0, 300}, {40000, 200}}},
        {"a single ball", {{-7000, 2500}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        editor.clearScene();
        for (auto [x, y] : r.balls) figures::addBall(editor, x, y, 20);
        figures::finish(editor);
        setView(0, 350, 1);
        tapKey(keyHome);
        frames(1);  // what the view shows now is simulated and drawn
        EXPECT_GE(editor.zoom, zoomLowest);
        EXPECT_LE(editor.zoom, zoomHighest);
        int drawn = 0;
        for (const drawCall& c : io.calls) drawn += c.kind == drawCall::imageCall && c.image == editor.ballImage;
        EXPECT_EQ(drawn, static_cast<int>(r.balls.size()));
        for (const ball* b : editor.fig.allBalls) {
            EXPECT_GE(editor.screenOf(*b).x - editor.screenOf(*b).radius, 0.0);
            EXPECT_LE(editor.screenOf(*b).x + editor.screenOf(*b).radius, editor.drawAreaWidth);
            EXPECT_GE(editor.screenOf(*b).y - editor.screenOf(*b).radius, 0.0);
            EXPECT_LE(editor.screenOf(*b).y + editor.screenOf(*b).radius, editor.displayHeight);
        }
    }
}

TEST_F(viewControls, homeStaysWithinTheZoomLimits) {
    // Wider than the lowest zoom can show: as far out as it goes, centred.
    figures::addBall(editor, -1e6, 0, 20);
    figures::addBall(editor, 1e6, 100, 20);
    figures::finish(editor);
    tapKey(keyHome);
    EXPECT_EQ(editor.zoom, zoomLowest);
    EXPECT_EQ(editor.viewCentreX, 0.0);
    EXPECT_EQ(editor.viewCentreY, 50.0);
    // Nothing at all: the view the editor starts with.
    editor.clearScene();
    setView(9000, -9000, 42);
    tapKey(keyHome);
    EXPECT_EQ(editor.viewCentreX, 0.0);
    EXPECT_EQ(editor.viewCentreY, 350.0);
    EXPECT_EQ(editor.zoom, 1.0);
}

TEST_F(viewControls, theWheelZoomsInStepsAboutThePointer) {
    struct row {
        int x, y, steps;
    };
    for (const row& r : {row{100, 150, 1}, row{700, 600, 3}, row{390, 350, -2}, row{20, 680, 60}, row{500, 600, -60}}) {
        SCOPED_TRACE(::testing::Message() << "at (" << r.x << ", " << r.y << "), " << r.steps << " steps");
        setView(123, 456, 1.5);
        moveTo(r.x, r.y);
        frames(1);
        const double x0 = editor.pointerWorldX(), y0 = editor.pointerWorldY();
        io.turnWheel(r.steps);
        frames(1);
        double expected = 1.5;
        for (int i = 0; i < std::abs(r.steps); ++i) expected = r.steps > 0 ? expected * 1.2 : expected / 1.2;
        EXPECT_EQ(editor.zoom, std::clamp(expected, zoomLowest, zoomHighest));
        expectSamePoint(x0, y0, editor.pointerWorldX(), editor.pointerWorldY());
    }
    // Over the toolbar the wheel does nothing.
    setView(123, 456, 1.5);
    moveTo(900, 300);
    io.turnWheel(2);
    frames(1);
    EXPECT_EQ(editor.zoom, 1.5);
    EXPECT_EQ(editor.viewCentreX, 123.0);
}

TEST_F(viewControls, aRunnerScriptTurnsTheWheel) {
    std::vector<scriptEvent> events;
    std::string error;
    ASSERT_TRUE(parseScript("0 mouse-move 200 500\n1 wheel 2\n2 wheel -1\n", events, error)) << error;
    EXPECT_FALSE(parseScript("0 wheel\n", events, error));
    EXPECT_FALSE(parseScript("0 wheel up\n", events, error));
    const double x0 = (200 - 390) / 1.0 + 0.0, y0 = (500 - 350) / 1.0 + 350.0;
    runFrames(editor, io, events, 0, 3);
    EXPECT_DOUBLE_EQ(editor.zoom, 1.2);
    expectSamePoint(x0, y0, editor.pointerWorldX(), editor.pointerWorldY());
}

TEST_F(viewControls, theMiddleButtonDragsTheWorldAlong) {
    setView(-50, 800, 0.75);
    moveTo(300, 300);
    down(mouseMiddle);
    frames(1);
    const double x0 = editor.pointerWorldX(), y0 = editor.pointerWorldY();
    for (auto [x, y] : {std::pair{350, 260}, {120, 640}, {779, 0}}) {
        moveTo(x, y);
        frames(1);
        expectSamePoint(x0, y0, editor.pointerWorldX(), editor.pointerWorldY());
    }
    up(mouseMiddle);
    frames(1);
    const double centreX = editor.viewCentreX, centreY = editor.viewCentreY;
    moveTo(400, 400);
    frames(1);
    EXPECT_EQ(editor.viewCentreX, centreX);
    EXPECT_EQ(editor.viewCentreY, centreY);
    // Neither a ball nor a link came of it, and a drag begun over the
    // toolbar moves nothing.
    EXPECT_TRUE(editor.fig.allBalls.empty());
    moveTo(900, 300);
    down(mouseMiddle);
    frames(1);
    for (int x : {600, 400}) {
        moveTo(x, 300);
        frames(1);
    }
    up(mouseMiddle);
    EXPECT_EQ(editor.viewCentreX, centreX);
    EXPECT_EQ(editor.viewCentreY, centreY);
}

// A pointer reported far off the window (a drag past the screen's edge):
// the world still moves with it, to the far ends of what a position holds.
// The view's centre then lies billions of units out, where the last place
// of a position is about a millionth.
TEST_F(viewControls, aMiddleDragToTheFarthestPositionsKeepsTheWorldUnderThePointer) {
    setView(0, 350, 0.5);
    moveTo(300, 300);
    down(mouseMiddle);
    frames(1);
    const double x0 = editor.pointerWorldX(), y0 = editor.pointerWorldY();
    moveTo(INT_MIN, INT_MAX);
    frames(1);
    EXPECT_NEAR(editor.pointerWorldX(), x0, 1e-5);
    EXPECT_NEAR(editor.pointerWorldY(), y0, 1e-5);
    // Back across the whole range: the view goes down as far as it may.
    moveTo(INT_MAX, INT_MIN);
    frames(1);
    EXPECT_NEAR(editor.pointerWorldX(), x0, 1e-5);
    EXPECT_EQ(editor.viewCentreY, 3000.0);
    up(mouseMiddle);
}

// The runner's pointer stays on the window, as a real pointer does, at any
// size the window has.
TEST_F(viewControls, aRunnerScriptsPointerStaysOnTheWindow) {
    std::vector<scriptEvent> events;
    std::string error;
    ASSERT_TRUE(parseScript("0 mouse-move 300 300\n0 button-down 3\n1 mouse-move -2147483648 -2147483648\n"
                            "2 mouse-move 2147483647 2147483647\n3 resize 800 690\n4 mouse-move 5000 -1\n",
                            events, error))
        << error;
    struct row {
        int frame, x, y;
    };
    const double centreX = editor.viewCentreX, centreY = editor.viewCentreY;
    int next = 0;
    for (row r : {row{1, 0, 0}, row{2, 1023, 699}, row{4, 799, 0}}) {
        runFrames(editor, io, events, next, r.frame + 1 - next);
        next = r.frame + 1;
        EXPECT_EQ(io.mouseX(), r.x) << "frame " << r.frame;
        EXPECT_EQ(io.mouseY(), r.y) << "frame " << r.frame;
    }
    // The middle drag from (300, 300) to (799, 0) moved the world by that
    // much, and no further.
    EXPECT_EQ(editor.viewCentreX, centreX + (300.0 - 799.0));
    EXPECT_EQ(editor.viewCentreY, centreY + (300.0 - 0.0));
}

// The written pan step, 14 / zoom world units, is 14 window pixels a frame.
TEST_F(viewControls, panKeysMoveFourteenPixelsAFrameAtAnyZoom) {
    for (double zoom : {0.06, 1.0, 37.0}) {
        SCOPED_TRACE(zoom);
        setView(0, 350, zoom);
        const double before = worldToScreenX(100, editor.viewCentreX, editor.zoom, editor.drawAreaWidth);
        keyDown('D');
        frames(30);
        keyUp('D');
        const double after = worldToScreenX(100, editor.viewCentreX, editor.zoom, editor.drawAreaWidth);
        EXPECT_NEAR(before - after, 30 * 14.0, 1e-6);
    }
}

}  // namespace
}  // namespace tumbla
