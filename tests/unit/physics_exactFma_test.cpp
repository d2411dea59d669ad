// SPDX-License-Identifier: MIT
// The fused multiply-add made of ordinary operations gives std::fma's bits:
// on special arguments, and on millions of random ones built to be hard
// (ties, near ties, cancellation, the ends of its fast ranges). Natively
// std::fma is the processor's instruction; in WebAssembly it is the C
// library's exact software, so the two builds check against both.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "physics/exactFma.h"

using namespace tumbla;

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();
const double largest = std::numeric_limits<double>::max();
const double smallestNormal = std::numeric_limits<double>::min();
const double smallestSubnormal = std::numeric_limits<double>::denorm_min();

struct specialCase {
    const char* what;
    double a, b, c, expected;
};

// Each expected value is what a correctly rounded fused multiply-add gives.
const specialCase specialCases[] = {
    {"exact product plus addend", 3, 5, 7, 22},
    {"the rounding error of a product recovered", 1 + 0x1p-30, 1 + 0x1p-30, -(1 + 0x1p-29),
     0x1p-60},
    // (1 + 2^-52)^2 = 1 + 2^-51 + 2^-104, taken to 1 + 2.5 2^-52 and 1 + 3.5 2^-52.
    {"a tie rounds down to the even neighbour", 1 + 0x1p-52, 1 + 0x1p-52, 0x1p-53 - 0x1p-104,
     1 + 0x1p-51},
    {"a tie rounds up to the even neighbour", 1 + 0x1p-52, 1 + 0x1p-52, 0x1.8p-52 - 0x1p-104,
     1 + 0x1p-50},
    {"just above a tie rounds up", 1 + 0x1p-52, 1 + 0x1p-52, 0x1p-53, 1 + 0x1.8p-51},
    // (1 - 2^-52)(1 + 2^-52) = 1 - 2^-104: 2^53 + 3 less a little, just below a tie.
    {"a tie broken only by the product's error", 1 - 0x1p-52, 1 + 0x1p-52, 0x1p+53 + 2,
     0x1p+53 + 2},
    {"x + (-x) is +0", 3, 5, -15, 0.0},
    {"-x + x is +0", -3, 5, 15, 0.0},
    {"-0 + -0 is -0", -0.0, 5, -0.0, -0.0},
    {"+0 + -0 is +0", 0.0, 5, -0.0, 0.0},
    {"-0 + +0 is +0", -0.0, 5, 0.0, 0.0},
    {"a zero product keeps the addend", 0.0, 7, 0x1p-1074, 0x1p-1074},
    {"a zero factor times an infinity is invalid", 0.0, inf, 1, nan},
    {"infinite product", inf, 2, 1, inf},
    {"opposite infinities are invalid", inf, 1, -inf, nan},
    {"an infinite addend", 2, 3, -inf, -inf},
    {"a NaN factor", nan, 1, 1, nan},
    {"a NaN addend", 1, 1, nan, nan},
    {"overflow of the product", largest, 2, -largest, largest},
    {"overflow of the sum", largest, 1, largest, inf},
    {"a product beyond the largest double brought back by the addend", 0x1p+512, 0x1p+512, -largest,
     0x1p+971},
    {"a subnormal result", smallestNormal, 0.5, 0, 0x1p-1023},
    {"a product below the subnormals rounds to zero", smallestSubnormal, 0.25, 0, 0.0},
    {"a product below the subnormals with an addend", smallestSubnormal, 0.75, 0,
     smallestSubnormal},
    // (1 + 2^-52)^2 2^-970 less its rounded value: 2^-1074, the smallest subnormal.
    {"a product's error that is subnormal", 0x1.0000000000001p-485, 0x1.0000000000001p-485,
     -0x1.0000000000002p-970, smallestSubnormal},
    {"a remainder below the subnormals rounds to +0", 0x1.0000000000001p-511,
     0x1.0000000000001p-511, -0x1.0000000000002p-1022, 0.0},
};

