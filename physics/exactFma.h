// SPDX-License-Identifier: MIT
// A fused multiply-add from ordinary double operations: a * b + c rounded
// once, to nearest with ties to even, the bits std::fma gives, for every
// argument.
//
// Why: WebAssembly has no fused multiply-add instruction, and its C
// library's fma works on integer mantissas, many times slower than these
// few additions and multiplications; the arc tangent takes ten a call.
//
// How: for factors and addends in the ranges the physics uses, a * b + c is
// first written exactly as a sum of three doubles,
//   a * b = ph + pl   (Dekker's product on Veltkamp's halves of a and b),
//   c + ph = sh + sl  (the two-sum: sl is the sum's rounding error),
// so a * b + c = sh + (sl + pl). The small part sl + pl is then rounded to
// odd (on an inexact sum, the neighbour with an odd last bit), which keeps
// in its last bit the fact that something was lost below it; sh plus that,
// rounded to nearest, is then the correctly rounded a * b + c, ties
// included (the emulation of FMA by rounding to odd, proved by Boldo and
// Melquiond for binary formats when nothing underflows or overflows).
//
// Outside those ranges (NaN, infinities, a product or a sum that may
// overflow, factors so small that the product's error would underflow) the
// answer is std::fma's own, so no argument gets another bit.
//
// Built with -ffp-contract=off like the whole project: each operation below
// must be rounded on its own, in the order written.
#pragma once

#include <cmath>
#include <cstdint>

#include "physics/doubleBits.h"

namespace tumbla {

namespace exactFmaParts {

constexpr std::uint64_t signBit = std::uint64_t{1} << 63;

// The bits of 2^e, for magnitudes compared as integers.
constexpr std::uint64_t powerOfTwoBits(int e) { return static_cast<std::uint64_t>(e + 1023) << 52; }

// Factors within [2^-480, 2^480): Veltkamp's split (a times 2^27 + 1) stays
// finite, the product stays below 2^960, and each of Dekker's partial
// products is a multiple of 2^-1064 with at most 53 bits, so none loses a
// bit to underflow; every later sum is of multiples of 2^-1074, exact
// wherever it is subnormal. Addends below 2^1000 keep c + a * b finite.
constexpr std::uint64_t factorLow = powerOfTwoBits(-480);
constexpr std::uint64_t factorHigh = powerOfTwoBits(480);
constexpr std::uint64_t addendHigh = powerOfTwoBits(1000);

inline bool factorInRange(double v) {
    return (bitsOf(v) & ~signBit) - factorLow < factorHigh - factorLow;
}
inline bool addendInRange(double v) { return (bitsOf(v) & ~signBit) < addendHigh; }

struct exactSum {
    double high, low;  // high is the rounded value, high + low the exact one
};

// Veltkamp's split: high holds v's upper 26 bits, low the rest, exactly.
inline exactSum halves(double v) {
    const double scaled = v * 0x1.0000002p+27;  // 2^27 + 1
    const double high = scaled - (scaled - v);
    return {high, v - high};
}

// Dekker's product: a * b rounded, and its rounding error, exactly.
inline exactSum exactProduct(double a, double b) {
    const double p = a * b;
    const exactSum ah = halves(a), bh = halves(b);
    const double error =
        (((ah.high * bh.high - p) + ah.high * bh.low) + ah.low * bh.high) + ah.low * bh.low;
    return {p, error};
}

// The two-sum: x + y rounded, and its rounding error, exactly, whichever is
// larger.
inline exactSum exactAddition(double x, double y) {
    const double s = x + y;
    const double yPart = s - x;
    return {s, (x - (s - yPart)) + (y - yPart)};
}

// x + y rounded to odd. When the sum is inexact, the truncation toward zero
// is the rounded sum, or one step nearer zero when the rounding went away
// from zero (the error has the other sign); its last bit then set marks the
// loss. An exact sum is itself.
inline double sumRoundedToOdd(double x, double y) {
    const exactSum s = exactAddition(x, y);
    const std::uint64_t sumBits = bitsOf(s.high), errorBits = bitsOf(s.low);
    if ((errorBits & ~signBit) == 0) return s.high;
    const std::uint64_t awayFromZero = (sumBits ^ errorBits) >> 63;
    return fromBits((sumBits - awayFromZero) | 1);
}

// Arguments outside the fast ranges. A zero factor times a finite one is an
// exact zero, so the fused result is then the plain sum; the rest is the C
// library's.
[[gnu::noinline]] inline double fusedOutsideRanges(double a, double b, double c) {
    if ((a == 0 || b == 0) && std::isfinite(a) && std::isfinite(b) && std::isfinite(c))
        return a * b + c;
    return std::fma(a, b, c);
}

// Whether c + RN(a * b), rounded, is already a * b + c rounded: the exact
// value is sum.high + sum.low + the product's error, which is at most
// 2^-53 of the product. While those two together stay under half a unit
// in the last place of sum.high, nothing moves it to a neighbour, ties
// included (the inequality is strict, and the bound, rounded, can only
// reach the power of two half a unit is, never pass it downward). The
// neighbour below a power of two is nearer, so such a sum, like a sum near
// the subnormals, takes the exact way. In a polynomial's steps the product
// is far smaller than the addend, and this answers nearly every call.
inline bool roundedSumIsFused(const exactSum& sum, double product) {
    constexpr std::uint64_t mantissaBits = (std::uint64_t{1} << 52) - 1;
    const std::uint64_t bits = bitsOf(sum.high) & ~signBit;
    const std::uint64_t exponent = bits >> 52;
    if (exponent < 54 || (bits & mantissaBits) == 0) return false;
    const double halfUnit = fromBits((exponent - 53) << 52);
    return std::fabs(sum.low) + std::fabs(product) * 0x1p-53 < halfUnit;
}

}  // namespace exactFmaParts

// a * b + c with one rounding: the bits of std::fma for every argument.
[[gnu::always_inline]] inline double exactFma(double a, double b, double c) {
    using namespace exactFmaParts;
    if (!factorInRange(a) || !factorInRange(b) || !addendInRange(c))
        return fusedOutsideRanges(a, b, c);
    const double rounded = a * b;
    const exactSum sum = exactAddition(c, rounded);
    if (roundedSumIsFused(sum, rounded)) return sum.high;
    const exactSum product = exactProduct(a, b);
    return sum.high + sumRoundedToOdd(sum.low, product.low);
}

// a * b - p where p is a * b rounded: the product's rounding error, which
// a fused multiply-add gives exactly, and so does Dekker's product wherever
// exactFma takes it.
[[gnu::always_inline]] inline double exactProductError(double a, double b, double p) {
    using namespace exactFmaParts;
    if (!factorInRange(a) || !factorInRange(b)) return fusedOutsideRanges(a, b, -p);
    return exactProduct(a, b).low;
}

}  // namespace tumbla
