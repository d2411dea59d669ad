// SPDX-License-Identifier: MIT
// Whole frames of the editor on the headless platform with figures built in
// code: falling, keeping shape, colliding, jumping, recentring, freezing out
// of view, falling out of the world, throwing, and the lifetime of entities
// removed while something still names them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "app/editorState.h"
#include "physics/relaxation.h"
#include "platform/headless/headlessPlatform.h"
#include "tests/support/editorFigures.h"
#include "tests/support/taskHelpers.h"
#include "tools/runner.h"

using namespace tumbla;

namespace {

struct scene {
    headlessPlatform io;
    editorState ed{io};
    explicit scene(figureMode mode) {
        prepareHeadlessEditor(ed, io, 1);
        io.recordCalls = false;
        ed.mode = mode;
    }
    // The main ball as the main ball rules leave it.
    ball* mainBall(double x, double y) {
        ball* b = figures::addBall(ed, x, y, 20.0);
        b->rolls = rolling::rolls;
        return b;
    }
    ball* at(double x, double y, double radius = 10.0, anchoring anchored = anchoring::free) {
        return figures::addBall(ed, x, y, radius, anchored);
    }
    void start() {
        figures::finish(ed);
        ed.mainBall = ed.fig.allBalls.empty() ? nullptr : ed.fig.allBalls.front();
        ed.updateView();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            io.clock += 16;
            ed.runFrame();
        }
    }
    // Presses a mouse button on a ball where it is drawn and runs the frame
    // of the press; returns the pointer, which stays there.
    std::pair<int, int> pressOn(ball* b, int button) {
        ed.project(*b);
        const int px = static_cast<int>(ed.screenOf(*b).x), py = static_cast<int>(ed.screenOf(*b).y);
        io.movePointer(px, py);
        io.pressButton(button);
        frames(1);
        return {px, py};
    }
};

double distance(const ball* a, const ball* b) {
    return std::sqrt((a->x - b->x) * (a->x - b->x) + (a->y - b->y) * (a->y - b->y));
}

TEST(physicsScenario, freeFallToTheBit) {
    scene s(figureMode::play);
    s.mainBall(0, 0);
    ball* b = s.at(100, 0);
    s.start();
    double y = 0, vy = 0;
    for (int frame = 0; frame < 8; ++frame) {
        s.frames(1);
        vy += 0.20000000298023224;
        const double prev = y;
        y += vy * 1.0;
        vy = ((y - prev) * 0.9990000128746033) / 1.0;
        ASSERT_EQ(b->y, y) << frame;
        ASSERT_EQ(b->vy, vy) << frame;
        ASSERT_EQ(b->x, 100.0);
    }
    EXPECT_EQ(s.ed.fig.allBalls.front()->y, y);  // the main ball falls alike
}

TEST(physicsScenario, triangleKeepsItsShape) {
    for (figureMode mode : {figureMode::play, figureMode::draw}) {
        scene s(mode);
        s.mainBall(-200, 0);
        ball* a = s.at(0, 0, 8);
        ball* b = s.at(60, 0, 8);
        ball* c = s.at(20, 50, 8);
        for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) figures::addLink(s.ed, p, q);
        s.start();
        ASSERT_EQ(s.ed.fig.allTensions.size(), 3u);
        const double ab = distance(a, b), bc = distance(b, c), ca = distance(c, a);
        const double ax = a->x, cy = c->y;
        s.frames(60);
        EXPECT_NEAR(distance(a, b) / ab, 1.0, 0.005) << static_cast<int>(mode);
        EXPECT_NEAR(distance(b, c) / bc, 1.0, 0.005) << static_cast<int>(mode);
        EXPECT_NEAR(distance(c, a) / ca, 1.0, 0.005) << static_cast<int>(mode);
        if (mode == figureMode::draw) {  // nothing pulls: it stays exactly where it is
            EXPECT_EQ(a->x, ax);
            EXPECT_EQ(c->y, cy);
        } else {
            EXPECT_GT(a->y, 300.0);  // it fell
        }
    }
}

TEST(physicsScenario, onlyPairedBodiesCollide) {
    for (bool paired : {false, true}) {
        scene s(figureMode::play);
        s.mainBall(-300, 0);
        ball* p = s.at(0, 0);
        ball* q = s.at(60, 0);
        p->vx = 3;
        q->vx = -3;
        if (paired) figures::addVirtualLink(s.ed, p, q);
        s.start();
        double closest = 1e9;
        for (int frame = 0; frame < 30; ++frame) {
            s.frames(1);
            closest = std::min(closest, q->x - p->x);
        }
        if (paired) {
            EXPECT_GT(closest, 19.9);
            EXPECT_LT(p->vx, 0.0);  // bounced back
        } else {
            EXPECT_LT(q->x, p->x);  // passed through each other
        }
    }
}

