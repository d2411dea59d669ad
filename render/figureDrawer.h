// SPDX-License-Identifier: MIT
// Drawing the figure: the active balls and links in size order, the main
// ball on top, coloured by kind, pick, hover and the animated palette. The
// drawer reads the figure and the view through the edit context and writes
// nothing back into the figure; it keeps only its own buffers.
#pragma once

#include <cstddef>
#include <vector>

#include "editing/editContext.h"

namespace tumbla {

// One ball or link in the order of drawing, with the size it sorts by.
struct drawItem {
    tumbla::ball* ball = nullptr;
    tumbla::link* link = nullptr;
    double sortKey = 0.0;
};

// What the figure's look takes from the application besides the edit
// context: the two images and the palette's rows for the main ball and the
// stop links, read afresh on every draw since the palette moves.
struct figureLook {
    int ballImage = -1;
    int linkImage = -1;
    const int* mainBallColour = nullptr;  // three components
    const int* stopLinkColour = nullptr;
};

class figureDrawer {
public:
    explicit figureDrawer(editContext& e) : e(e) {}
    figureDrawer(const figureDrawer&) = delete;
    figureDrawer& operator=(const figureDrawer&) = delete;

    // Every active ball is projected, seen or not: the pointer's hit tests
    // read the screen circles.
    void drawFigure(const figureLook& look);
    void drawBall(const figureLook& look, ball& b);
    void drawLink(const figureLook& look, const link& l);

    // The last frame's order, the main ball last.
    const std::vector<drawItem>& items() const { return drawList; }

private:
    void drawAnchorMark(const screenCircle& c);  // the ball's as just projected

    editContext& e;
    std::vector<drawItem> drawList;     // reused every frame
    std::vector<drawItem> drawScratch;  // the sort's second buffer, reused
    std::vector<std::size_t> drawRuns;  // the sort's runs, reused
};

}  // namespace tumbla
