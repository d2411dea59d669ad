// SPDX-License-Identifier: LGPL-2.1-or-later
// The steps of this file follow the atan2 function of the GNU C Library,
// version 2.36, which is under the GNU Lesser General Public License,
// version 2.1 or later (LICENSES/LGPL-2.1-or-later.txt).
// The scalar arc tangent. For ordinary arguments it takes, one at a time,
// the steps atan2Wide.cpp takes four at a time (its comments describe them
// and name the quadrant cases A+, B+, A- and B-); every fused multiply-add
// is std::fma at the same step (or, in WebAssembly, exactFma, with the same
// bits), nothing else is fused. The arguments the
// kernel leaves aside are answered here the way the library answers them:
//   NaN: that NaN, quieted (x's if both are);
//   y = +-0: +-0 when x has no sign bit, else +-pi;
//   x = +-0: +-pi/2;
//   x = +-inf: +-pi/4 or +-3pi/4 when y is infinite too, else +-0 or +-pi;
//   y = +-inf: +-pi/2;
//   the exponent of y more than 56 above x's: +-pi/2; more than 56 below:
//   the ratio |y| / |x| when x > 0, else +-pi;
//   a magnitude beyond 2^-500 or 2^500: both scaled by 2^500 or 2^-500,
//   then the ordinary steps.
#include "physics/arcTangent.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "physics/arcTangentSteps.h"
#include "physics/doubleBits.h"
#include "physics/exactFma.h"

