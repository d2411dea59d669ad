// SPDX-License-Identifier: LGPL-2.1-or-later
// The steps (and, in atan2Table.cpp, the table) of this file follow the
// atan2 function of the GNU C Library, version 2.36, which is under the
// GNU Lesser General Public License, version 2.1 or later
// (LICENSES/LGPL-2.1-or-later.txt).
// The four-wide atan2 kernel. This file alone is built for AVX2 with FMA and
// runs only after atan2Wide::available() has checked the processor. Every
// fused multiply-add below is one the C library's atan2 performs at the same
// step, and one arcTangent.cpp does with std::fma; nothing else is fused
// (the build never contracts expressions).
//
// For ordinary arguments the steps work on ax = |x|, ay = |y|:
//   u = the smaller over the larger, and du its rounding error;
//   u < 1/16: a polynomial in u; otherwise the table entry nearest u, and a
//   polynomial in (u - x_i) + du;
//   the quadrant (sign of x, which of ax and ay is larger) decides whether
//   the result is that arc tangent or pi/2 or pi minus or plus it, added in
//   a particular order with the low parts of pi/2 and pi;
//   the sign of y is put on the result.
// The comments name the four quadrant cases: A+ (x > 0, ax > ay),
// B+ (x > 0, ax <= ay), A- (x <= 0, ay <= ax) and B- (x <= 0, ay > ax).
#include "physics/atan2Wide.h"

#include "physics/arcTangent.h"
#include "physics/arcTangentSteps.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace tumbla::atan2Wide {

namespace {

using namespace arcTangentSteps;

inline __m256d splat(double v) { return _mm256_set1_pd(v); }
inline __m256d signBit() { return _mm256_set1_pd(-0.0); }
inline __m256d absOf(__m256d v) { return _mm256_andnot_pd(signBit(), v); }
// mask ? whenSet : whenClear
inline __m256d pick(__m256d mask, __m256d whenSet, __m256d whenClear) {
    return _mm256_blendv_pd(whenClear, whenSet, mask);
}
inline __m256d fma(__m256d a, __m256d b, __m256d c) { return _mm256_fmadd_pd(a, b, c); }

// Lanes the library takes through its ordinary path, without rescaling.
inline __attribute__((always_inline)) __m256d ordinaryLanes(__m256d ax, __m256d ay) {
    const __m256d inRange = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(ax, splat(smallest), _CMP_GE_OQ), _mm256_cmp_pd(ay, splat(smallest), _CMP_GE_OQ)),
        _mm256_and_pd(_mm256_cmp_pd(ax, splat(largest), _CMP_LE_OQ), _mm256_cmp_pd(ay, splat(largest), _CMP_LE_OQ)));
    const __m256i gap = _mm256_sub_epi64(_mm256_srli_epi64(_mm256_castpd_si256(ay), 52),
                                         _mm256_srli_epi64(_mm256_castpd_si256(ax), 52));
    const __m256i limit = _mm256_set1_epi64x(widestExponentGap);
    const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi64(gap, limit),
                                            _mm256_cmpgt_epi64(_mm256_sub_epi64(_mm256_setzero_si256(), limit), gap));
    return _mm256_andnot_pd(_mm256_castsi256_pd(outside), inRange);
}

// The quadrant's constants: K and Klow are pi or pi/2 and their low parts.
struct quadrant {
    __m256d aPlus, bMinus, k, kLow;
};

inline __attribute__((always_inline)) quadrant quadrantOf(__m256d x, __m256d ax, __m256d ay, __m256d aLarger) {
    const __m256d xPositive = _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_GT_OQ);
    const __m256d aMinus = _mm256_andnot_pd(xPositive, _mm256_cmp_pd(ay, ax, _CMP_LE_OQ));
    return {_mm256_and_pd(xPositive, aLarger), _mm256_andnot_pd(xPositive, _mm256_cmp_pd(ay, ax, _CMP_GT_OQ)),
            pick(aMinus, splat(pi), splat(halfPi)), pick(aMinus, splat(piLow), splat(halfPiLow))};
}

// The polynomial for u < 1/16: what every quadrant shares (the A+ result,
// and u^3 p), then each quadrant's finish. For A- and B+, with K = pi or
// pi/2: t = K - u, then (((K - t) - u) + Klow) - du - u^3 p, plus t. B- is
// the same with u, du and u^3 p negated.
struct smallShared {
    __m256d nearZero, up;
};