TEST(physicsScenario, mainBallJumpsOnlyOnContact) {
    double bounce[2] = {};
    for (int jump : {0, 1}) {
        scene s(figureMode::play);
        ball* m = s.mainBall(0, 0);
        ball* l = s.at(-100, 40, 5, anchoring::anchored);
        ball* r = s.at(100, 40, 5, anchoring::anchored);
        figures::addLink(s.ed, l, r, 3);
        s.start();
        if (jump) {
            s.io.pressKey(keySpace);
            s.ed.fig.jumpState = 1;
        }
        double vy = 0;
        int frame = 0;
        for (; frame < 40; ++frame) {
            s.frames(1);
            if (m->vy < 0) break;  // the contact
            vy = ((vy + 0.20000000298023224) * 0.9990000128746033);
            EXPECT_NEAR(m->vy, vy, 1e-9) << "in the air, frame " << frame;
            EXPECT_EQ(s.ed.fig.jumpState, jump) << "in the air, frame " << frame;
        }
        ASSERT_LT(frame, 40);
        bounce[jump] = m->vy;
        if (jump) {
            EXPECT_EQ(s.ed.fig.jumpState, -5);
        }
    }
    EXPECT_GT(bounce[0], -3.0);
    EXPECT_LT(bounce[1], -8.0);
}

TEST(physicsScenario, mainBallBelowTheLowestViewIsRecentred) {
    scene s(figureMode::play);
    ball* m = s.mainBall(0, 3400);
    s.start();
    s.frames(1);
    EXPECT_EQ(s.ed.fig.allBalls.size(), 1u);  // the main ball is never a stray ball
    EXPECT_EQ(s.ed.viewCentreY, 3000.0);
    EXPECT_EQ(m->x, 0.0);
    EXPECT_EQ(m->y, 3000.0);
    EXPECT_EQ(m->vx, 0.0);
    EXPECT_EQ(m->vy, 0.0);
}

TEST(physicsScenario, figureOutOfViewFreezesAndResumes) {
    scene s(figureMode::play);
    ball* m = s.mainBall(0, 0);
    ball* f = s.at(3000, 0);
    f->vx = 1.5;
    f->vy = -2;
    s.start();
    s.frames(10);
    EXPECT_EQ(f->x, 3000.0);
    EXPECT_EQ(f->y, 0.0);
    EXPECT_EQ(f->vx, 1.5);
    EXPECT_EQ(f->vy, -2.0);
    m->x = m->prevX = 3000;
    m->y = m->prevY = 100;
    m->vx = m->vy = 0;
    s.frames(1);  // the view moves to it; the figure is still frozen
    EXPECT_EQ(f->x, 3000.0);
    s.frames(1);
    EXPECT_EQ(f->x, 3000.0 + 1.5);
    EXPECT_EQ(f->y, 0.0 + (-2.0 + 0.20000000298023224));
    EXPECT_EQ(f->vx, (1.5 * 0.9990000128746033));
}

TEST(physicsScenario, ballBelowTheFloorGoesWithItsLinksAndTensions) {
    scene s(figureMode::draw);
    s.mainBall(0, 0);
    ball* a = s.at(200, 2990);
    ball* b = s.at(230, 2990);
    ball* c = s.at(215, 3000.5);
    for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) figures::addLink(s.ed, p, q);
    s.start();
    ASSERT_EQ(s.ed.fig.allTensions.size(), 3u);
    s.frames(2);
    EXPECT_EQ(s.ed.fig.allBalls.size(), 3u);
    EXPECT_EQ(std::find(s.ed.fig.allBalls.begin(), s.ed.fig.allBalls.end(), c), s.ed.fig.allBalls.end());
    ASSERT_EQ(s.ed.fig.allLinks.size(), 1u);
    EXPECT_EQ(s.ed.fig.allLinks[0]->ballA, a);
    EXPECT_TRUE(s.ed.fig.allTensions.empty());
    EXPECT_EQ(s.ed.fig.bodies.size(), 2u);
}

