// SPDX-License-Identifier: MIT
// A window of any size: the drawing area takes what the toolbar leaves, the
// toolbar stays whole at the right edge, and a click lands where it points.
#include <string>
#include <vector>

#include "tests/scenario/editing_harness.h"

namespace tumbla {
namespace {

struct window : editingHarness {
    // Resizes the way the runner's scripts do, then runs a frame.
    void resize(int width, int height) {
        std::vector<scriptEvent> events;
        std::string error;
        ASSERT_TRUE(parseScript("0 resize " + std::to_string(width) + " " + std::to_string(height) + "\n", events, error))
            << error;
        runFrames(editor, io, events, 0, 1);
    }

    const drawCall* panelFill() const {
        for (const drawCall& c : io.calls)
            if (c.kind == drawCall::rectCall && c.red == 222 && c.green == 222 && c.blue == 222) return &c;
        return nullptr;
    }
};

TEST_F(window, aResizedWindowMapsThePointerToTheWorld) {
    struct size {
        int width, height;
    };
    for (const size s : {size{1400, 900}, size{700, 690}, size{1920, 1080}, size{1024, 700}}) {
        SCOPED_TRACE(::testing::Message() << s.width << " x " << s.height);
        resize(s.width, s.height);
        const int panelX = s.width - 244;
        EXPECT_EQ(editor.drawAreaWidth, panelX);
        const toolbarPanel& bar = *editor.toolbar;
        EXPECT_EQ(bar.modeButton.x, panelX);
        EXPECT_EQ(bar.modeButton.width, 243);
        EXPECT_EQ(bar.quitButton.y, s.height - 30);
        const drawCall* fill = panelFill();
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->x1, panelX);
        EXPECT_EQ(fill->x2, 244);
        EXPECT_EQ(fill->y2, s.height);

        // A click near the bottom right of the drawing area: the new ball is
        // the world point under the pointer, and is drawn there.
        editor.clearScene();
        editor.viewCentreX = 40;
        editor.viewCentreY = 300;
        editor.zoom = 0.5;
        const int x = panelX - 30, y = s.height - 40;
        ball* b = placeAt(x, y);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->x, (x - panelX / 2.0) / 0.5 + 40);
        EXPECT_EQ(b->y, (y - s.height / 2.0) / 0.5 + 300);
        frames(1);
        EXPECT_EQ(editor.screenOf(*b).x, x);
        EXPECT_EQ(editor.screenOf(*b).y, y);
        // Just right of it is the toolbar: no ball.
        clickAt(panelX + 10, 300);
        EXPECT_EQ(editor.fig.allBalls.size(), 1u);
    }
}

TEST_F(window, theToolbarStaysWholeInTheSmallestWindow) {
    resize(300, 200);
    EXPECT_EQ(editor.displayWidth, 640);
    EXPECT_EQ(editor.displayHeight, 685);
    const toolbarPanel& bar = *editor.toolbar;
    EXPECT_LE(bar.angleField.y + bar.angleField.height, bar.newLevelButton.y);
    EXPECT_EQ(io.minimumW, 640);
    EXPECT_EQ(io.minimumH, 685);
}

TEST_F(window, f11SwitchesFullScreen) {
    keyDown(keyF11);
    frames(1);
    keyUp(keyF11);
    EXPECT_TRUE(io.fullScreen);
    keyDown(keyF11);
    frames(1);
    keyUp(keyF11);
    EXPECT_FALSE(io.fullScreen);
}

}  // namespace
}  // namespace tumbla
