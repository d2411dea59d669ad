// SPDX-License-Identifier: MIT
// The snap grid as a user sees it: with G on, every grey line of the
// background lies on a line of the snap grid, at any zoom and view, and the
// status line names the grid once.
#include <algorithm>
#include <cmath>
#include <set>

#include "tests/scenario/editing_harness.h"

namespace tumbla {
namespace {

struct snapGrid : editingHarness {
    bool isSnapBlue(const drawCall& c) const {
        return c.red == 40 && c.green == 60 && c.blue == 90;
    }
    // The background's lines run from the window's left or top edge; the
    // toolbar's own grey lines do not.
    static bool isBackgroundGrey(const drawCall& c) {
        return c.kind == drawCall::lineCall && c.red == c.green && c.green == c.blue && c.red > 0 &&
               ((vertical(c) && c.y1 == 0) || (horizontal(c) && c.x1 == 0));
    }

    static bool vertical(const drawCall& c) { return c.kind == drawCall::lineCall && c.x1 == c.x2; }
    static bool horizontal(const drawCall& c) {
        return c.kind == drawCall::lineCall && c.y1 == c.y2;
    }

    long textsShown(const std::string& text) const {
        const std::vector<std::string> texts = drawnTexts();
        return std::count(texts.begin(), texts.end(), text);
    }
};

struct viewCase {
    double centreX, centreY, zoom;
    double snap;  // the snap grid's spacing at that zoom
};

TEST_F(snapGrid, everyGreyLineOfTheBackgroundLiesOnASnapLine) {
    tapKey(keyG);
    for (const viewCase& v : {viewCase{0, 350, 1, 20}, viewCase{137.5, -912.25, 1, 20},
                              viewCase{-5000, 2600, 0.15, 200}, viewCase{33, 77, 3.7, 10},
                              viewCase{1e6, 1e6, 0.012, 2000}}) {
        editor.viewCentreX = v.centreX;
        editor.viewCentreY = v.centreY;
        editor.zoom = v.zoom;
        frames(1);
        ASSERT_EQ(editor.snapSpacing(), v.snap) << v.zoom;
        std::set<double> snapXs, snapYs;
        for (const drawCall& c : io.calls) {
            if (!isSnapBlue(c)) continue;
            if (vertical(c)) snapXs.insert(c.x1);
            if (horizontal(c)) snapYs.insert(c.y1);
        }
        int greyLines = 0;
        for (const drawCall& c : io.calls) {
            if (!isBackgroundGrey(c)) continue;
            ++greyLines;
            // The right of the window is the toolbar's, which the snap grid leaves.
            if (vertical(c) && c.x1 < editor.drawAreaWidth) {
                EXPECT_TRUE(snapXs.count(c.x1)) << "grey x " << c.x1 << " at zoom " << v.zoom;
            }
            if (horizontal(c)) {
                EXPECT_TRUE(snapYs.count(c.y1)) << "grey y " << c.y1 << " at zoom " << v.zoom;
            }
        }
        EXPECT_GE(greyLines, 2) << "the background grid is still drawn, at zoom " << v.zoom;
    }

    // Off again: the background is the layer behind the figure, as before
    // (at the start view, zoom 1: lines at window y 175, 425 and 675).
    tapKey(keyG);
    editor.viewCentreX = 0;
    editor.viewCentreY = 350;
    editor.zoom = 1;
    frames(1);
    std::vector<double> greyRows;
    for (const drawCall& c : io.calls)
        if (isBackgroundGrey(c) && horizontal(c)) greyRows.push_back(c.y1);
    EXPECT_EQ(greyRows, (std::vector<double>{175, 425, 675}));
}

TEST_F(snapGrid, theStatusLineNamesTheGridOnceAndFollowsTheZoom) {
    tapKey(keyG);
    frames(1);
    EXPECT_EQ(textsShown("Snap to grid: 20"), 1);
    frames(100);
    EXPECT_EQ(textsShown("Snap to grid: 20"), 1) << "nor once the message time is over";
    editor.zoom = 2;
    frames(1);
    EXPECT_EQ(textsShown("Snap to grid: 10"), 1);
    EXPECT_EQ(textsShown("Snap to grid: 20"), 0) << "no message keeps the old spacing";

    tapKey(keyG);
    frames(1);
    EXPECT_EQ(textsShown("Snap to grid off"), 1);
    tapKey(keyG);
    frames(1);
    EXPECT_EQ(textsShown("Snap to grid off"), 0) << "on again: the off message goes";
    EXPECT_EQ(textsShown("Snap to grid: 10"), 1);
}

}  // namespace
}  // namespace tumbla
