// SPDX-License-Identifier: MIT
// The formulas of the distance and angle constraints, shared by the plain
// passes (tension::apply, editorState::applyLinks) and the relaxation solver,
// so both give the same bits. Every expression keeps its written grouping.
#pragma once

#include <algorithm>
#include <cfloat>

#include "physics/entities.h"
#include "physics/geometry.h"

namespace tumbla {

constexpr double gravityStep = 0.20000000298023224;      // single-precision 0.2
constexpr double velocityDamping = 0.9990000128746033;   // single-precision 0.999
constexpr double linkStiffness = 0.30000001192092896;    // single-precision 0.3
constexpr double tensionGain = 0.699999988079071;        // single-precision 0.7
constexpr double pinnedMass = 99.0;
constexpr int relaxationPasses = 20;

// A mass used as a divisor: zero, negative or non-finite masses (a file may
// hold any value) become a tiny positive mass so no division fails. Ordinary
// masses pass through unchanged.
inline double massDivisor(double m) { return (m > 0.0 && m <= DBL_MAX) ? m : nearZero; }

// v / m, skipping the division by exactly 1.0, which would give v unchanged.
inline double divideByMass(double v, double m) { return m == 1.0 ? v : v / m; }

// Two quotients in one instruction where the machine has one; each lane is
// the correctly rounded quotient, the same bits as two divisions.
typedef double doublePair __attribute__((vector_size(16)));
inline doublePair dividePair(double a, double b, double c, double d) {
    const doublePair n = {a, b}, m = {c, d};
    return n / m;
}

// A directed arm U->V of a tension as the angle constraint sees it: its angle
// (degrees, measured against the reversed x axis), its guarded squared
// length s times the gain 0.7 (the cap's first factors), and the two
// factors dy/s and -dx/s of the pushes.
struct armMeasure {
    double angle, gainS, qy, qx;
};

inline armMeasure measureArm(double ux, double uy, double vx, double vy) {
    const double dx = vx - ux;
    const double dy = vy - uy;
    armMeasure a;
    a.angle = atan2Degrees(dy, -dx);
    const double s = nearZeroGuard(dx * dx + dy * dy);
    a.gainS = tensionGain * s;
    const doublePair q = dividePair(dy, -dx, s, s);
    a.qy = q[0];
    a.qx = q[1];
    return a;
}

// The pushes of one tension on its outer balls A and B and its joint J.
struct tensionShifts {
    double ax, ay, jx, jy, bx, by;
};

// The angle error at the joint, degrees in [-180, 180]; arm1 is A->J, arm2 J->B.
inline double tensionError(const armMeasure& arm1, const armMeasure& arm2, double restAngle) {
    const double current = wrapAngle360(arm1.angle - arm2.angle + 180.0);
    return wrapAngle180(current - restAngle);
}

// The strength cap: stability for short arms and light balls, then the
// tension's own strength (plus the Draw-mode bonus, in capLimit).
inline double tensionCap(const armMeasure& arm1, const armMeasure& arm2, double capLimit, double mMin) {
    const double cap1 = arm1.gainS * mMin, cap2 = arm2.gainS * mMin;
    const double cap = cap2 < cap1 ? cap2 : cap1;
    return capLimit < cap ? capLimit : cap;
}

// The pushes for errorShare = error / 400; masses are divisors (massDivisor).
inline tensionShifts tensionPushes(const armMeasure& arm1, const armMeasure& arm2, double errorShare,
                                   double cap, double dt, double mA, double mJ, double mB) {
    const double f = (errorShare * cap) * dt;
    tensionShifts r;
    if (mA == 1.0 && mJ == 1.0 && mB == 1.0) {  // the common case: no divisions at all
        r.ax = arm1.qy * f;
        r.ay = f * arm1.qx;
        r.jx = -f * arm1.qy - f * arm2.qy;
        r.jy = -f * arm1.qx - f * arm2.qx;
        r.bx = f * arm2.qy;
        r.by = f * arm2.qx;
        return r;
    }
    r.ax = divideByMass(arm1.qy * f, mA);
    r.ay = divideByMass(f * arm1.qx, mA);
    r.jx = divideByMass(-f * arm1.qy - f * arm2.qy, mJ);
    r.jy = divideByMass(-f * arm1.qx - f * arm2.qx, mJ);
    r.bx = divideByMass(f * arm2.qy, mB);
    r.by = divideByMass(f * arm2.qx, mB);
    return r;
}

// mMin is the smallest of the three masses, capLimit the strength plus the
// Draw-mode bonus.
inline tensionShifts tensionCorrection(const armMeasure& arm1, const armMeasure& arm2,
                                       double restAngle, double capLimit, double dt, double mA,
                                       double mJ, double mB, double mMin) {
    return tensionPushes(arm1, arm2, tensionError(arm1, arm2, restAngle) / 400.0,
                         tensionCap(arm1, arm2, capLimit, mMin), dt, mA, mJ, mB);
}

inline double smallestMass(double mA, double mJ, double mB) { return std::min(std::min(mA, mJ), mB); }

// A tension pass moves each ball by the sum of what its tensions ask, each
// closing its own part of its angle error as if alone. The move of one ball
// alone closes a share of a tension's error (the ball's load from it) that
// grows with the cap over the arm's squared length and falls with the
// ball's mass. Where a ball's loads add up past what the passes can take
// back, a large body's pushes swing further each pass and the body tears:
// a jelly grid of 12 x 12 in Draw mode, where the cap is the stability
// limit and a ball's loads sum to about 2.8 (1.3 in Play at strength 300).
// Such a ball moves by its summed push scaled down to the limit.
//
// In Draw mode nothing but the passes moves a ball, so they must settle:
// a grid settles at any size with its balls at a load of 1.3, and not
// above 1.4 (a grid of strength 300 plays at 1.34).
//
// Play mode leaves every body alone whose balls all stay within 2, where a
// ball's own move overshoots its tensions: every figure of strength 300 and
// the samples stay there (a jelly square of spacing 28 landing on its floor
// reaches 1.85), so what played before plays the same to the bit. A body
// with a ball past 2 (a grid of strength 1000, or of light balls, sits at
// 2.8 inside) has its balls eased at Draw mode's limit: easing the balls
// past 2 down to 2 let such grids tear (links 48% to 150% off their
// length), and easing them alone down to 1.3 still let them fold by 10%,
// as the balls next to them, under 2, swing with them.
//
// The loads are weighed once a frame, from the positions the passes start
// from. No outer role can add more than tensionLoadBound (the cap is at
// most 0.7 s mMin) and no joint role more than four times it, so a ball
// whose roles weigh no more than crowdedTensionWeight cannot reach either
// limit whatever the geometry: it is never weighed, and figures of few
// tensions a ball pay nothing.
constexpr double tensionLoadLimit = 1.3;
constexpr double playModeBodyLoadLimit = 2.0;
constexpr double tensionLoadGain = degreesPerRadian / 400.0;
constexpr double tensionLoadBound = tensionGain * tensionLoadGain;
constexpr int outerRoleWeight = 1, jointRoleWeight = 4;
constexpr int crowdedTensionWeight = static_cast<int>(0.99 * tensionLoadLimit / tensionLoadBound);

// The shares of its angle error one tension closes by the move of A, of J
// and of B alone, per unit of time step: the push on a ball is f times the
// gradient q of the angle (radians per unit of length) over the ball's
// mass, and the joint's gradient is minus the sum of the outer ones.
struct tensionLoads {
    double a, j, b;
};

inline tensionLoads tensionLoadsOf(const armMeasure& arm1, const armMeasure& arm2, double cap,
                                   double mA, double mJ, double mB) {
    const double k = tensionLoadGain * cap;
    const double jy = arm1.qy + arm2.qy, jx = arm1.qx + arm2.qx;
    return {divideByMass(k * (arm1.qy * arm1.qy + arm1.qx * arm1.qx), mA),
            divideByMass(k * (jy * jy + jx * jx), mJ),
            divideByMass(k * (arm2.qy * arm2.qy + arm2.qx * arm2.qx), mB)};
}

// Whether a ball's load puts its whole body under the limit in Play mode.
inline bool overloadsBody(double load) { return load > playModeBodyLoadLimit; }

// Whether a ball is eased: in Draw mode past the limit, in Play mode past
// it in a body that has a ball past 2.
inline bool tensionOverloaded(double load, figureMode mode, bool bodyOverloaded) {
    return (mode == figureMode::draw || bodyOverloaded) && load > tensionLoadLimit;
}
// A ball eased moves by its summed tension push times this.
inline double tensionEasing(double load) { return tensionLoadLimit / load; }

// A tension's strength, as its cap takes it: in Draw mode with the bonus
// that lets the stability limit decide (plus zero in Play mode, as the
// bonus times a mode of 0 always was).
constexpr double drawModeBonus = 10000.0;
inline double capLimitOf(double strength, figureMode mode) {
    return strength + (mode == figureMode::draw ? drawModeBonus : 0.0);
}

// A tension acts only above strength 10 and unless all three balls are pinned.
inline bool tensionActs(const tension& t) {
    return t.strength > 10.0 &&
           !(t.ballA->anchored == anchoring::anchored && t.centre->anchored == anchoring::anchored &&
             t.ballB->anchored == anchoring::anchored);
}

// The corrections of a link: x and y of ballA, then of ballB.
struct linkShifts {
    double ax, ay, bx, by;
};

// dx, dy run from A to B; shareA = 1.0 + mA / mB and shareB = 1.0 + mB / mA.
inline linkShifts linkCorrectionFrom(double restLength, double dx, double dy, double shareA,
                                     double shareB) {
    double length = std::sqrt(dx * dx + dy * dy);
    if (std::fabs(length) < nearZero) length = nearZero;
    const double e = length - restLength;
    const doublePair k = dividePair(e, -e, shareA, shareB);
    const doublePair unit = dividePair(dx, dy, length, length);
    return {(k[0] * unit[0]) * linkStiffness, (k[0] * unit[1]) * linkStiffness,
            (k[1] * unit[0]) * linkStiffness, (k[1] * unit[1]) * linkStiffness};
}

inline double linkShare(double mSelf, double mOther) { return 1.0 + mSelf / mOther; }

// A link pass moves each ball by the sum of what its links ask, each link
// closing its own part of the error as if alone. Where those parts add up
// past linkLoadLimit (each link adds linkStiffness / its share), some
// direction takes more than twice the correction it needs, so the passes
// swing the ball further each time and the figure bursts: a hub of thirty
// spokes does. Such a ball moves by the mean of what its links ask instead.
// No ball of fewer than crowdedLinks links can reach the limit, so other
// figures never pay for the check and keep their motion to the bit.
constexpr double linkLoadLimit = 4.0;
constexpr int crowdedLinks = 14;  // linkLoadLimit / linkStiffness, rounded up
inline double linkLoad(double share) { return linkStiffness / share; }
inline bool overloaded(double load) { return load > linkLoadLimit; }

// Closes 30% of the link's length error, shared in inverse proportion to the
// effective masses of its ends.
inline linkShifts linkCorrection(double restLength, const ball& a, const ball& b) {
    const double mA = massDivisor(a.effectiveMass);
    const double mB = massDivisor(b.effectiveMass);
    return linkCorrectionFrom(restLength, b.x - a.x, b.y - a.y, linkShare(mA, mB),
                              linkShare(mB, mA));
}

}  // namespace tumbla
