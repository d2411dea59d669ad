// SPDX-License-Identifier: MIT
// Pausing and stepping a Play run, as a user does it: Tab or Pause stops
// the figure to the bit, "." moves it on by exactly the frame that unpaused
// Play would have given, and a stopped figure can still be grabbed.
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/scenario/editing_harness.h"
#include "tests/support/editorFigures.h"

namespace tumbla {
namespace {

constexpr int keyP = 80;

// A main ball above an anchored floor, and a free 3 x 3 grid that falls
// onto the floor (a virtual link pairs them) and rests there: motion,
// contacts and tensions, all in the start view.
void buildPlayground(editorState& e) {
    figures::addBall(e, 0, 200, 20);
    ball* floorStart = nullptr;
    ball* previous = nullptr;
    for (int i = 0; i < 12; ++i) {
        ball* b = figures::addBall(e, -330 + 60 * i, 520, 15, 1);
        if (previous) figures::addLink(e, previous, b);
        if (!floorStart) floorStart = b;
        previous = b;
    }
    figures::gridSpec g;
    g.rows = g.columns = 3;
    g.spacing = 40;
    g.originX = -150;
    g.originY = 250;
    g.ball.radius = 12;
    ball* gridStart = figures::addGrid(e, g);
    figures::addVirtualLink(e, gridStart, floorStart);
    figures::finish(e);
}

// Every field of every ball that lasts from frame to frame, and the main
// ball's jump, to the bit.
std::vector<std::uint64_t> bitsOf(const editorState& e) {
    std::vector<std::uint64_t> bits;
    for (const ball* b : e.fig.allBalls) {
        for (double v : {b->x, b->y, b->vx, b->vy, b->prevX, b->prevY, b->anchorX, b->anchorY, b->radius, b->mass})
            bits.push_back(std::bit_cast<std::uint64_t>(v));
        bits.push_back(static_cast<std::uint64_t>(b->anchored));
        bits.push_back(static_cast<std::uint64_t>(b->kind));
    }
    bits.push_back(static_cast<std::uint64_t>(e.fig.jumpState));
    return bits;
}

struct playback : editingHarness {
    void SetUp() override {
        editingHarness::SetUp();
        buildPlayground(editor);
        moveTo(900, 315);  // grey toolbar space
    }

    void tapKey(int key) {
        keyDown(key);
        frames(1);
        keyUp(key);
    }
};

// Tab and Pause stop a run and start it again; "." stops a playing run too.
TEST_F(playback, pausingHoldsEveryBallToTheBitUntilResumed) {
    for (int key : {int{keyTab}, int{keyPause}, int{keyPeriod}}) {
        SCOPED_TRACE(key);
        if (editor.mode != figureMode::play) tapKey(keyP);
        frames(30);
        tapKey(key);
        ASSERT_TRUE(editor.playback.paused);
        const std::vector<std::uint64_t> held = bitsOf(editor);
        const double centreX = editor.viewCentreX, centreY = editor.viewCentreY;
        keyDown(keyRight);  // the main ball's keys wait too
        keyDown(keySpace);
        frames(200);
        keyUp(keySpace);
        keyUp(keyRight);
        EXPECT_EQ(bitsOf(editor), held);
        EXPECT_EQ(editor.viewCentreX, centreX);
        EXPECT_EQ(editor.viewCentreY, centreY);
        EXPECT_EQ(editor.mode, figureMode::play);
        tapKey(key == keyPeriod ? int{keyTab} : key);
        EXPECT_FALSE(editor.playback.paused);
        EXPECT_NE(bitsOf(editor), held);
    }
}

// The same figure and the same keys in two editors: one plays on, the other
// pauses, waits and steps with "."; after each step the two agree to the
// bit, view included.
TEST_F(playback, eachPeriodIsExactlyOneFrameOfUnpausedPlay) {
    headlessPlatform otherIo;
    editorState other(otherIo);
    prepareHeadlessEditor(other, otherIo, 1);
    auto otherFrame = [&] {
        otherIo.clock += 16;
        other.runFrame();
    };
    otherFrame();
    buildPlayground(other);
    otherIo.movePointer(900, 315);
    otherIo.pressKey(keyRight);
    otherIo.pressKey(keyP);
    keyDown(keyRight);
    keyDown(keyP);
    std::vector<std::vector<std::uint64_t>> played;
    std::vector<double> centres;
    for (int i = 0; i < 70; ++i) {
        otherFrame();
        otherIo.releaseKey(keyP);
        played.push_back(bitsOf(other));
        centres.push_back(other.viewCentreX);
    }
    frames(20);
    keyUp(keyP);
    ASSERT_EQ(bitsOf(editor), played[19]);
    tapKey(keyTab);
    frames(30);
    ASSERT_EQ(bitsOf(editor), played[19]);
    for (int step = 1; step <= 50; ++step) {
        tapKey(keyPeriod);
        ASSERT_EQ(bitsOf(editor), played[19 + step]) << "step " << step;
        ASSERT_EQ(editor.viewCentreX, centres[19 + step]) << "step " << step;
        frames(2);
        ASSERT_EQ(bitsOf(editor), played[19 + step]) << "still after step " << step;
    }
    EXPECT_TRUE(editor.playback.paused);
    keyUp(keyRight);
}

// A paused figure can be taken apart by hand: the grabbed ball goes where the
// pointer goes, nothing else moves, and the run goes on from there.
TEST_F(playback, aGrabbedBallFollowsThePointerWhilePaused) {
    tapKey(keyP);
    frames(40);
    tapKey(keyTab);
    const std::vector<std::uint64_t> before = bitsOf(editor);
    ball* target = editor.fig.allBalls.back();  // the grid's last ball
    moveTo(static_cast<int>(target->screenX), static_cast<int>(target->screenY));
    down(2);
    frames(1);
    ASSERT_EQ(editor.heldBall, target);
    moveTo(static_cast<int>(target->screenX) + 60, static_cast<int>(target->screenY) - 80);
    frames(3);
    EXPECT_EQ(target->x, editor.pointerWorldX());
    EXPECT_EQ(target->y, editor.pointerWorldY());
    EXPECT_EQ(target->vx, 0.0);
    std::vector<std::uint64_t> after = bitsOf(editor);
    const std::size_t fields = 12;
    const std::size_t last = editor.fig.allBalls.size() - 1;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i / fields == last) continue;
        ASSERT_EQ(after[i], before[i]) << "field " << i % fields << " of ball " << i / fields;
    }
    up(2);
    moveTo(900, 315);
    frames(1);
    tapKey(keyTab);
    frames(1);
    EXPECT_NE(bitsOf(editor), after);
}

TEST_F(playback, theKeysDoNothingInDrawModeAndEachRunStartsUnpaused) {
    tapKey(keyTab);
    tapKey(keyPeriod);
    EXPECT_FALSE(editor.playback.paused);
    const std::vector<std::uint64_t> still = bitsOf(editor);
    tapKey(keyP);
    tapKey(keyTab);
    ASSERT_TRUE(editor.playback.paused);
    tapKey(keyP);
    EXPECT_EQ(editor.mode, figureMode::draw);
    frames(1);
    tapKey(keyP);
    EXPECT_FALSE(editor.playback.paused);
    const std::vector<std::uint64_t> first = bitsOf(editor);
    frames(1);
    EXPECT_NE(bitsOf(editor), first);
    EXPECT_NE(bitsOf(editor), still);
}

}  // namespace
}  // namespace tumbla
