// SPDX-License-Identifier: MIT
// The broad phase of paired bodies' contacts against the plain loops: the
// same bits on figures full of contacts and awkward numbers, and a work of
// the order of the balls and links on a large self-paired grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "physics/figure.h"
#include "tests/support/figures.h"

using namespace tumbla;


namespace {

// A seeded generator of its own, so the figures do not depend on the
// standard library's distributions.
struct generator {
    std::uint64_t state;
    std::uint64_t next() {
        state += 0x9e3779b97f4a7c15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double uniform(double low, double high) {
        return low + (high - low) * (static_cast<double>(next() >> 11) * 0x1p-53);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

struct recipe {
    const char* name;
    std::uint64_t seed;
    double step;  // mean distance from one ball of a body to the next
    bool awkward;  // coincident balls, zero-length and self links, balls on lines and at ends, long links
    bool farAndBroken;  // a ball 1e12 out, and a body of NaN and infinite numbers
    figureMode mode;
};

// A body as a random walk: each ball linked to the one before it, some to
// the one three before. Returns its first ball.
ball* addWalk(figure& f, generator& g, double x, double y, int balls, double step) {
    std::vector<ball*> walk;
    for (int i = 0; i < balls; ++i) {
        if (i > 0) {
            const double angle = g.uniform(0, 6.283185307179586);
            const double length = step * g.uniform(0.2, 1.8);
            x += length * std::cos(angle);
            y += length * std::sin(angle);
        }
        ball* b = figures::addBall(f, x, y, g.uniform(2, 15));
        b->mass = g.uniform(0.5, 3);
        b->rolls = static_cast<rolling>(g.below(2));
        b->vx = g.uniform(-2, 2);
        b->vy = g.uniform(-2, 2);
        if (i > 0) figures::addLink(f, walk.back(), b, g.uniform(1, 5));
        if (i >= 3 && g.below(2) == 0) figures::addLink(f, walk[i - 3], b, g.uniform(1, 5));
        walk.push_back(b);
    }
    return walk.front();
}

// Places that sit on the edges of the formulas, hung on ball k of a body.
void addAwkwardPlaces(figure& f, generator& g, ball* k) {
    const double x = k->x, y = k->y;
    figures::addLink(f, k, figures::addBall(f, x, y, 7));  // coincident balls, a zero-length link
    figures::addLink(f, k, k);                               // a link from a ball to itself
    ball* right = figures::addBall(f, x + 40, y, 5);
    ball* below = figures::addBall(f, x, y + 40, 5);
    figures::addLink(f, k, right);  // along the axes
    figures::addLink(f, k, below);
    figures::addLink(f, right, figures::addBall(f, x + 20, y, 4));  // on the line, and at its middle
    figures::addLink(f, below, figures::addBall(f, x + 40, y, 6));  // at an end of a link
    ball* near = figures::addBall(f, x + 1e-6, y + 1e-6, 3);
    figures::addLink(f, k, near);  // shorter than the near-zero guard
    figures::addLink(f, k, figures::addBall(f, x + 5e4, y - 3e4, 9), 2);  // very long
    figures::addLink(f, near, figures::addBall(f, x + g.uniform(-30, 30), y + g.uniform(-30, 30), 10));
}

// Two self-paired bodies, two bodies paired with each other, and the
// recipe's extras; the first ball is the main ball.
void build(figure& f, const recipe& r) {
    generator g{r.seed};
    ball* first = addWalk(f, g, 0, 0, 500, r.step);
    figures::addVirtualLink(f, first, f.allBalls[1]);
    if (r.awkward)
        for (int i = 0; i < 6; ++i) addAwkwardPlaces(f, g, f.allBalls[g.below(500)]);
    if (r.farAndBroken) {
        figures::addLink(f, f.allBalls[3], figures::addBall(f, 1e12, -1e12, 12));
        figures::addLink(f, f.allBalls[4], figures::addBall(f, -3e14, 0, 12));  // beyond any grid
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        ball* broken = addWalk(f, g, 30, 30, 12, r.step);
        const std::size_t at = f.allBalls.size() - 12;
        f.allBalls[at + 2]->x = nan;
        f.allBalls[at + 5]->y = inf;
        f.allBalls[at + 7]->radius = nan;
        f.allBalls[at + 9]->x = -inf;
        figures::addVirtualLink(f, broken, first);
    }
    ball* second = addWalk(f, g, 400, 0, 300, r.step);
    figures::addVirtualLink(f, second, f.allBalls.back());
    ball* left = addWalk(f, g, 0, 500, 150, r.step);
    ball* right = addWalk(f, g, 20, 510, 150, r.step);
    figures::addVirtualLink(f, left, right);
    figures::finish(f);
}

struct run {
    figure fig;
    motionInput in;
    explicit run(const recipe& r, pairContactSearch search) {
        build(fig, r);
        fig.pairContacts = search;
        in.mode = r.mode;
        in.view = {-1e15, 1e15, -1e15, 1e15};
    }
    void step(int frame) {
        in.mainBall = fig.allBalls.front();
        if (frame == 2) fig.jumpState = 1;
        fig.activateBodies(in.view);
        fig.updateEffectiveMasses(nullptr);
        fig.physicsStep(in);
    }
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(physicsPairContacts, gridGivesThePlainLoopsBits) {
    const recipe recipes[] = {
        {"dense walks", 11, 8, false, false, figureMode::play},
        {"sparse walks", 12, 30, false, false, figureMode::play},
        {"awkward places", 13, 12, true, false, figureMode::play},
        {"awkward places, held still", 14, 12, true, false, figureMode::draw},
        {"far and broken numbers", 15, 10, true, true, figureMode::play},
    };
    for (const recipe& r : recipes) {
        run grid(r, pairContactSearch::grid), plain(r, pairContactSearch::plainLoops);
        for (int frame = 0; frame < 10; ++frame) {
            grid.step(frame);
            plain.step(frame);
            ASSERT_EQ(grid.fig.jumpState, plain.fig.jumpState) << r.name << " frame " << frame;
            for (std::size_t i = 0; i < grid.fig.allBalls.size(); ++i) {
                const ball& a = *grid.fig.allBalls[i];
                const ball& b = *plain.fig.allBalls[i];
                const double as[] = {a.x, a.y, a.vx, a.vy, a.prevX, a.prevY, a.shiftX, a.shiftY, a.effectiveMass};
                const double bs[] = {b.x, b.y, b.vx, b.vy, b.prevX, b.prevY, b.shiftX, b.shiftY, b.effectiveMass};
                for (std::size_t k = 0; k < std::size(as); ++k)
                    ASSERT_TRUE(sameBits(as[k], bs[k]))
                        << r.name << " frame " << frame << " ball " << i << " field " << k << ": " << as[k]
                        << " against " << bs[k];
            }
        }
        EXPECT_GE(grid.fig.activeBodyPairs.size(), 3u) << r.name;
        // The grid did the work, not a fallback to the loops.
        EXPECT_LT(grid.fig.contactTests * 5, plain.fig.contactTests) << r.name;
    }
}

// The reference grid, or one of another side, paired with itself by a
// virtual link from its first ball to its second.
void buildSelfPairedGrid(figure& f, int side = figures::referenceGridSide) {
    figures::gridSpec g;
    g.rows = g.columns = side;
    g.spacing = 30;
    g.turnDegrees = 30;
    g.originY = -2000000;
    g.ball.radius = 6;
    figures::addGrid(f, g);
    figures::addVirtualLink(f, f.allBalls[0], f.allBalls[1]);
    figures::finish(f);
}

// The work of a frame grows with the figure, and the bits are the plain
// loops' (these on a smaller grid: on the reference grid the loops make
// 600 million tests a frame).
TEST(physicsPairContacts, selfPairedGridCostsOfTheOrderOfItsSize) {
    motionInput in;
    in.mode = figureMode::play;
    in.view = {-1e7, 1e7, -1e7, 1e7};
    auto step = [&](figure& f) {
        in.mainBall = f.allBalls.front();
        f.activateBodies(in.view);
        f.updateEffectiveMasses(nullptr);
        f.physicsStep(in);
    };
    figure grid;
    buildSelfPairedGrid(grid);
    step(grid);
    ASSERT_EQ(grid.activeBodyPairs.size(), 1u);
    const std::uint64_t before = grid.contactTests;
    step(grid);
    // The main ball's pass alone makes one test per ball and link.
    const std::uint64_t size = grid.allBalls.size() + grid.allLinks.size();
    EXPECT_LE(grid.contactTests - before, 6 * size);

    figure small, plain;
    buildSelfPairedGrid(small, 40);
    buildSelfPairedGrid(plain, 40);
    plain.pairContacts = pairContactSearch::plainLoops;
    for (int frame = 0; frame < 3; ++frame) step(small), step(plain);
    EXPECT_LT(small.contactTests * 20, plain.contactTests);
    for (std::size_t i = 0; i < small.allBalls.size(); ++i) {
        const ball& a = *small.allBalls[i];
        const ball& b = *plain.allBalls[i];
        ASSERT_TRUE(sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.vx, b.vx) && sameBits(a.vy, b.vy))
            << "ball " << i;
    }
}

}  // namespace