TEST(physicsScenario, grabbedBallFollowsThePointerAndIsThrown) {
    scene s(figureMode::play);
    s.mainBall(0, 0);
    ball* b = s.at(100, 0);
    s.start();
    auto [px, py] = s.pressOn(b, 1);
    ASSERT_EQ(s.ed.heldBall, b);
    for (int frame = 0; frame < 4; ++frame) {
        px += 8;
        s.io.movePointer(px, py);
        s.frames(1);
        EXPECT_EQ(b->x, (px - 780 / 2.0) / s.ed.zoom + s.ed.viewCentreX);
        EXPECT_EQ(b->y, (py - 700 / 2.0) / s.ed.zoom + s.ed.viewCentreY);
    }
    s.io.releaseButton(1);
    const double before = b->x;
    s.frames(1);
    EXPECT_EQ(s.ed.heldBall, nullptr);
    EXPECT_NEAR(b->x - before, 8 * 0.999, 1e-6);
    s.frames(5);
    EXPECT_GT(b->x, before + 5 * 7.9);
}

// The view follows the main ball, so a pointer projected through the moving
// view must not drag the main ball's own figure after it: a slow drag of a
// ball of that figure moves the figure slowly, and nothing runs away.
TEST(physicsScenario, aSlowDragOfTheMainBallsFigureMovesItSlowly) {
    scene s(figureMode::draw);
    ball* m = s.mainBall(0, 300);
    ball* b = s.at(60, 300);
    ball* c = s.at(30, 250);
    for (auto [p, q] : {std::pair{m, b}, std::pair{b, c}, std::pair{c, m}})
        figures::addLink(s.ed, p, q);
    s.start();
    s.io.pressKey('P');
    s.frames(1);
    s.io.releaseKey('P');
    ASSERT_EQ(s.ed.mode, figureMode::play);
    auto [px, py] = s.pressOn(b, 2);
    ASSERT_EQ(s.ed.heldBall, b);
    const double startX = b->x, startY = b->y;
    for (int frame = 0; frame < 60; ++frame) {  // 60 pixels in about a second
        s.io.movePointer(++px, py);
        s.frames(1);
    }
    ASSERT_EQ(s.ed.fig.allBalls.size(), 3u);
    EXPECT_NEAR(b->x, startX + 60, 2.0);
    EXPECT_NEAR(b->y, startY, 2.0);
    for (const ball* x : {m, c}) EXPECT_LT(distance(x, b), 70.0);  // still hanging from it
}

// References to a ball that leaves the figure in the middle of a frame stay
// valid until nothing names it; AddressSanitizer watches these runs.
TEST(physicsLifetime, removalWhileNamed) {
    enum class who { held, selected, dragStart, main };
    enum class how { deleteBall, deleteVisible, clearScene, stray };
    for (who w : {who::held, who::selected, who::dragStart, who::main})
        for (how h : {how::deleteBall, how::deleteVisible, how::clearScene, how::stray}) {
            scene s(figureMode::play);
            ball* m = s.mainBall(0, 0);
            figures::gridSpec g;
            g.rows = g.columns = 3;
            g.originX = 40;
            g.ball.radius = 6;
            figures::addGrid(s.ed, g);
            figures::addVirtualLink(s.ed, m, s.ed.fig.allBalls[2]);
            s.start();
            s.frames(2);
            ball* victim = w == who::main ? m : s.ed.fig.allBalls[4];
            switch (w) {
                case who::held: s.ed.heldBall = victim; break;
                case who::selected: s.ed.picked.selectedBall = victim; break;
                case who::dragStart: s.ed.tools.link.ends[0] = victim, s.ed.tools.link.dragging = true; break;
                case who::main: break;
            }
            s.io.movePointer(400, 300);
            if (w == who::held) s.io.pressButton(1);
            // A step with the removal in its middle, where the frame's tools
            // edit: a stray ball goes at the step's own place for it.
            struct removal final : editorState::stepParts {
                how h;
                ball* victim;
                removal(how h, ball* victim) : h(h), victim(victim) {}
                void look(editorState&) override {
                    if (h == how::stray) victim->y = NAN;
                }
                void edit(editorState& e) override {
                    switch (h) {
                        case how::deleteBall: e.fig.deleteBall(victim, afterRemoval::regroup); break;
                        case how::deleteVisible: e.fig.deleteVisible(e.mainBall); break;
                        case how::clearScene: e.clearScene(); break;
                        case how::stray: EXPECT_TRUE(victim->dead); break;
                    }
                    e.tools.pointerStep(e, e.tools.grab);
                }
            } between(h, victim);
            s.ed.mainBall = s.ed.fig.allBalls.front();
            s.ed.stepFigure(between);
            s.ed.drawFigure();
            s.frames(3);
            s.io.releaseButton(1);
            s.ed.picked.selectedBall = nullptr;
            s.ed.tools.link.ends[0] = nullptr;
            s.ed.tools.link.dragging = false;
            s.frames(3);
            for (const ball* b : s.ed.fig.allBalls) EXPECT_FALSE(b->dead);
        }
}

