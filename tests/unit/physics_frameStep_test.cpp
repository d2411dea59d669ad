// SPDX-License-Identifier: MIT
// The figure's whole step: the same bits as its stages called one by one in
// the order the editor's frame and the rewind's replay used to call them,
// and the application's hooks at their places in it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "physics/constraints.h"
#include "physics/figure.h"
#include "tests/support/figures.h"
#include "tests/support/taskHelpers.h"

using namespace tumbla;

namespace {

const worldRect everywhere{-5000, 5000, -5000, 5000};

ball* ballAt(const figure& f, int place) {
    return place >= 0 && place < static_cast<int>(f.allBalls.size()) ? f.allBalls[place] : nullptr;
}

// What the application does in one frame. Balls are named by their place in
// the figure's list at that moment, -1 for none.
struct frameActs {
    figureMode mode = figureMode::play;
    bool holdStill = false;
    int heldAtStart = -1;  // held as the frame begins
    int grabbed = -1;      // held for the motion: grabbed in the middle of the frame
    double targetX = 0, targetY = 0;
    bool left = false, right = false, jump = false;
    int strayInTheMiddle = -1;  // made no longer finite once the active set is ready
};

// A main ball over an anchored, linked ledge, a linked square that falls
// onto it, a lone ball, and a ball about to fall below the floor of the
// world.
void build(figure& f) {
    figures::addBall(f, 0, -30, 20);
    ball* before = nullptr;
    for (int i = 0; i < 5; ++i) {
        ball* b = figures::addBall(f, -60 + 30 * i, 40, 10, anchoring::anchored);
        if (before) figures::addLink(f, before, b);
        before = b;
    }
    figures::addGrid(
        f, figures::gridSpec{
               .rows = 3, .columns = 3, .originX = -20, .originY = -120, .ball = {.radius = 6}});
    figures::addVirtualLink(f, f.allBalls[0], f.allBalls[1]);
    figures::addVirtualLink(f, f.allBalls[6], f.allBalls[1]);
    figures::addBall(f, 200, -100, 5);
    figures::addBall(f, 300, 2997, 5);
    figures::finish(f);
}

motionInput motionOf(const figure& f, const frameActs& a, ball* held) {
    motionInput m;
    m.mode = a.mode;
    m.heldBall = held;
    m.targetX = a.targetX;
    m.targetY = a.targetY;
    m.mainBall = ballAt(f, 0);
    m.pushLeft = a.left;
    m.pushRight = a.right;
    m.jump = a.jump;
    m.view = {-400, 400, -300, 3100};
    return m;
}

// The frame as the editor and the replay wrote it out before the figure
// took it whole.
void stagesOneByOne(figure& f, const frameActs& a) {
    ball* mainBall = ballAt(f, 0);
    ball* heldBefore = ballAt(f, a.heldAtStart);
    ball* const named[] = {mainBall, heldBefore};
    f.activateBodies(everywhere);
    f.collectGarbage(named, {});
    f.updateEffectiveMasses(heldBefore);
    if (ball* s = ballAt(f, a.strayInTheMiddle)) s->x = NAN;
    if (!a.holdStill) f.removeStrayBalls(mainBall);
    motionInput m = motionOf(f, a, ballAt(f, a.grabbed));
    m.mainBall = mainBall;
    if (a.holdStill) {
        if (mainBall) f.keepMainBallAsItIs(*mainBall);
        ball* held = m.heldBall;
        if (held &&
            !(held->x == m.targetX && held->y == m.targetY && held->vx == 0.0 && held->vy == 0.0))
            f.moveHeldBall(m);
        return;
    }
    f.applyMainBallRules(m);
    f.physicsStep(m);
}

// The same frame through figure::step, its middle done in the hooks.
struct actsInTheMiddle final : stepHooks {
    figure& f;
    const frameActs& a;
    actsInTheMiddle(figure& f, const frameActs& a) : f(f), a(a) {}
    void simulatedSetReady(stepInput&) override {
        if (ball* s = ballAt(f, a.strayInTheMiddle)) s->x = NAN;
    }
    afterHook beforeMotion(stepInput& in, std::size_t) override {
        in.motion.heldBall = ballAt(f, a.grabbed);
        return afterHook::goOn;
    }
};

// What the frame hands the figure's step, with the names it keeps.
struct frameStepInput {
    ball* const named[2];
    stepInput in;
    frameStepInput(const figure& f, const frameActs& a, stepHooks& hooks)
        : named{ballAt(f, 0), ballAt(f, a.heldAtStart)} {
        in.activeView = everywhere;
        in.namedBalls = named;
        in.heldAtStart = named[1];
        in.holdStill = a.holdStill;
        in.motion = motionOf(f, a, nullptr);
        in.hooks = &hooks;
    }
    frameStepInput(const frameStepInput&) = delete;  // `in` names its own balls
};

void wholeStep(figure& f, const frameActs& a) {
    actsInTheMiddle hooks(f, a);
    const frameStepInput frame(f, a, hooks);
    f.step(frame.in);
}

// Play with the arrows and a jump, a grab that begins in the middle of a
// frame, a paused run carrying the held ball (and once not, already at its
// target), Draw mode, a ball made stray in the middle of a frame, and the
// ball that falls below the floor on its own.
std::vector<frameActs> aRun() {
    std::vector<frameActs> run(60);
    for (int i = 0; i < 60; ++i) {
        frameActs& a = run[i];
        a.jump = i == 3 || (i >= 36 && i < 50);
        a.left = i >= 5 && i < 9;
        a.right = i >= 45;
        if (i >= 10 && i < 22) {
            a.grabbed = 8;
            a.heldAtStart = i == 10 ? -1 : 8;
            const int at = i == 21 ? 20 : i;  // frame 21: where frame 20 left it
            a.targetX = 120 + 2 * (at - 10);
            a.targetY = -60 - 2 * (at - 10);
        }
        a.holdStill = i >= 16 && i < 22;
        if (i >= 25 && i < 30) a.mode = figureMode::draw;
        if (i == 33) a.strayInTheMiddle = 15;
    }
    return run;
}

TEST(figureStep, givesTheBitsOfItsStagesOneByOne) {
    for (int helpers : {0, 1}) {
        figure byStages, whole;
        byStages.tasks = whole.tasks = &runnerWithHelpers(helpers);
        build(byStages);
        build(whole);
        const std::size_t ballsAtStart = whole.allBalls.size();
        int frame = 0;
        bool jumped = false;
        for (const frameActs& a : aRun()) {
            stagesOneByOne(byStages, a);
            wholeStep(whole, a);
            ASSERT_EQ(whole.allBalls.size(), byStages.allBalls.size()) << "frame " << frame;
            ASSERT_EQ(figures::stateHash(whole), figures::stateHash(byStages))
                << "frame " << frame << ", helpers " << helpers;
            ASSERT_EQ(whole.jumpState, byStages.jumpState) << "frame " << frame;
            jumped = jumped || whole.jumpState == -5;
            ++frame;
        }
        // The run did what it is for: both strays went, and a jump was taken.
        EXPECT_EQ(whole.allBalls.size(), ballsAtStart - 2);
        EXPECT_TRUE(jumped);
    }
}

// The same frame held where the application waits for an answer before the
// motion, and resumed once it comes: the grab is made only then, on the
// input the held step kept.
struct holdsBeforeMotion final : stepHooks {
    figure& f;
    const frameActs& a;
    stepInput kept;
    holdsBeforeMotion(figure& f, const frameActs& a) : f(f), a(a) {}
    void simulatedSetReady(stepInput&) override {
        if (ball* s = ballAt(f, a.strayInTheMiddle)) s->x = NAN;
    }
    afterHook beforeMotion(stepInput& in, std::size_t) override {
        kept = in;
        return afterHook::hold;
    }
};

void heldThenResumed(figure& f, const frameActs& a) {
    holdsBeforeMotion hooks(f, a);
    const frameStepInput frame(f, a, hooks);
    const ball before = *ballAt(f, 0);
    EXPECT_EQ(f.step(frame.in), stepEnd::held);
    // Held, nothing has moved yet.
    const ball& mainBall = *ballAt(f, 0);
    EXPECT_TRUE(mainBall.x == before.x && mainBall.y == before.y && mainBall.vx == before.vx &&
                mainBall.vy == before.vy);
    stepInput rest = hooks.kept;
    rest.motion.heldBall = ballAt(f, a.grabbed);
    f.resumeStep(rest);
}

// Play, a paused run carrying a grabbed ball, Draw mode and the strays: each
// frame held and resumed gives the bits of the frame taken whole.
TEST(figureStep, heldAndResumedGivesTheBitsOfTheWholeStep) {
    figure held, whole;
    build(held);
    build(whole);
    int frame = 0;
    for (const frameActs& a : aRun()) {
        heldThenResumed(held, a);
        wholeStep(whole, a);
        ASSERT_EQ(held.allBalls.size(), whole.allBalls.size()) << "frame " << frame;
        ASSERT_EQ(figures::stateHash(held), figures::stateHash(whole)) << "frame " << frame;
        ASSERT_EQ(held.jumpState, whole.jumpState) << "frame " << frame;
        ++frame;
    }
}

// Records where in the step each hook came, and what the figure was then.
struct witness final : stepHooks {
    figure& f;
    ball* stray;
    ball* grab;
    std::vector<std::string> seen;
    witness(figure& f, ball* stray, ball* grab) : f(f), stray(stray), grab(grab) {}
    void simulatedSetReady(stepInput& in) override {
        seen.push_back("set ready: " + std::to_string(f.activeBalls.size()) +
                       " active, held weighs " + std::to_string(in.heldAtStart->effectiveMass) +
                       (stray->dead ? ", stray gone" : ", stray here"));
    }
    afterHook beforeMotion(stepInput& in, std::size_t removed) override {
        seen.push_back("before motion: " + std::to_string(removed) + " removed" +
                       (stray->dead ? ", stray gone" : ", stray here"));
        in.motion.heldBall = grab;
        return afterHook::goOn;
    }
    void beforeHeldBallCarried(const stepInput& in) override {
        seen.push_back("carried from " + std::to_string(in.motion.heldBall->x));
    }
};

TEST(figureStep, hooksComeAtTheirPlaces) {
    struct row {
        const char* name;
        bool holdStill;
        double grabAt;  // the grabbed ball's x: the target is 100
        std::vector<std::string> seen;
        bool strayDead;
    };
    const row rows[] = {
        {"running",
         false,
         50,
         {"set ready: 4 active, held weighs 99.000000, stray here",
          "before motion: 1 removed, stray gone"},
         true},
        {"holding still",
         true,
         50,
         {"set ready: 4 active, held weighs 99.000000, stray here",
          "before motion: 0 removed, stray here", "carried from 50.000000"},
         false},
        {"holding still, the held ball at its target",
         true,
         100,
         {"set ready: 4 active, held weighs 99.000000, stray here",
          "before motion: 0 removed, stray here"},
         false},
    };
    for (const row& r : rows) {
        figure f;
        ball* mainBall = figures::addBall(f, 0, 0, 20);
        ball* held = figures::addBall(f, -200, 0, 5);
        ball* grab = figures::addBall(f, r.grabAt, 200, 5);
        ball* stray = figures::addBall(f, 300, 3100, 5);
        figures::finish(f);
        mainBall->mass = 5;
        if (r.grabAt == 100) grab->y = 100;
        witness hooks(f, stray, grab);
        ball* const named[] = {mainBall, held};
        stepInput in;
        in.activeView = everywhere;
        in.namedBalls = named;
        in.heldAtStart = held;
        in.holdStill = r.holdStill;
        in.motion.mode = figureMode::play;
        in.motion.mainBall = mainBall;
        in.motion.targetX = 100;
        in.motion.targetY = 100;
        in.motion.view = everywhere;
        in.hooks = &hooks;
        const double heldY = held->y;
        f.step(in);
        EXPECT_EQ(hooks.seen, r.seen) << r.name;
        EXPECT_EQ(mainBall->mass, 1.0)
            << r.name;  // the main ball's rules keep its fields, holding still too
        EXPECT_EQ(stray->dead, r.strayDead) << r.name;
        // The grabbed ball is carried in both; only a running step moves the rest.
        EXPECT_EQ(grab->x, 100.0) << r.name;
        EXPECT_EQ(held->y == heldY, r.holdStill) << r.name;
    }
}

}  // namespace