namespace tumbla {

namespace {

using namespace arcTangentSteps;

constexpr std::uint64_t signBit = std::uint64_t{1} << 63;
constexpr std::uint64_t quietBit = std::uint64_t{1} << 51;

long long exponentField(double v) { return static_cast<long long>(bitsOf(v) >> 52 & 0x7ff); }

// Set by bits, not by arithmetic, so every target gives the same NaN.
double quieted(double nan) { return fromBits(bitsOf(nan) | quietBit); }

// The magnitude of z with the sign of s.
double signedBy(double z, double s) { return fromBits((bitsOf(z) & ~signBit) | (bitsOf(s) & signBit)); }

// v with its sign flipped when flip is set; a negation is exact.
double negatedIf(bool flip, double v) { return flip ? -v : v; }

// The fused steps below call fma unqualified, and this picks which.
// WebAssembly has no fused multiply-add instruction and its C library's fma
// is integer software, most of a frame's time there: exactFma gives the same
// bits from ordinary operations at a fraction of the cost. Elsewhere it is
// std::fma, the processor's instruction (or, on x86-64 without it, the C
// library's), in exactly the code built before.
#if defined(__wasm__)
[[gnu::always_inline]] inline double fma(double a, double b, double c) { return exactFma(a, b, c); }
// Two of the fused steps need no general emulation there: one is only a
// product's rounding error, and one multiplies by a power of two, exactly.
[[gnu::always_inline]] inline double productError(double a, double b, double p) {
    return exactProductError(a, b, p);
}
[[gnu::always_inline]] inline double timesPowerOfTwoPlus(double a, double powerOfTwo, double c) {
    return a * powerOfTwo + c;
}
#else
using std::fma;
[[gnu::always_inline]] inline double productError(double a, double b, double p) { return fma(a, b, -p); }
[[gnu::always_inline]] inline double timesPowerOfTwoPlus(double a, double powerOfTwo, double c) {
    return fma(a, powerOfTwo, c);
}
#endif

enum class quadrantCase { aPlus, bPlus, aMinus, bMinus };

struct quadrant {
    quadrantCase which;
    double k, kLow;  // pi or pi/2, and its low part
};

quadrant quadrantOf(double x, double ax, double ay) {
    if (x > 0) return {ax > ay ? quadrantCase::aPlus : quadrantCase::bPlus, halfPi, halfPiLow};
    if (ay <= ax) return {quadrantCase::aMinus, pi, piLow};
    return {quadrantCase::bMinus, halfPi, halfPiLow};
}

// The polynomial for u < 1/16.
[[gnu::always_inline]] inline double smallRatio(double u, double du, const quadrant& q) {
    const double w = u * u;
    double p = fma(w, d13, d11);
    p = fma(w, p, d9);
    p = fma(w, p, d7);
    p = fma(w, p, d5);
    p = fma(w, p, d3);
    const double uw = u * w;
    if (q.which == quadrantCase::aPlus) return u + fma(uw, p, du);
    const bool flip = q.which == quadrantCase::bMinus;
    const double su = negatedIf(flip, u), sdu = negatedIf(flip, du), sup = negatedIf(flip, uw * p);
    const double t = q.k - su;
    double r = (q.k - t) - su;
    r = r + q.kLow;
    r = r - sdu;
    r = r - sup;
    return r + t;
}

// The table for 1/16 <= u <= 1, at the row nearest u.
[[gnu::always_inline]] inline double tableRatio(double u, double du, const quadrant& q) {
    static_assert(tableScale == 256.0, "u * tableScale must be exact for the plain step");
    const double shifted = timesPowerOfTwoPlus(u, tableScale, roundingShift) - roundingShift;
    const double* c = table[static_cast<int>(shifted) - firstRow];
    const double t = u - c[0];
    const double v = du + t;
    double p = fma(v, c[6], c[5]);
    p = fma(v, p, c[4]);
    p = fma(v, p, c[3]);
    if (q.which == quadrantCase::aPlus) {
        // A+ keeps the rounding error vv of v apart.
        const double vv = std::fabs(t) > std::fabs(du) ? (t - v) + du : (du - v) + t;
        double qa = (v * v) * p;
        qa = fma(vv, c[2], qa);
        return fma(v, c[2], qa) + c[1];
    }
    // A- and B+: (K - c1) + (Klow - v q); B-: (K + c1) + (Klow + v q).
    const bool flip = q.which != quadrantCase::bMinus;
    const double zz = fma(negatedIf(flip, v), fma(v, p, c[2]), q.kLow);
    return (q.k + negatedIf(flip, c[1])) + zz;
}

// Finite, nonzero arguments whose exponents are at most 56 apart. The steps
// are inlined into arcTangent, so they are built with its FMA instruction.
[[gnu::always_inline]] inline double ordinaryArcTangent(double y, double x) {
    double ax = std::fabs(x), ay = std::fabs(y);
    // Kept away from the ends of the range, where v's rounding error below
    // would be lost to underflow; a power of two changes no ratio.
    if (ax < smallest || ay < smallest) ax *= rescaleUp, ay *= rescaleUp;
    if (ax > largest || ay > largest) ax *= rescaleDown, ay *= rescaleDown;
    const bool xLarger = ax > ay;
    const double n = xLarger ? ay : ax;
    const double d = xLarger ? ax : ay;
    const double u = n / d;
    const double v = d * u;
    const double vv = productError(d, u, v);
    const double du = ((n - v) - vv) / d;
    const quadrant q = quadrantOf(x, ax, ay);
    return signedBy(u < sixteenth ? smallRatio(u, du, q) : tableRatio(u, du, q), y);
}

// A ratio beyond 2^56 either way, where the arc tangent is pi/2, the ratio
// itself, or pi.
double extremeRatio(double y, double x) {
    if (exponentField(y) > exponentField(x)) return y > 0 ? halfPi : -halfPi;
    if (x > 0) return signedBy(std::fabs(y) / std::fabs(x), y);
    return y > 0 ? pi : -pi;
}

bool isZero(double v) { return (bitsOf(v) & ~signBit) == 0; }
bool hasSignBit(double v) { return (bitsOf(v) & signBit) != 0; }

}  // namespace

// std::fma is one instruction where the processor has FMA and a call into
// the C library's exact software otherwise: the same bits either way. On
// x86-64 this function is built twice, with and without the instruction,
// and the loader picks the one the processor can run.
#if defined(__x86_64__) && defined(__ELF__)
__attribute__((target_clones("fma", "default")))
#endif
double arcTangent(double y, double x) {
    if (std::isnan(x)) return quieted(x);
    if (std::isnan(y)) return quieted(y);
    if (isZero(y)) return hasSignBit(x) ? signedBy(pi, y) : y;
    if (isZero(x)) return signedBy(halfPi, y);
    if (std::isinf(x)) {
        if (std::isinf(y)) return signedBy(hasSignBit(x) ? threeQuarterPi : quarterPi, y);
        return signedBy(hasSignBit(x) ? pi : 0.0, y);
    }
    if (std::isinf(y)) return signedBy(halfPi, y);
    const long long gap = exponentField(y) - exponentField(x);
    if (gap > widestExponentGap || gap < -widestExponentGap) return extremeRatio(y, x);
    return ordinaryArcTangent(y, x);
}

}  // namespace tumbla