TEST(ExactFma, SpecialCasesAreAnsweredAsCorrectRoundingDoes) {
    for (const specialCase& s : specialCases) {
        SCOPED_TRACE(s.what);
        const double fused = exactFma(s.a, s.b, s.c);
        if (std::isnan(s.expected)) {
            EXPECT_TRUE(std::isnan(fused)) << fused;
            EXPECT_TRUE(std::isnan(std::fma(s.a, s.b, s.c)));
            continue;
        }
        EXPECT_EQ(bitsOf(fused), bitsOf(s.expected)) << fused << " against " << s.expected;
        EXPECT_EQ(bitsOf(std::fma(s.a, s.b, s.c)), bitsOf(s.expected));
    }
}

// Arguments for the random checks, each kind built to find a different
// fault.
class argumentMaker {
public:
    explicit argumentMaker(std::uint64_t seed) : random(seed) {}

    // A double of either sign with a random mantissa and the exponent e.
    double withExponent(int e) {
        const std::uint64_t mantissa = random() & ((std::uint64_t{1} << 52) - 1);
        return std::ldexp(fromBits(powerOfTwoBitsOfOne | mantissa), e) * sign();
    }

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    double sign() { return (random() & 1) ? -1.0 : 1.0; }

    std::uint64_t bits() { return random(); }

    // Mantissas with only a few bits, so products are often exact or short.
    double shortMantissa(int e) {
        const int bitsKept = between(1, 30);
        const double m =
            std::ldexp(static_cast<double>((random() >> (64 - bitsKept)) | 1), -bitsKept);
        return std::ldexp(1 + m, e) * sign();
    }

private:
    static constexpr std::uint64_t powerOfTwoBitsOfOne = std::uint64_t{1023} << 52;
    std::mt19937_64 random;
};

struct mismatchCounter {
    long long checked = 0, failed = 0;
    void check(double a, double b, double c) {
        ++checked;
        const double fused = exactFma(a, b, c), reference = std::fma(a, b, c);
        if (bitsOf(fused) == bitsOf(reference)) return;
        if (++failed <= 5) {
            ADD_FAILURE() << std::hexfloat << "fma(" << a << ", " << b << ", " << c << ") gave "
                          << fused << ", std::fma " << reference;
        }
    }
};

// Three million rounds of each kind: about forty million arguments.
constexpr int roundsOfEachKind = 3000000;

// Rounds of oneRound(make, counter), each checking a few arguments of one
// kind, from a fixed seed so a failure repeats.
template <class checksOfOneRound>
void expectStdFmaBits(std::uint64_t seed, checksOfOneRound oneRound) {
    argumentMaker make(seed);
    mismatchCounter counter;
    for (int i = 0; i < roundsOfEachKind; ++i) oneRound(make, counter);
    EXPECT_EQ(counter.failed, 0) << "of " << counter.checked;
}

TEST(ExactFma, EqualsStdFmaOnMixedScales) {
    expectStdFmaBits(1, [](argumentMaker& make, mismatchCounter& counter) {
        // Products and addends of comparable size, where each rounding counts.
        const int ea = make.between(-70, 70), eb = make.between(-70, 70);
        const double a = make.withExponent(ea), b = make.withExponent(eb);
        counter.check(a, b, make.withExponent(ea + eb + make.between(-110, 110)));
        // Any exponents, across the ends of the fast ranges and beyond.
        counter.check(make.withExponent(make.between(-1074, 1023)),
                      make.withExponent(make.between(-1074, 1023)),
                      make.withExponent(make.between(-1074, 1023)));
        // Any bits at all: subnormals, infinities, NaNs among them.
        counter.check(fromBits(make.bits()), fromBits(make.bits()), fromBits(make.bits()));
    });
}

TEST(ExactFma, EqualsStdFmaWhereTheAddendCancelsTheProduct) {
    expectStdFmaBits(2, [](argumentMaker& make, mismatchCounter& counter) {
        const int ea = make.between(-100, 100), eb = make.between(-100, 100);
        const double a = make.withExponent(ea), b = make.withExponent(eb);
        const double p = a * b;
        // The rounded product taken away, give or take a few of its last
        // bits: what is left is mostly the product's rounding error.
        const double step = std::ldexp(1.0, std::ilogb(p) - 52);
        counter.check(a, b, -p + make.between(-4, 4) * step);
        // Short mantissas: exact products cancelled to exact zeros.
        const double sa = make.shortMantissa(ea), sb = make.shortMantissa(eb);
        counter.check(sa, sb, -(sa * sb));
        counter.check(-0.0 * make.sign(), sb, -0.0 * make.sign());
    });
}

