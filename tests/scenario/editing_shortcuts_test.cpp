// SPDX-License-Identifier: MIT
// Control and Shift shortcuts as a user types them, fast or at a slow frame
// rate: a press acts with the modifiers held when it was pressed, once,
// even when Control is let go before the frame sees it held; a key pressed
// before Control went down is no shortcut.
#include <algorithm>

#include "tests/scenario/editing_harness.h"
#include "tests/unit/files_testing.h"

namespace tumbla::fixtures {
namespace {

std::size_t ballsIn(const std::string& figure) {
    std::size_t balls = 0;
    for (std::size_t at = figure.find("New Ball "); at != std::string::npos;
         at = figure.find("New Ball ", at + 1))
        ++balls;
    return balls;
}

// Through the runner: two balls placed in two undo steps, then the keys of
// each case, several applied before the same frame as a slow frame or a
// typing program gives them.
TEST(shortcutsThroughTheRunner, undoAndRedoCountEachPressWithTheModifiersItWasMadeWith) {
    scratchFolder folder;
    const std::string placeTwoBalls =
        "0 mouse-move 200 300\n1 button-down 1\n2 button-up 1\n"
        "3 mouse-move 400 300\n3 button-down 1\n4 button-up 1\n";
    const struct {
        const char* what;
        const char* keys;
        std::size_t balls;
    } cases[] = {
        {"Control let go before the frame: one undo",
         "6 key-down 162\n6 key-down 90\n6 key-up 162\n7 key-up 90\n", 1},
        {"Control seen held alone, let go with Z's press before the next frame: one undo",
         "6 key-down 163\n7 key-down 90\n7 key-up 163\n8 key-up 90\n", 1},
        {"Control + Z held for frames: still one undo",
         "6 key-down 162\n7 key-down 90\n11 key-up 90\n11 key-up 162\n", 1},
        {"Z pressed, then Control before the frame: no undo",
         "6 key-down 90\n6 key-down 162\n7 key-up 90\n7 key-up 162\n", 2},
        {"Z held, Control the frame after: no undo",
         "6 key-down 90\n7 key-down 162\n9 key-up 90\n9 key-up 162\n", 2},
        {"two undos, then Control + Shift + Z let go before the frame: one redo",
         "6 key-down 162\n6 key-down 90\n6 key-up 90\n6 key-down 90\n6 key-up 90\n"
         "7 key-down 16\n7 key-down 90\n7 key-up 162\n7 key-up 16\n8 key-up 90\n",
         1},
        {"two undos, then Control + Y let go before the frame: one redo",
         "6 key-down 162\n6 key-down 90\n6 key-up 90\n6 key-down 90\n6 key-up 90\n"
         "7 key-down 89\n7 key-up 162\n8 key-up 89\n",
         1},
    };
    for (const auto& c : cases) {
        const std::string script = folder / "keys.txt";
        const std::string out = folder / "out.tumbla";
        spill(script, placeTwoBalls + c.keys);
        ASSERT_EQ(runRunner({"--script", script, "--frames", "14", "--save", out}), 0) << c.what;
        EXPECT_EQ(ballsIn(slurp(out)), c.balls) << c.what;
    }
}

// The other shortcuts, in an editor with two free balls picked and a
// figure of two balls on the clipboard.
struct shortcuts : editingHarness {
    scratchFolder folder;
    const std::string twoBalls = slurp(fixturePath("twoBalls.tumbla"));

    void SetUp() override {
        editingHarness::SetUp();
        placeMainBall(250, 200);
        editor.newBallAnchored = anchoring::free;
        placeAt(300, 300);
        placeAt(500, 400);
        shiftDragFromTo(280, 280, 520, 420);
        ASSERT_EQ(editor.picked.ballsTaken().size(), 2u);
        io.clipboard = twoBalls;
        moveTo(600, 600);
    }

    // Keys applied in order before one frame; then the frame, every key let
    // go, and two more frames, in which nothing more may happen.
    void typeBeforeAFrame(const std::vector<std::pair<bool, int>>& keys) {
        for (const auto& [down, key] : keys) down ? keyDown(key) : keyUp(key);
        frames(1);
        for (int key :
             {int{keyLeftControl}, int{keyRightControl}, int{keyShift}, int{keyA}, int{keyC}, int{keyM}, int{keyV}})
            keyUp(key);
        frames(2);
    }

    bool picksAnchored() const {
        return std::ranges::all_of(editor.picked.ballsTaken(),
                                   [](const ball* b) { return b->anchored != anchoring::free; });
    }
};

TEST_F(shortcuts, eachActsOnceWithTheModifiersHeldAtItsPress) {
    const bool down = true, up = false;
    const std::size_t before = editor.fig.allBalls.size();
    typeBeforeAFrame({{down, keyLeftControl}, {down, keyV}, {up, keyLeftControl}});
    EXPECT_EQ(editor.fig.allBalls.size(), before + 2)
        << "one paste, though V stayed down after the frame";

    typeBeforeAFrame({{down, keyV}, {down, keyRightControl}});
    EXPECT_EQ(editor.fig.allBalls.size(), before + 2) << "V pressed before Control pastes nothing";

    pickNothing();
    shiftDragFromTo(280, 280, 520, 420);  // the two free balls again
    io.clipboard.clear();
    typeBeforeAFrame({{down, keyC}, {down, keyLeftControl}});
    EXPECT_EQ(io.clipboard, "") << "C pressed before Control copies nothing";
    typeBeforeAFrame({{down, keyRightControl}, {down, keyC}, {up, keyRightControl}});
    EXPECT_EQ(ballsIn(io.clipboard), 2u);

    typeBeforeAFrame({{down, keyLeftControl}, {down, 'A'}, {up, 'A'}, {up, keyLeftControl}});
    EXPECT_TRUE(picksAnchored()) << "Control + A typed between two frames anchors";
}

TEST_F(shortcuts, shiftMirrorsTopToBottomWhenHeldAtThePress) {
    const ball* first = editor.picked.ballsTaken().front();
    const double x = first->x, y = first->y;
    typeBeforeAFrame({{true, keyShift}, {true, keyM}, {false, keyShift}});
    EXPECT_EQ(first->x, x);
    EXPECT_NE(first->y, y);
    typeBeforeAFrame({{true, keyM}, {true, keyShift}});
    EXPECT_NE(first->x, x) << "M pressed before Shift mirrors left to right";
}

// A Draw-mode shortcut typed in Play mode does nothing, then or after the
// return to Draw mode: its press is not kept for later.
TEST_F(shortcuts, drawModeShortcutsTypedInPlayAreForgotten) {
    const bool down = true, up = false;
    io.clipboard.clear();
    typeBeforeAFrame({{down, keyP}, {up, keyP}});
    ASSERT_EQ(editor.mode, figureMode::play);
    const std::size_t before = editor.fig.allBalls.size();
    io.clipboard = twoBalls;
    typeBeforeAFrame({{down, keyLeftControl}, {down, keyV}, {up, keyV}, {down, keyC}, {up, keyLeftControl}});
    EXPECT_EQ(editor.fig.allBalls.size(), before) << "no paste in Play mode";
    EXPECT_EQ(io.clipboard, twoBalls) << "no copy in Play mode";
    typeBeforeAFrame({{down, keyP}, {up, keyP}});
    ASSERT_EQ(editor.mode, figureMode::draw);
    EXPECT_EQ(editor.fig.allBalls.size(), before) << "the paste typed in Play is not done later";
    EXPECT_EQ(io.clipboard, twoBalls);
}

}  // namespace
}  // namespace tumbla::fixtures
