// SPDX-License-Identifier: MIT
// What the editor says about itself: the mode and, on F3, the frame rate on
// the status line; on F1 every key and mouse action of the README's controls
// table over the figure; and in Draw mode a cross on each anchored ball.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scenario/editing_harness.h"

namespace tumbla {
namespace {

struct status : editingHarness {
    void tapKey(int key) {
        keyDown(key);
        frames(1);
        keyUp(key);
    }

    // The text under the status line: the mode, and the frame rate on F3.
    std::string modeLine() const {
        for (const drawCall& c : io.calls)
            if (c.kind == drawCall::textCall && c.x1 == 20 && c.y1 == 55) return c.text;
        return "";
    }

    // Whether the last frame drew this text after the toolbar's grey panel.
    bool drawnOverTheToolbar(const std::string& text) const {
        bool afterPanel = false;
        for (const drawCall& c : io.calls) {
            if (c.kind == drawCall::rectCall && c.red == 222 && c.green == 222 && c.blue == 222) afterPanel = true;
            if (afterPanel && c.kind == drawCall::textCall && c.text == text) return true;
        }
        return false;
    }

    // Black lines through a point, as the anchor cross draws them.
    int crossLinesAt(double x, double y) const {
        int n = 0;
        for (const drawCall& c : io.calls)
            if (c.kind == drawCall::lineCall && c.red == 0 && c.green == 0 && c.blue == 0 &&
                (c.x1 + c.x2) / 2 == x && (c.y1 + c.y2) / 2 == y)
                ++n;
        return n;
    }
};

// The Input column of the controls table of the README.
std::vector<std::string> readmeInputs() {
    std::ifstream in(std::string(TUMBLA_SOURCE_DIR) + "/README.md");
    std::string line;
    bool inControls = false;
    std::vector<std::string> inputs;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) inControls = line == "## Controls";
        if (!inControls || line.rfind("| ", 0) != 0) continue;
        std::vector<std::string> cells;
        std::stringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell.substr(1, cell.size() - 2));
        if (cells.size() >= 3 && cells[0] != "Where" && cells[0].find("---") == std::string::npos)
            inputs.push_back(cells[1]);
    }
    return inputs;
}

TEST_F(status, theStatusLineSaysTheMode) {
    EXPECT_EQ(modeLine(), "Mode: Draw");
    placeAt(300, 300);
    tapKey(keyP);
    EXPECT_EQ(modeLine(), "Mode: Play");
    tapKey(keyTab);
    EXPECT_EQ(modeLine(), "Mode: Paused   frame 1 (kept: frames 0 to 1)");
    tapKey(keyP);
    EXPECT_EQ(modeLine(), "Mode: Draw");
}

// While "," is held the run goes backwards: the mode line says so and how
// far back the record reaches, as it does while paused; let go, it is
// paused there. Rewinding a run longer than the record keeps stops at the
// earliest frame kept.
TEST_F(status, whileCommaIsHeldTheModeLineSaysRewindingAndWhatIsKept) {
    placeAt(300, 300);
    struct rewindCase {
        int framesKept, played, held;
        std::string whileHeld, afterwards;
    };
    const rewindCase cases[] = {
        {3780, 20, 5, "Mode: Rewinding   frame 15 (kept: frames 0 to 20)",
         "Mode: Paused   frame 15 (kept: frames 0 to 20)"},
        // The record keeps whole spans between its key frames, 32 apart: 16
        // frames back from 270 reach into the span that begins at 224.
        {16, 270, 60, "Mode: Rewinding   frame 224 (kept: frames 224 to 270)",
         "Mode: Paused   frame 224 (kept: frames 224 to 270)"},
    };
    for (const rewindCase& c : cases) {
        SCOPED_TRACE(c.whileHeld);
        editor.playback.record.framesKept = c.framesKept;
        tapKey(keyP);
        frames(c.played - 1);
        keyDown(keyComma);
        frames(c.held);
        EXPECT_EQ(modeLine(), c.whileHeld);
        keyUp(keyComma);
        frames(1);
        EXPECT_EQ(modeLine(), c.afterwards);
        tapKey(keyP);
    }
}

// Measured over about a second: the headless clock gives every frame 16 ms
// of work and no wait.
TEST_F(status, f3ShowsTheFrameRateUntilPressedAgain) {
    tapKey(keyF3);
    frames(130);
    EXPECT_EQ(modeLine(), "Mode: Draw   62 fps, 16.0 ms a frame");
    tapKey(keyF3);
    EXPECT_EQ(modeLine(), "Mode: Draw");
}

TEST_F(status, f1ShowsEveryControlOverEverythingUntilPressedAgain) {
    const std::vector<std::string> inputs = readmeInputs();
    ASSERT_GE(inputs.size(), 20u);
    tapKey(keyF1);
    for (const std::string& input : inputs) EXPECT_TRUE(drawnOverTheToolbar(input)) << input;
    frames(3);
    EXPECT_TRUE(drawnOverTheToolbar("Home"));
    tapKey(keyF1);
    for (const std::string& input : inputs) EXPECT_FALSE(drawnOverTheToolbar(input)) << input;
}

TEST_F(status, anchoredBallsCarryACrossInDrawModeOnly) {
    ball* main = placeMainBall(200, 300);  // the main ball is always free
    ball* anchored = placeAt(400, 300);
    ball* freed = placeAt(600, 300);
    freed->anchored = anchoring::free;
    ASSERT_EQ(anchored->anchored, anchoring::anchored);
    frames(1);
    EXPECT_EQ(crossLinesAt(editor.screenOf(*anchored).x, editor.screenOf(*anchored).y), 2);
    EXPECT_EQ(crossLinesAt(editor.screenOf(*freed).x, editor.screenOf(*freed).y), 0);
    EXPECT_EQ(crossLinesAt(editor.screenOf(*main).x, editor.screenOf(*main).y), 0);
    // Too small on screen to read as a cross: none.
    editor.zoom = 0.1;
    frames(1);
    EXPECT_EQ(crossLinesAt(editor.screenOf(*anchored).x, editor.screenOf(*anchored).y), 0);
    editor.zoom = 1;
    tapKey(keyP);
    frames(1);
    EXPECT_EQ(crossLinesAt(editor.screenOf(*anchored).x, editor.screenOf(*anchored).y), 0);
}

}  // namespace
}  // namespace tumbla
