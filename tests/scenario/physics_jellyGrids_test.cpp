// SPDX-License-Identifier: MIT
// Jelly grids (balls linked along rows and columns, with the tensions the
// editor generates) through the editor's frames: in Draw mode none tears,
// whatever its size, strength or mass; in Play mode they hold too, and a
// grid whose balls stay under Play mode's load limit moves to the bit as
// it always has.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/editorState.h"
#include "platform/headless/headlessPlatform.h"
#include "tests/support/editorFigures.h"
#include "tests/support/sanitizers.h"
#include "tools/runner.h"

using namespace tumbla;

namespace {

struct jellyGrid {
    const char* name;
    int side;
    double strength, mass;
    bool randomMasses = false;  // the balls' masses spread from 0.1 to 100
};

// An editor with a grid whose corner is the main ball, its tensions
// generated where it was built, then moved by 0.1 as "Add Object" or a
// Shift drag moves a figure (which rounds every position anew).
struct gridScene {
    headlessPlatform io;
    editorState ed{io};
    int frame = 0;

    gridScene(const jellyGrid& g, figureMode mode, double top) {
        prepareHeadlessEditor(ed, io, 1);
        io.recordCalls = false;
        ed.mode = mode;
        figures::gridSpec spec;
        spec.rows = spec.columns = g.side;
        spec.turnDegrees = 30;
        spec.originX = -150;
        spec.originY = top;
        spec.ball.radius = 6;
        spec.ball.mass = g.mass;
        spec.ball.angleStrength = g.strength;
        figures::addGrid(ed, spec);
        if (g.randomMasses)
            for (std::size_t i = 1; i < ed.fig.allBalls.size(); ++i)
                ed.fig.allBalls[i]->mass = 0.1 * std::pow(1000.0, 0.5 + 0.5 * std::sin(i * 2.3));
        figures::finish(ed);
        for (ball* b : ed.fig.allBalls) {
            b->x = b->prevX = b->anchorX = b->x + 0.1;
            b->y = b->prevY = b->anchorY = b->y + 0.1;
        }
    }

    void frames(int n) {
        ASSERT_TRUE(runFrames(ed, io, {}, frame, n));
        frame += n;
    }

    // Empty while every ball is kept, at a finite place, and every link
    // within slack of its rest length; otherwise the first fault.
    std::string fault(std::size_t balls, double slack) const {
        if (ed.fig.allBalls.size() != balls)
            return std::to_string(balls - ed.fig.allBalls.size()) + " balls lost";
        for (const tumbla::link* l : ed.fig.allLinks) {
            const double dx = l->ballB->x - l->ballA->x, dy = l->ballB->y - l->ballA->y;
            const double length = std::sqrt(dx * dx + dy * dy);
            if (!(std::fabs(length - l->restLength) <= slack * l->restLength)) {
                std::ostringstream why;
                why << "a link is " << length / l->restLength << " times its rest length";
                return why.str();
            }
        }
        return "";
    }

    // Runs frames, step at a time, until the first fault or the end.
    std::string faultWithin(int frames, int step, double slack) {
        const std::size_t balls = ed.fig.allBalls.size();
        std::string found;
        while (found.empty() && frame < frames) {
            this->frames(step);
            found = fault(balls, slack);
        }
        return found;
    }
};

// Under AddressSanitizer a frame of the 10,000-ball grid costs about ten
// times what it does otherwise: there it runs a shorter while.
int framesFor(const jellyGrid& g, int frames) {
#if defined(TUMBLA_UNDER_ASAN)
    if (g.side >= 100) return frames / 5;
#else
    (void)g;
#endif
    return frames;
}

// Each of these tore in Draw mode before a ball's tension pushes were eased
// at the load limit (every grid of mass 1 or less had a link 8% to 22%
// off its rest length by the tenth frame), but for the last two: the
// heavy grid stays far under the limit, and the grid of mixed masses held
// then too.
const jellyGrid drawnGrids[] = {
    {"10 x 10", 10, 300, 1},
    {"12 x 12", 12, 300, 1},
    {"20 x 20", 20, 300, 1},
    {"the reference grid", 100, 300, 1},
    {"12 x 12 of strength 1000", 12, 1000, 1},
    {"12 x 12 of strength 3000", 12, 3000, 1},
    {"12 x 12 of mass 0.1", 12, 300, 0.1},
    {"12 x 12 of mass 100", 12, 300, 100},
    {"12 x 12 of masses 0.1 to 100", 12, 300, 1, true},
};

TEST(jellyGrids, holdStillInDrawMode) {
    for (const jellyGrid& g : drawnGrids) {
        gridScene s(g, figureMode::draw, g.side < 100 ? 20 : -1500);
        EXPECT_EQ(s.faultWithin(framesFor(g, 600), 10, 0.05), "") << g.name << ", frame " << s.frame;
    }
}

// Falling freely in Play mode, grids of strength 300 and the heavy grid
// stay under Play mode's load limit: they fall to the bit as they fell
// before there was one (the hashes were taken then), and keep their shape.
TEST(jellyGrids, underTheLimitFallInPlayModeAsTheyAlwaysHave) {
    struct playedGrid {
        jellyGrid grid;
        std::uint64_t hash;
    };
    const playedGrid grids[] = {
        {{"10 x 10", 10, 300, 1}, 5004214970898885547u},
        {{"12 x 12", 12, 300, 1}, 1596386770376960218u},
        {{"20 x 20", 20, 300, 1}, 4540452460744950762u},
        {{"the reference grid", 100, 300, 1}, 5516724062015851024u},
        {{"12 x 12 of mass 100", 12, 300, 100}, 6351486263633047256u},
    };
    for (const playedGrid& p : grids) {
        gridScene s(p.grid, figureMode::play, -20000);
        const int frames = framesFor(p.grid, 400);
        EXPECT_EQ(s.faultWithin(frames, 20, 0.05), "") << p.grid.name << ", frame " << s.frame;
        if (frames == 400) {
            EXPECT_EQ(figures::stateHash(s.ed), p.hash) << p.grid.name;
        }
    }
}

// Grids whose balls pass 2 in Play mode: strong ones, and light ones
// (whose cap is the stability limit, as in Draw mode). While only the
// balls past 2 were eased, and only down to 2, each had links 48% to 150%
// off their rest length within 400 frames; easing those balls alone down
// to 1.3 still left 10%.
TEST(jellyGrids, pastTheLimitHoldInPlayMode) {
    const jellyGrid grids[] = {
        {"12 x 12 of strength 1000", 12, 1000, 1},
        {"20 x 20 of strength 1000", 20, 1000, 1},
        {"12 x 12 of strength 3000", 12, 3000, 1},
        {"12 x 12 of mass 0.1", 12, 300, 0.1},
        {"20 x 20 of mass 0.3 and strength 1000", 20, 1000, 0.3},
    };
    for (const jellyGrid& g : grids) {
        // Placed in view, it falls out of the world (whose depth is 3000)
        // after 170 frames; placed far above, it comes into view as its
        // main ball is put back there.
        struct drop {
            double top;
            int frames;
        };
        for (drop d : {drop{20, 150}, drop{-20000, 400}}) {
            gridScene s(g, figureMode::play, d.top);
            EXPECT_EQ(s.faultWithin(d.frames, 10, 0.05), "")
                << g.name << " from " << d.top << ", frame " << s.frame;
        }
    }
}

}  // namespace
