// SPDX-License-Identifier: MIT
// One frame of motion: gravity and velocity, the held and pinned balls, the
// relaxation passes over tensions and links, and the velocities derived from
// the distance each ball moved. Collisions follow (collisions.cpp).
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "physics/figure.h"
#include "physics/constraints.h"
#include "physics/relaxation.h"

namespace tumbla {

namespace {

constexpr double mainBallPush = 0.20000000298023224;  // single-precision 0.2

}  // namespace

void figure::updateEffectiveMasses(const ball* heldBall) {
    for (ball* b : activeBalls) {
        b->effectiveMass = b->mass;
        if (b == heldBall) b->effectiveMass = pinnedMass;
        if (b->anchored != anchoring::free) b->effectiveMass = pinnedMass;
    }
}

void figure::pinAnchoredBalls() {
    for (ball* b : activeBalls) {
        if (b->anchored != anchoring::anchored) continue;
        b->x = b->anchorX;
        b->y = b->anchorY;
        b->prevX = b->x;
        b->prevY = b->y;
        b->vx = 0;
        b->vy = 0;
    }
}

void tension::apply(figureMode mode, double dt) {
    if (!tensionActs(*this)) return;
    const armMeasure arm1 = measureArm(ballA->x, ballA->y, centre->x, centre->y);
    const armMeasure arm2 = measureArm(centre->x, centre->y, ballB->x, ballB->y);
    const double mA = massDivisor(ballA->effectiveMass);
    const double mJ = massDivisor(centre->effectiveMass);
    const double mB = massDivisor(ballB->effectiveMass);
    const tensionShifts s = tensionCorrection(arm1, arm2, restAngle, capLimitOf(strength, mode), dt,
                                              mA, mJ, mB, smallestMass(mA, mJ, mB));
    ballA->shiftX += s.ax;
    ballA->shiftY += s.ay;
    centre->shiftX += s.jx;
    centre->shiftY += s.jy;
    ballB->shiftX += s.bx;
    ballB->shiftY += s.by;
}

namespace {

void clearShifts(const std::vector<ball*>& balls) {
    for (ball* b : balls) b->shiftX = b->shiftY = 0.0;
}

void applyShifts(const std::vector<ball*>& balls) {
    for (ball* b : balls) {
        b->x += b->shiftX;
        b->y += b->shiftY;
    }
}

// The summed tension load of every ball the acting tensions name, each
// tension adding to A, J and B in list order (constraints.h).
std::unordered_map<const ball*, double> weighTensions(const std::vector<tension*>& tensions,
                                                      figureMode mode) {
    std::unordered_map<const ball*, double> load;
    for (const tension* t : tensions) {
        if (!tensionActs(*t)) continue;
        const armMeasure arm1 = measureArm(t->ballA->x, t->ballA->y, t->centre->x, t->centre->y);
        const armMeasure arm2 = measureArm(t->centre->x, t->centre->y, t->ballB->x, t->ballB->y);
        const double mA = massDivisor(t->ballA->effectiveMass);
        const double mJ = massDivisor(t->centre->effectiveMass);
        const double mB = massDivisor(t->ballB->effectiveMass);
        const double cap =
            tensionCap(arm1, arm2, capLimitOf(t->strength, mode), smallestMass(mA, mJ, mB));
        const tensionLoads l = tensionLoadsOf(arm1, arm2, cap, mA, mJ, mB);
        load[t->ballA] += l.a;
        load[t->centre] += l.j;
        load[t->ballB] += l.b;
    }
    return load;
}

}  // namespace

// One tension pass, ball by ball. The frame's passes run in the relaxation
// solver, which gives the same bits; this plain form serves single passes,
// each weighing the loads from its own start.
void figure::applyTensions(figureMode mode, double dt) {
    clearShifts(activeBalls);
    std::unordered_map<const ball*, double> load = weighTensions(activeTensions, mode);
    std::unordered_set<const body*> overloadedBodies;
    for (const ball* b : activeBalls) {
        auto found = load.find(b);
        if (found != load.end() && overloadsBody(found->second)) overloadedBodies.insert(b->body);
    }
    for (tension* t : activeTensions) t->apply(mode, dt);
    for (ball* b : activeBalls) {
        auto found = load.find(b);
        if (found == load.end() ||
            !tensionOverloaded(found->second, mode, overloadedBodies.count(b->body) != 0))
            continue;
        const double easing = tensionEasing(found->second);
        b->shiftX *= easing;
        b->shiftY *= easing;
        load.erase(found);  // once, however often the ball is listed
    }
    applyShifts(activeBalls);
}

void figure::applyLinks() {
    clearShifts(activeBalls);
    std::unordered_map<const ball*, double> load;
    for (link* l : activeLinks) {
        const linkShifts s = linkCorrection(l->restLength, *l->ballA, *l->ballB);
        l->ballA->shiftX += s.ax;
        l->ballA->shiftY += s.ay;
        l->ballB->shiftX += s.bx;
        l->ballB->shiftY += s.by;
        const double mA = massDivisor(l->ballA->effectiveMass);
        const double mB = massDivisor(l->ballB->effectiveMass);
        load[l->ballA] += linkLoad(linkShare(mA, mB));
        load[l->ballB] += linkLoad(linkShare(mB, mA));
    }
    for (ball* b : activeBalls) {
        auto found = load.find(b);
        if (found == load.end() || !overloaded(found->second)) continue;
        b->shiftX /= found->second;
        b->shiftY /= found->second;
        load.erase(found);  // once, however often the ball is listed
    }
    applyShifts(activeBalls);
}

void ball::deriveVelocity(double dt) {
    vx = ((x - prevX) * velocityDamping) / dt;
    vy = ((y - prevY) * velocityDamping) / dt;
}

void figure::keepMainBallAsItIs(ball& mainBall) {
    mainBall.kind = entityKind::normal;
    mainBall.rolls = rolling::rolls;
    mainBall.mass = 1.0;
    mainBall.radius = 20.0;
    mainBall.anchored = anchoring::free;
}

void figure::applyMainBallRules(const motionInput& in) {
    ball* mainBall = in.mainBall;
    if (!mainBall) return;
    keepMainBallAsItIs(*mainBall);
    if (in.mode != figureMode::play) return;
    if (in.pushLeft) mainBall->vx -= mainBallPush;
    if (in.pushRight) mainBall->vx += mainBallPush;
    jumpState = std::min(0, jumpState + 1);
    if (in.jump && jumpState == 0) jumpState = 1;
}

void figure::moveHeldBall(const motionInput& in) {
    ball* held = in.heldBall;
    if (!held) return;
    held->x = in.targetX;
    held->y = in.targetY;
    held->vx = 0.0;
    held->vy = 0.0;
}

bool figure::heldBallAtTarget(const motionInput& in) {
    const ball* held = in.heldBall;
    return !held ||
           (held->x == in.targetX && held->y == in.targetY && held->vx == 0.0 && held->vy == 0.0);
}

// Every frame of a figure steps through here, whoever takes it, so a frame
// taken again from the same figure and input gives the same bits. The input
// is copied: the hooks fill in what the application decides between the
// stages.
stepEnd figure::step(const stepInput& start) {
    stepInput in = start;
    activateBodies(in.activeView);
    collectGarbage(in.namedBalls, in.namedLinks);
    updateEffectiveMasses(in.heldAtStart);
    if (in.hooks) in.hooks->simulatedSetReady(in);
    // A paused run holds still: what fell out of the world in the last step
    // goes when the next step begins, as it would have.
    const std::size_t removed = in.holdStill ? 0 : removeStrayBalls(in.motion.mainBall);
    if (in.hooks && in.hooks->beforeMotion(in, removed) == afterHook::hold) return stepEnd::held;
    resumeStep(in);
    return stepEnd::done;
}

void figure::resumeStep(const stepInput& in) {
    if (in.holdStill) {
        holdStill(in);
        return;
    }
    applyMainBallRules(in.motion);
    physicsStep(in.motion);
}

// A paused frame takes no step, so neither the arrows nor Space act; but an
// edit made while paused must not leave the main ball as no running frame
// could (a save would write it so), and a grabbed ball still follows the
// pointer.
void figure::holdStill(const stepInput& in) {
    if (in.motion.mainBall) keepMainBallAsItIs(*in.motion.mainBall);
    if (heldBallAtTarget(in.motion)) return;
    if (in.hooks) in.hooks->beforeHeldBallCarried(in);
    moveHeldBall(in.motion);
}

void figure::physicsStep(const motionInput& in) {
    const double dt = in.timeStep;
    for (ball* b : activeBalls) {
        b->vy += gravityStep;
        b->prevX = b->x;
        b->prevY = b->y;
    }
    if (in.mode == figureMode::play) {
        for (ball* b : activeBalls) {
            b->x += b->vx * dt;
            b->y += b->vy * dt;
        }
    }
    moveHeldBall(in);
    pinAnchoredBalls();
    relaxationSolverFor(*this).relax(*this, relaxationPasses, in.mode, dt);
    for (ball* b : activeBalls) b->deriveVelocity(dt);
    collisionPasses(in);
}

}  // namespace tumbla