inline __attribute__((always_inline)) smallShared smallRatio(__m256d u, __m256d du) {
    const __m256d w = _mm256_mul_pd(u, u);
    __m256d p = fma(w, splat(d13), splat(d11));
    p = fma(w, p, splat(d9));
    p = fma(w, p, splat(d7));
    p = fma(w, p, splat(d5));
    p = fma(w, p, splat(d3));
    const __m256d uw = _mm256_mul_pd(u, w);
    return {_mm256_add_pd(u, fma(uw, p, du)), _mm256_mul_pd(uw, p)};
}

inline __attribute__((always_inline)) __m256d smallFinish(__m256d u, __m256d du, const smallShared& r0,
                                                          const quadrant& q) {
    const __m256d flip = _mm256_and_pd(q.bMinus, signBit());
    const __m256d su = _mm256_xor_pd(u, flip);
    const __m256d sdu = _mm256_xor_pd(du, flip);
    const __m256d sup = _mm256_xor_pd(r0.up, flip);
    const __m256d t = _mm256_sub_pd(q.k, su);
    __m256d r = _mm256_sub_pd(_mm256_sub_pd(q.k, t), su);
    r = _mm256_add_pd(r, q.kLow);
    r = _mm256_sub_pd(r, sdu);
    r = _mm256_sub_pd(r, sup);
    return pick(q.aPlus, r0.nearZero, _mm256_add_pd(r, t));
}

// The coefficients of four table rows, one vector per column.
inline __attribute__((always_inline)) void tableColumns(__m128i rows, __m256d c[8]) {
    alignas(16) int row[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(row), rows);
    for (int half = 0; half < 8; half += 4) {
        const __m256d r0 = _mm256_load_pd(&table[row[0]][half]);
        const __m256d r1 = _mm256_load_pd(&table[row[1]][half]);
        const __m256d r2 = _mm256_load_pd(&table[row[2]][half]);
        const __m256d r3 = _mm256_load_pd(&table[row[3]][half]);
        const __m256d lo01 = _mm256_unpacklo_pd(r0, r1), hi01 = _mm256_unpackhi_pd(r0, r1);
        const __m256d lo23 = _mm256_unpacklo_pd(r2, r3), hi23 = _mm256_unpackhi_pd(r2, r3);
        c[half] = _mm256_permute2f128_pd(lo01, lo23, 0x20);
        c[half + 1] = _mm256_permute2f128_pd(hi01, hi23, 0x20);
        c[half + 2] = _mm256_permute2f128_pd(lo01, lo23, 0x31);
        c[half + 3] = _mm256_permute2f128_pd(hi01, hi23, 0x31);
    }
}

// The table for 1/16 <= u <= 1. i = round(u * 256) - 16 (the rounding by the
// shift through 2^52, fused as the library does). Shared by the quadrants:
// the A+ result, v, the finished polynomial q and the entry's c1.
struct tableShared {
    __m256d nearZero, v, q, c1;
};

inline __attribute__((always_inline)) tableShared tableRatio(__m256d u, __m256d du) {
    const __m256d shifted = _mm256_sub_pd(fma(u, splat(tableScale), splat(roundingShift)), splat(roundingShift));
    __m128i i = _mm_sub_epi32(_mm256_cvttpd_epi32(shifted), _mm_set1_epi32(firstRow));
    i = _mm_min_epi32(_mm_max_epi32(i, _mm_setzero_si128()), _mm_set1_epi32(240));  // lanes not taken
    __m256d c[8];
    tableColumns(i, c);
    const __m256d c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3], c4 = c[4], c5 = c[5], c6 = c[6];

    const __m256d t = _mm256_sub_pd(u, c0);
    const __m256d v = _mm256_add_pd(du, t);
    __m256d q = fma(v, c6, c5);
    q = fma(v, q, c4);
    q = fma(v, q, c3);

    // A+ keeps the rounding error vv of v apart.
    const __m256d tLarger = _mm256_cmp_pd(absOf(t), absOf(du), _CMP_GT_OQ);
    const __m256d vv = pick(tLarger, _mm256_add_pd(_mm256_sub_pd(t, v), du), _mm256_add_pd(_mm256_sub_pd(du, v), t));
    __m256d qa = _mm256_mul_pd(_mm256_mul_pd(v, v), q);
    qa = fma(vv, c2, qa);
    return {_mm256_add_pd(fma(v, c2, qa), c1), v, fma(v, q, c2), c1};
}

