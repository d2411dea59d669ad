// SPDX-License-Identifier: MIT
// The world's floor as a user meets it: a ball below it leaves the world
// with the next frame (the main ball alone may stay), so a paste or a
// placement that puts balls there says so on the status line, and Draw mode
// draws the floor wherever it is in view.
#include "tests/scenario/editing_harness.h"
#include "tests/unit/files_testing.h"

namespace tumbla::fixtures {
namespace {

// The view panned down with S (14 pixels a frame at zoom 1) as far as it
// goes, its centre on the floor: window row y is world y - 2650.
struct atTheFloor : editingHarness {
    // Each case begins with "New Level" (the start view, no balls).
    void startAtTheFloor() {
        editor.clearScene();
        frames(1);
        keyDown(keyS);
        frames(190);
        keyUp(keyS);
        ASSERT_EQ(editor.viewCentreY, 3000.0);
    }

    static int rowOf(double worldY) { return static_cast<int>(worldY) - 2650; }

    // Balls placed with clicks well above the floor, the first the main ball.
    void placeAboveTheFloor(int count) {
        for (int i = 0; i < count; ++i) placeAt(100 + 60 * i, rowOf(2760));
        editor.picked.clearSelected();
    }
};

TEST_F(atTheFloor, aPasteSaysHowManyOfItsBallsFellBelowTheFloor) {
    struct pasteCase {
        const char* what;
        int ballsBefore;
        int pasted;
        double top;  // the pointer's world y: the pasted rows are 40 apart below it
        const char* status;
        std::size_t ballsAfter;
    };
    const pasteCase cases[] = {
        {"two of three rows below", 3, 27, 2990, "18 of 27 pasted balls fell below the floor", 12},
        {"every row below, the first ball the main ball", 0, 27, 3010, "26 of 27 pasted balls fell below the floor", 1},
        {"one ball below", 3, 1, 3010, "The pasted ball fell below the floor", 3},
        {"the last row on the floor", 3, 27, 2920, "Pasted 27 balls", 30},
    };
    for (const pasteCase& c : cases) {
        SCOPED_TRACE(c.what);
        startAtTheFloor();
        placeAboveTheFloor(c.ballsBefore);
        io.clipboard = figureOfBalls(c.pasted, 9, 40);
        moveTo(300, rowOf(c.top));
        ASSERT_EQ(editor.pointerWorldY(), c.top);
        control(keyV);
        EXPECT_EQ(editor.statusMessage, c.status);
        EXPECT_EQ(editor.fig.allBalls.size(), static_cast<std::size_t>(c.ballsBefore + c.pasted));
        frames(1);
        EXPECT_EQ(editor.fig.allBalls.size(), c.ballsAfter) << "which balls go is as it was";
    }
}

TEST_F(atTheFloor, aPlacedBallBelowTheFloorIsSaidToFall) {
    struct placeCase {
        const char* what;
        bool asMainBall;    // N held
        bool asLinkEnd;     // the end of a link dragged from the first ball
        double y;
        bool fell;
    };
    const placeCase cases[] = {
        {"a click below the floor", false, false, 3050, true},
        {"a link's new end below the floor", false, true, 3050, true},
        {"the main ball below the floor, which stays", true, false, 3050, false},
        {"a click on the floor", false, false, 3000, false},
    };
    for (const placeCase& c : cases) {
        SCOPED_TRACE(c.what);
        startAtTheFloor();
        placeAboveTheFloor(1);
        editor.showStatus("");
        if (c.asMainBall) keyDown(keyN);
        if (c.asLinkEnd)
            dragFromTo(100, rowOf(2760), 400, rowOf(c.y));
        else
            clickAt(400, rowOf(c.y));
        keyUp(keyN);
        frames(1);
        EXPECT_EQ(editor.statusMessage, c.fell ? "The placed ball fell below the floor" : "");
        EXPECT_EQ(editor.fig.allBalls.size(), c.fell ? 1u : 2u) << "which balls go is as it was";
    }
}

// The floor: a line across the drawing area at its row, and the world's end
// shaded under it down to the window's bottom edge.
TEST_F(atTheFloor, drawModeDrawsTheFloorWhereItIsInView) {
    struct viewCase {
        const char* what;
        bool play;
        int panUpFrames;  // W
        bool drawn;
    };
    const viewCase cases[] = {
        {"Draw mode, the floor in view", false, 0, true},
        {"Draw mode, the floor below the view", false, 60, false},
        {"Play mode, the floor in view", true, 0, false},
    };
    for (const viewCase& c : cases) {
        SCOPED_TRACE(c.what);
        startAtTheFloor();
        placeAboveTheFloor(1);
        if (c.play) tapKey(keyP);
        keyDown('W');
        frames(c.panUpFrames);
        keyUp('W');
        frames(1);
        const double floorRow = 700 / 2.0 + (3000 - editor.viewCentreY) * editor.zoom;
        ASSERT_EQ(editor.viewBottom > 3000, !c.panUpFrames) << "the floor in view or not, as the case says";
        bool line = false, shade = false;
        for (const drawCall& call : io.calls) {
            if (call.kind != drawCall::rectCall || call.x1 != 0 || call.x2 != editor.drawAreaWidth) continue;
            line |= call.y1 == floorRow && call.y2 > 0 && call.y2 <= 3;
            shade |= call.y1 == floorRow && call.y1 + call.y2 == 700;
        }
        EXPECT_EQ(line, c.drawn);
        EXPECT_EQ(shade, c.drawn);
    }
}

}  // namespace
}  // namespace tumbla::fixtures
