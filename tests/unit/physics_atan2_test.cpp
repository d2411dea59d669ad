// SPDX-License-Identifier: MIT
// The physics' own arc tangent: the answers of the C library it follows,
// bit for bit, for ordinary and special arguments; the same bits on every
// build; and the four-wide kernel equal to it lane by lane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "physics/arcTangent.h"
#include "physics/atan2Wide.h"
#include "physics/doubleBits.h"

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

using namespace tumbla;

namespace {


const double inf = std::numeric_limits<double>::infinity();

struct arguments {
    std::vector<double> ys, xs;
    void add(double y, double x) { ys.push_back(y), xs.push_back(x); }
    int size() const { return static_cast<int>(xs.size()); }
};

// Zeros and infinities of both signs, NaNs quiet and signalling with
// payloads, subnormals, the ends of the ordinary range (2^-500, 2^500),
// ratios around 2^56 and beyond, each with every other.
arguments specialArguments() {
    const double values[] = {0.0,      -0.0,         4.9e-324,  -4.9e-324,  1e-310,    -1e-310,  0x1p-1022,
                             0x1p-500, 0x1p-501,     0x1.8p-500, -0x1p-500, 1e-300,    1e-5,     0.0625,
                             1.0,      3.0,          -1.0,      -3.0,       -0.0625,   0x1p+56,  0x1p+57,
                             0x1p+60,  0x1p+500,     0x1p+501,  1e300,      -1e300,    0x1.fffffffffffffp+1023,
                             inf,      -inf,         std::nan(""), -std::nan(""), fromBits(0x7ff0000000000001ull),
                             fromBits(0xfff8000000001234ull), fromBits(0x7ff4000000000abcull)};
    arguments a;
    for (double y : values)
        for (double x : values) a.add(y, x);
    return a;
}

// Arguments of mixed scale, made by exact operations only, so every build
// makes the same ones: arbitrary bit patterns (every NaN, subnormal and
// infinity included); pairs whose exponents differ by up to 70, over the
// whole range; points of a lattice in every direction, at magnitudes from
// 2^-80 to 2^60; exponent
// gaps of 55 to 58 (the edge of the ordinary steps); subnormal over normal
// (ratios that underflow); and ratios at and around 1/16 and the table's
// rows.
arguments mixedArguments(int rounds, unsigned seed) {
    std::mt19937_64 random(seed);
    auto mantissa = [&] { return 1.0 + static_cast<double>(random() >> 11) * 0x1p-53; };
    auto sign = [&] { return (random() & 1) ? -1.0 : 1.0; };
    auto lattice = [&] { return static_cast<double>(static_cast<int>(random() % (1 << 21)) - (1 << 20)); };
    arguments a;
    // One draw a statement: the order in which a call's arguments or an
    // operator's operands are taken is each compiler's own.
    for (int k = 0; k < rounds; ++k) {
        const double anyY = fromBits(random());
        const double anyX = fromBits(random());
        a.add(anyY, anyX);
        const int e = static_cast<int>(random() % 2100) - 1075;
        const double signY = sign();
        const double y = signY * std::ldexp(mantissa(), e);
        const double signX = sign();
        const double mantissaX = mantissa();
        const int gap = static_cast<int>(random() % 141) - 70;
        const double x = signX * std::ldexp(mantissaX, e + gap);
        a.add(y, x), a.add(x, y);
        const int scale = static_cast<int>(random() % 120) - 80;
        const double latticeY = lattice();
        const double latticeX = lattice();
        a.add(std::ldexp(latticeY, scale), std::ldexp(latticeX, scale));
        const int near = static_cast<int>(random() % 2000) - 1000;
        const double signWide = sign();
        const double wide = signWide * std::ldexp(mantissa(), near);
        const double signNarrow = sign();
        const double mantissaNarrow = mantissa();
        const int drop = static_cast<int>(random() % 4);
        const double narrow = signNarrow * std::ldexp(mantissaNarrow, near - 55 - drop);
        a.add(narrow, wide), a.add(wide, narrow);
        const double signSubnormal = sign();
        const double subnormal = signSubnormal * fromBits(random() % 0x0010000000000000ull);
        const double signOver = sign();
        const double mantissaOver = mantissa();
        const int over = static_cast<int>(random() % 200) - 60;
        a.add(subnormal, signOver * std::ldexp(mantissaOver, over));
    }
    for (double x : {1.0, 30.0, -1.0, -30.0})
        for (int row = 16; row <= 256; ++row) {
            const double y = x * row / 256.0;
            for (double yy : {y, std::nextafter(y, 0.0), std::nextafter(y, 2 * y), -y}) a.add(yy, x), a.add(x, yy);
        }
    return a;
}

// The library whose steps arcTangent follows: the GNU C Library 2.36 on a
// processor with FMA, where it takes its FMA build. Other libraries, or this
// one without FMA, give other bits in the last place.
bool libraryIsTheOneFollowed() {
#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
    return std::strcmp(gnu_get_libc_version(), "2.36") == 0 && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

void expectLibraryBits(const arguments& a) {
    int wrong = 0;
    for (int k = 0; k < a.size() && wrong < 5; ++k) {
        const double got = arcTangent(a.ys[k], a.xs[k]), want = std::atan2(a.ys[k], a.xs[k]);
        if (bitsOf(got) != bitsOf(want)) {
            ++wrong;
            ADD_FAILURE() << std::hexfloat << "arcTangent(" << a.ys[k] << ", " << a.xs[k] << "): " << got
                          << ", library " << want;
        }
    }
}

// Runs the kernel over the pairs with the given strides (y and the results
// interleaved with other data, as in the solver's records) and compares each
// result with arcTangent's.
void expectScalarBits(const arguments& a, int stride, double scale) {
    const int n = a.size();
    std::vector<double> y(static_cast<std::size_t>(n) * stride, 7.0), out(static_cast<std::size_t>(n) * stride, 7.0);
    for (int k = 0; k < n; ++k) y[static_cast<std::size_t>(k) * stride] = a.ys[k];
    atan2Wide::atan2Scaled(y.data(), stride, a.xs.data(), n, scale, out.data(), stride);
    int wrong = 0;
    for (int k = 0; k < n && wrong < 5; ++k) {
        const double want = arcTangent(a.ys[k], a.xs[k]) * scale;
        const double got = out[static_cast<std::size_t>(k) * stride];
        if (bitsOf(got) != bitsOf(want)) {
            ++wrong;
            ADD_FAILURE() << std::hexfloat << "atan2(" << a.ys[k] << ", " << a.xs[k] << "): " << got
                          << ", arcTangent " << want;
        }
        if (stride > 1) {
            ASSERT_EQ(out[static_cast<std::size_t>(k) * stride + 1], 7.0) << "wrote between results";
        }
    }
}

}  // namespace

// What any build must answer, whatever its C library: the special cases by
// their exact values, and NaNs quieted with their payload, x's first.
TEST(arcTangent, specialArgumentsHaveTheirExactAnswers) {
    const double pi = 0x1.921fb54442d18p+1, halfPi = 0x1.921fb54442d18p+0;
    const double quarterPi = 0x1.921fb54442d18p-1, threeQuarterPi = 0x1.2d97c7f3321d2p+1;
    const struct {
        double y, x, want;
    } cases[] = {
        {0.0, 0.0, 0.0},
        {-0.0, 0.0, -0.0},
        {0.0, -0.0, pi},
        {-0.0, -0.0, -pi},
        {0.0, -1.0, pi},
        {-0.0, -1e-310, -pi},
        {0.0, 5.0, 0.0},
        {-0.0, inf, -0.0},
        {3.0, 0.0, halfPi},
        {-3.0, -0.0, -halfPi},
        {inf, inf, quarterPi},
        {-inf, inf, -quarterPi},
        {inf, -inf, threeQuarterPi},
        {-inf, -inf, -threeQuarterPi},
        {1e300, inf, 0.0},
        {-1e-310, inf, -0.0},
        {1.0, -inf, pi},
        {-1.0, -inf, -pi},
        {inf, -1e300, halfPi},
        {-inf, 1.0, -halfPi},
        {0x1p+60, 1.0, halfPi},         // a ratio beyond 2^56: pi/2
        {-0x1p+60, -1.0, -halfPi},
        {1.0, 0x1p+60, 0x1p-60},        // the ratio itself
        {-1e-310, 0x1p+60, -1e-310 / 0x1p+60},
        {1.0, -0x1p+60, pi},            // or pi
        {-1.0, -0x1p+60, -pi},
        {1.0, 1.0, quarterPi},
        {-2.0, -2.0, -threeQuarterPi},
        {1e-310, 1e-310, quarterPi},    // subnormals, rescaled
        {1e300, 1e300, quarterPi},
        {fromBits(0x7ff0000000000001ull), 1.0, fromBits(0x7ff8000000000001ull)},
        {1.0, fromBits(0xfff4000000000abcull), fromBits(0xfffc000000000abcull)},
        {fromBits(0x7ff8000000000002ull), fromBits(0xfff0000000000003ull), fromBits(0xfff8000000000003ull)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bitsOf(arcTangent(c.y, c.x)), bitsOf(c.want)) << std::hexfloat << "arcTangent(" << c.y << ", " << c.x
                                                                << "): " << arcTangent(c.y, c.x) << ", want " << c.want;
}

// The bits of many ordinary and special answers, folded into one number:
// the figure at which every build (another processor, another C library,
// WebAssembly) must arrive, since the physics' results depend on each bit.
TEST(arcTangent, givesTheSameBitsOnEveryBuild) {
    arguments a = mixedArguments(20000, 3);
    const arguments special = specialArguments();
    a.ys.insert(a.ys.end(), special.ys.begin(), special.ys.end());
    a.xs.insert(a.xs.end(), special.xs.begin(), special.xs.end());
    std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a over the answers' bytes
    for (int k = 0; k < a.size(); ++k) {
        const std::uint64_t b = bitsOf(arcTangent(a.ys[k], a.xs[k]));
        for (int byte = 0; byte < 8; ++byte) hash = (hash ^ (b >> (8 * byte) & 0xff)) * 0x100000001b3ull;
    }
    EXPECT_EQ(hash, 0x4b471c0bab43db06ull) << std::hex << hash;
}

TEST(arcTangent, specialArgumentsHaveTheLibrarysBits) {
    if (!libraryIsTheOneFollowed()) GTEST_SKIP() << "this C library is not the one whose steps are followed";
    expectLibraryBits(specialArguments());
}

TEST(arcTangent, argumentsOfMixedScaleHaveTheLibrarysBits) {
    if (!libraryIsTheOneFollowed()) GTEST_SKIP() << "this C library is not the one whose steps are followed";
    expectLibraryBits(mixedArguments(400000, 11));
}

TEST(atan2Wide, specialArgumentsHaveTheScalarBits) {
    if (!atan2Wide::available()) GTEST_SKIP() << "the kernel does not run on this processor";
    const arguments a = specialArguments();
    expectScalarBits(a, 1, 1.0);
    expectScalarBits(a, 4, 57.29577951308232);
}

// Every quadrant, the polynomial below a ratio of 1/16 and each table row
// above it, and the boundaries between them; then arbitrary bit patterns.
TEST(atan2Wide, argumentsOfMixedScaleHaveTheScalarBits) {
    if (!atan2Wide::available()) GTEST_SKIP() << "the kernel does not run on this processor";
    arguments a = mixedArguments(200000, 12);
    a.add(1.0, 2.0);  // an odd count leaves a tail
    expectScalarBits(a, 1, 1.0);
    expectScalarBits(a, 4, 57.29577951308232);
}