// c made so that a * b + c lies exactly halfway between two doubles, or one
// unit of a * b's last bit either side of halfway: the cases where a
// rounding in the wrong place shows.
TEST(ExactFma, EqualsStdFmaOnTiesAndNearTies) {
    expectStdFmaBits(3, [](argumentMaker& make, mismatchCounter& counter) {
        // a = A 2^(ea-52), b = B 2^(eb-52) for 53-bit integers A, B.
        const std::uint64_t A = (make.bits() >> 11) | (std::uint64_t{1} << 52);
        const std::uint64_t B = (make.bits() >> 11) | (std::uint64_t{1} << 52);
        const unsigned __int128 product = static_cast<unsigned __int128>(A) * B;  // 105 or 106 bits
        const int productBits = (product >> 105) ? 106 : 105;
        const int dropped = productBits - 53;
        // The midpoint above the product truncated to 53 bits, in units of
        // 2^(ea+eb-104); c is what takes the product there.
        const unsigned __int128 unit = 1;
        const unsigned __int128 midpoint =
            ((product >> dropped) << dropped) + (unit << (dropped - 1));
        // Within 2^52 either way, so exact as a double.
        const auto toMidpoint = static_cast<double>(static_cast<long long>(
            static_cast<__int128>(midpoint) - static_cast<__int128>(product)));
        const int ea = make.between(-300, 300), eb = make.between(-300, 300);
        const double a = std::ldexp(static_cast<double>(A), ea - 52) * make.sign();
        const double b = std::ldexp(static_cast<double>(B), eb - 52);
        const double signOfProduct = std::signbit(a) ? -1.0 : 1.0;
        for (int off = -1; off <= 1; ++off) {
            counter.check(a, b, signOfProduct * std::ldexp(toMidpoint + off, ea + eb - 104));
        }
        // (1 - x)(1 + x) = 1 - x^2 times 2^(ea+eb): the rounded product is
        // the power of two, its error -x^2 far below its last bit. c whose
        // last bit is twice that power makes c + RN(a * b) a tie, which
        // only that small error breaks; rounding the error away before the
        // last rounding gives the wrong neighbour.
        const double x = make.between(1, 1 << 24) * 0x1p-52;
        const double below = std::ldexp(1 - x, ea) * make.sign(), above = std::ldexp(1 + x, eb);
        counter.check(below, above, make.withExponent(ea + eb + 1 + 52));
        // The same small product, half a unit of c's last bit give or take
        // its error, on a large c: the plain sum c + RN(a * b) is a tie
        // which only the product's error breaks. Just below a power of two
        // the tie is a quarter of the power's unit below it, and the plain
        // sum rounds to the power.
        const int ec = make.between(-300, 300), shift = make.between(-20, 20);
        const double one = std::ldexp(1 + x, shift);
        const double c = make.withExponent(ec);
        counter.check(std::ldexp(1 - x, ec - 53 - shift), one, c);
        counter.check(std::ldexp(x - 1, ec - 53 - shift), one, c);
        counter.check(std::ldexp(1 + x, ec - 53 - shift), one, c);
        const double belowPower = std::nextafter(std::ldexp(1.0, ec), 0.0);
        counter.check(std::ldexp(1 - x, ec - 54 - shift), one, belowPower);
        counter.check(std::ldexp(x - 1, ec - 54 - shift), one, -belowPower);
    });
}

// The edges of the fast ranges: the smallest factors, whose products'
// errors reach the subnormals (results near the smallest normal), and the
// largest products and addends, near overflow.
TEST(ExactFma, EqualsStdFmaAtTheEndsOfTheRange) {
    expectStdFmaBits(4, [](argumentMaker& make, mismatchCounter& counter) {
        const double a = make.withExponent(make.between(-490, -470)),
                     b = make.withExponent(make.between(-490, -470));
        const double p = a * b;
        counter.check(a, b, -p);
        counter.check(a, b, make.withExponent(make.between(-1074, -940)));
        const double huge = make.withExponent(make.between(470, 490));
        counter.check(huge, make.withExponent(make.between(470, 540)),
                      make.withExponent(make.between(990, 1023)));
    });
}

}  // namespace
