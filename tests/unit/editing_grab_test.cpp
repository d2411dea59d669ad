// SPDX-License-Identifier: MIT
// The grab tool's choice of ball, and the projection of a ball into the
// window that its hit test reads.
#include <gtest/gtest.h>

#include "app/editorState.h"
#include "platform/headless/headlessPlatform.h"
#include "tests/support/editorFigures.h"
#include "tools/runner.h"

using namespace tumbla;

namespace {

// The editor is built from io, so io must stay declared first and be constructed first. Each
// instance is a fresh headless editor. at() adds a ball of the given world position and radius,
// and grab() runs one pointer step of the grab tool.
struct fixture {
    headlessPlatform io;
    editorState ed{io};
    fixture() { prepareHeadlessEditor(ed, io, 1); }
    ball* at(double x, double y, double radius = 15.0) { return figures::addBall(ed, x, y, radius); }
    void grab() {
        ed.tools.pointerStep(ed, ed.tools.grab);
    }
};

TEST(grabTool, whatGrabs) {
    struct row {
        const char* name;
        figureMode mode;
        int button;
        bool control;
        bool grabs;
    };
    // In play mode either button grabs. In draw mode the left button grabs only while left control
    // is held, and the right button always grabs.
    for (row r : {row{"play, left", figureMode::play, 1, false, true},
                  row{"play, right", figureMode::play, 2, false, true},
                  row{"draw, left", figureMode::draw, 1, false, false},
                  row{"draw, left with control", figureMode::draw, 1, true, true},
                  row{"draw, right", figureMode::draw, 2, false, true}}) {
        fixture f;
        ball* b = f.at(100, 100, 10);
        f.ed.fig.activeBalls = {b};
        // The hit circle is set at (200, 150) while the ball's world position stays (100, 100).
        // The pointer at (205, 155) lies about 7.07 from that circle's centre, inside radius 10,
        // so the hit test reads these circles and not the world position.
        f.ed.circles.at(b->serial) = {200, 150, 10};
        f.io.movePointer(205, 155);
        f.io.pressButton(r.button);
        if (r.control) f.io.pressKey(keyLeftControl);
        f.ed.mode = r.mode;
        f.grab();
        EXPECT_EQ(f.ed.heldBall == b, r.grabs) << r.name;
    }
}

TEST(grabTool, lastBallUnderThePointerWinsAndReleaseDrops) {
    fixture f;
    ball* a = f.at(0, 0);
    ball* b = f.at(0, 0);
    for (ball* x : {a, b}) f.ed.circles.at(x->serial) = {100, 100, 10};
    f.ed.fig.activeBalls = {a, b};
    f.ed.mode = figureMode::play;
    // The distance is exactly 10, equal to the radius, so a point on the edge counts as outside.
    f.io.movePointer(100, 110);  // on the edge: not inside
    f.io.pressButton(1);
    f.grab();
    EXPECT_EQ(f.ed.heldBall, nullptr);
    // At distance 9 both overlapping balls are under the pointer, and b, added after a, is the one
    // held.
    f.io.movePointer(100, 109);
    f.grab();
    EXPECT_EQ(f.ed.heldBall, b);
    f.io.releaseButton(1);
    f.grab();
    EXPECT_EQ(f.ed.heldBall, nullptr);
}

TEST(view, projectsABallIntoTheWindow) {
    fixture f;
    // The ball sits on the view centre, so it projects to where the view centre lands on screen,
    // and its radius of 10 becomes 20 at zoom 2.
    f.ed.viewCentreX = 100, f.ed.viewCentreY = 50, f.ed.zoom = 2;
    ball* a = f.at(100, 50, 10);
    f.ed.project(*a);
    EXPECT_EQ(f.ed.screenOf(*a).x, 390.0);
    EXPECT_EQ(f.ed.screenOf(*a).y, 350.0);
    EXPECT_EQ(f.ed.screenOf(*a).radius, 20.0);
}

}  // namespace