// A- and B+: (K - c1) + (Klow - v q); B-: (K + c1) + (Klow + v q).
inline __attribute__((always_inline)) __m256d tableFinish(const tableShared& r, const quadrant& q) {
    const __m256d flip = _mm256_andnot_pd(q.bMinus, signBit());
    const __m256d zz = fma(_mm256_xor_pd(r.v, flip), r.q, q.kLow);
    const __m256d far = _mm256_add_pd(_mm256_add_pd(q.k, _mm256_xor_pd(r.c1, flip)), zz);
    return pick(q.aPlus, r.nearZero, far);
}

// What atan2(y, x) and atan2(-y, -x) share: everything but the quadrant.
struct ratio {
    __m256d ax, ay, aLarger, u, du, small, ordinary;
    int smallLanes;
};

inline __attribute__((always_inline)) ratio ratioOf(__m256d y, __m256d x) {
    ratio r;
    r.ax = absOf(x), r.ay = absOf(y);
    r.ordinary = ordinaryLanes(r.ax, r.ay);
    r.aLarger = _mm256_cmp_pd(r.ax, r.ay, _CMP_GT_OQ);
    const __m256d n = pick(r.aLarger, r.ay, r.ax);
    const __m256d d = pick(r.aLarger, r.ax, r.ay);
    r.u = _mm256_div_pd(n, d);
    const __m256d v = _mm256_mul_pd(d, r.u);
    const __m256d vv = _mm256_fmsub_pd(d, r.u, v);
    r.du = _mm256_div_pd(_mm256_sub_pd(_mm256_sub_pd(n, v), vv), d);
    r.small = _mm256_and_pd(_mm256_cmp_pd(r.u, splat(sixteenth), _CMP_LT_OQ), r.ordinary);
    r.smallLanes = _mm256_movemask_pd(r.small);
    return r;
}

// The sign of y put on the arc tangent.
inline __m256d signedBy(__m256d z, __m256d y) { return _mm256_or_pd(absOf(z), _mm256_and_pd(y, signBit())); }

// atan2 on the lanes set in ordinary; the others hold anything.
inline __attribute__((always_inline)) __m256d atan2Four(__m256d y, __m256d x, __m256d& ordinary) {
    const ratio r = ratioOf(y, x);
    ordinary = r.ordinary;
    const quadrant q = quadrantOf(x, r.ax, r.ay, r.aLarger);
    __m256d z;
    if (r.smallLanes == 15)
        z = smallFinish(r.u, r.du, smallRatio(r.u, r.du), q);
    else if (r.smallLanes == 0)
        z = tableFinish(tableRatio(r.u, r.du), q);
    else
        z = pick(r.small, smallFinish(r.u, r.du, smallRatio(r.u, r.du), q), tableFinish(tableRatio(r.u, r.du), q));
    return signedBy(z, y);
}

// atan2(y, x) and, in opposite, atan2(-y, -x), on the lanes set in ordinary.
inline __attribute__((always_inline)) __m256d atan2FourBothWays(__m256d y, __m256d x, __m256d& opposite,
                                                                __m256d& ordinary) {
    const ratio r = ratioOf(y, x);
    ordinary = r.ordinary;
    const __m256d ny = _mm256_xor_pd(y, signBit()), nx = _mm256_xor_pd(x, signBit());
    const quadrant q = quadrantOf(x, r.ax, r.ay, r.aLarger);
    const quadrant qo = quadrantOf(nx, r.ax, r.ay, r.aLarger);
    __m256d z, zo;
    if (r.smallLanes == 15) {
        const smallShared sr = smallRatio(r.u, r.du);
        z = smallFinish(r.u, r.du, sr, q);
        zo = smallFinish(r.u, r.du, sr, qo);
    } else {
        const tableShared tr = tableRatio(r.u, r.du);
        z = tableFinish(tr, q);
        zo = tableFinish(tr, qo);
        if (r.smallLanes != 0) {
            const smallShared sr = smallRatio(r.u, r.du);
            z = pick(r.small, smallFinish(r.u, r.du, sr, q), z);
            zo = pick(r.small, smallFinish(r.u, r.du, sr, qo), zo);
        }
    }
    opposite = signedBy(zo, ny);
    return signedBy(z, y);
}

}  // namespace