// The worst share by which a link is stretched or squeezed.
double worstStretch(const figure& fig) {
    double worst = 0;
    for (const tumbla::link* l : fig.allLinks) {
        const double length = std::hypot(l->ballB->x - l->ballA->x, l->ballB->y - l->ballA->y);
        worst = std::max(worst, std::fabs(length - l->restLength) / l->restLength);
    }
    return worst;
}

// A fixed scene driven through the physics steps of the frame for hundreds
// of frames hashes to a committed value with no helper thread, with one and
// with two, and with the solver changing between the caller alone and all
// threads from frame to frame.
// The value changed when a ball's tension pushes came to be eased at the
// load limit: the grid lands on the floor in Play mode with its worst link
// off its rest length by 0.69 of it, and its 40 Draw frames then took that
// to 1.79; now they leave it as they found it (0.68). It changed again when
// Play mode came to ease a body with a ball past 2: squeezed as it lands,
// the grid's balls pass 2 for some frames. (Its fold on landing comes from
// the blow, not from its tensions: a grid of strength 100, far under every
// limit, folds the same, and one without tensions unfolds again.)
TEST(physicsDeterminism, committedHash) {
    struct run {
        int helpers, layoutEvery;
    };
    for (run r : {run{0, 0}, run{1, 0}, run{1, 1}, run{2, 0}, run{2, 1}}) {
        scene s(figureMode::play);
        s.ed.fig.tasks = &runnerWithHelpers(r.helpers);
        relaxationSolverFor(s.ed.fig).chooseLayoutEvery(r.layoutEvery);
        ball* m = s.mainBall(400, 200);
        figures::gridSpec g;
        g.rows = g.columns = 12;
        g.turnDegrees = 30;
        g.ball.radius = 6;
        g.originX = -150;
        g.originY = -350;
        figures::addGrid(s.ed, g);
        ball* floorStart = nullptr;
        ball* previous = nullptr;
        for (int i = 0; i <= 40; ++i) {
            ball* b = s.at(-600 + 30 * i, 260, 8, anchoring::anchored);
            if (previous) figures::addLink(s.ed, previous, b, 4);
            if (!floorStart) floorStart = b;
            previous = b;
        }
        figures::addVirtualLink(s.ed, s.ed.fig.allBalls[1], floorStart);
        figures::addVirtualLink(s.ed, m, m);
        s.ed.fig.allBalls[7]->mass = 3;
        s.ed.fig.allBalls[12]->rolls = rolling::rolls;
        figures::finish(s.ed);
        s.ed.zoom = 0.001;
        s.ed.viewLeft = s.ed.viewTop = -1e6;
        s.ed.viewRight = s.ed.viewBottom = 1e6;
        double worstBefore[2] = {0, 0};  // the worst link stretch as Draw mode begins and ends
        for (int frame = 0; frame < 300; ++frame) {
            if (frame == 100) s.ed.mode = figureMode::draw;
            if (frame == 140) s.ed.mode = figureMode::play;
            if (frame % 50 == 10) s.ed.fig.jumpState = 1;
            s.ed.mainBall = s.ed.fig.allBalls.front();
            s.ed.activateBodies();
            s.ed.collectGarbage();
            s.ed.updateEffectiveMasses();
            s.ed.fig.removeStrayBalls(s.ed.mainBall);
            s.ed.fig.physicsStep(s.ed.frameInput());
            if (frame == 99 || frame == 139) worstBefore[frame == 139] = worstStretch(s.ed.fig);
        }
        EXPECT_LE(worstBefore[1], worstBefore[0]) << "the Draw frames tore the grid further";
        EXPECT_EQ(s.ed.fig.allBalls.size(), 186u);
        EXPECT_EQ(figures::stateHash(s.ed), 16230875837927622813u) << r.helpers << " helpers, layout every " << r.layoutEvery;
    }
}

}  // namespace