void atan2Scaled(const double* y, int yStride, const double* x, int n, double scale, double* out,
                 int outStride) {
    int k = 0;
    if ((_mm_getcsr() & 0x6000) == 0) {  // round to nearest, the mode available() checked the lanes in
        const __m256d s = splat(scale);
        for (; k + 4 <= n; k += 4) {
            const double* yk = y + static_cast<long>(k) * yStride;
            const __m256d yv = _mm256_set_pd(yk[3 * yStride], yk[2 * yStride], yk[yStride], yk[0]);
            __m256d ordinary;
            const __m256d z = _mm256_mul_pd(atan2Four(yv, _mm256_loadu_pd(x + k), ordinary), s);
            alignas(32) double lanes[4];
            _mm256_store_pd(lanes, z);
            const int plain = _mm256_movemask_pd(ordinary);
            double* o = out + static_cast<long>(k) * outStride;
            for (int lane = 0; lane < 4; ++lane)
                o[lane * outStride] = (plain >> lane & 1) ? lanes[lane]
                                                          : arcTangent(yk[lane * yStride], x[k + lane]) * scale;
        }
    }
    for (; k < n; ++k) out[static_cast<long>(k) * outStride] = arcTangent(y[static_cast<long>(k) * yStride], x[k]) * scale;
}

void atan2ScaledBothWays(const double* y, int yStride, const double* x, int xStride, int n, double scale,
                         double* out, int outStride) {
    int k = 0;
    const long ys = yStride, xs = xStride, os = outStride;
    if ((_mm_getcsr() & 0x6000) == 0) {
        const __m256d s = splat(scale);
        for (; k + 4 <= n; k += 4) {
            // Pair m: y[2m ys], x[2m xs] one way, y[(2m + 1) ys], x[(2m + 1) xs] the other.
            const double* yk = y + 2 * k * ys;
            const double* xk = x + 2 * k * xs;
            const __m256d yv = _mm256_set_pd(yk[6 * ys], yk[4 * ys], yk[2 * ys], yk[0]);
            const __m256d xv = _mm256_set_pd(xk[6 * xs], xk[4 * xs], xk[2 * xs], xk[0]);
            const __m256d yo = _mm256_set_pd(yk[7 * ys], yk[5 * ys], yk[3 * ys], yk[ys]);
            const __m256d xo = _mm256_set_pd(xk[7 * xs], xk[5 * xs], xk[3 * xs], xk[xs]);
            // The other way is shared only where it is exactly the negation.
            const __m256i negated = _mm256_and_si256(
                _mm256_cmpeq_epi64(_mm256_castpd_si256(yo), _mm256_castpd_si256(_mm256_xor_pd(yv, signBit()))),
                _mm256_cmpeq_epi64(_mm256_castpd_si256(xo), _mm256_castpd_si256(_mm256_xor_pd(xv, signBit()))));
            __m256d ordinary, opposite;
            const __m256d z = _mm256_mul_pd(atan2FourBothWays(yv, xv, opposite, ordinary), s);
            const __m256d zo = _mm256_mul_pd(opposite, s);
            alignas(32) double lanes[4], lanesOpposite[4];
            _mm256_store_pd(lanes, z);
            _mm256_store_pd(lanesOpposite, zo);
            const int plain = _mm256_movemask_pd(ordinary);
            const int both = plain & _mm256_movemask_pd(_mm256_castsi256_pd(negated));
            double* o = out + 2 * k * os;
            for (int lane = 0; lane < 4; ++lane) {
                const long one = 2 * lane, other = 2 * lane + 1;
                o[one * os] = (plain >> lane & 1) ? lanes[lane] : arcTangent(yk[one * ys], xk[one * xs]) * scale;
                o[other * os] = (both >> lane & 1) ? lanesOpposite[lane]
                                                   : arcTangent(yk[other * ys], xk[other * xs]) * scale;
            }
        }
    }
    for (long i = 2 * k; i < 2 * static_cast<long>(n); ++i) out[i * os] = arcTangent(y[i * ys], x[i * xs]) * scale;
}

double atan2One(double y, double x) {
    __m256d ordinary;
    const __m256d z = atan2Four(splat(y), splat(x), ordinary);
    return (_mm256_movemask_pd(ordinary) & 1) ? _mm256_cvtsd_f64(z) : arcTangent(y, x);
}

}  // namespace tumbla::atan2Wide

#else  // no AVX2 here: available() is false and nothing calls these

namespace tumbla::atan2Wide {
void atan2Scaled(const double* y, int yStride, const double* x, int n, double scale, double* out,
                 int outStride) {
    for (int k = 0; k < n; ++k) out[k * outStride] = arcTangent(y[k * yStride], x[k]) * scale;
}
void atan2ScaledBothWays(const double* y, int yStride, const double* x, int xStride, int n, double scale,
                         double* out, int outStride) {
    for (long i = 0; i < 2 * static_cast<long>(n); ++i)
        out[i * outStride] = arcTangent(y[i * yStride], x[i * xStride]) * scale;
}
double atan2One(double y, double x) { return arcTangent(y, x); }
}  // namespace tumbla::atan2Wide

#endif
