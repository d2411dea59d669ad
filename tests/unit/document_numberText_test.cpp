// SPDX-License-Identifier: MIT
// Number text: reals as "%#.17lg" prints them and every text back to a
// defined number.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "document/numberText.h"

using namespace tumbla;

namespace {

// The reference text for every realText check. "%#.17lg" gives 17 significant digits, and the '#'
// keeps the decimal point and trailing zeros, so 1.0 prints as "1.0000000000000000". The 64-byte
// buffer holds the longest finite case, "-4.9406564584124654e-324", at 24 characters plus the
// terminator.
std::string printfText(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%#.17lg", v);
    return buffer;
}

// Compares stored bits, not values, so a read-back that turns -0.0 into 0.0 fails. Two NaNs are
// equal here only if their bits are, which is why expectSameReading tests isnan on its own.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// The cases cross %g's switch between fixed and exponent form. Fixed form holds while the decimal
// exponent is from -4 to 16. So 0.0001 stays fixed, with 17 digits after its leading zeros.
// 0.00001 and 1e17 take an exponent. 1e16 fills all 17 digits before the point and keeps only the
// '#' point.
TEST(numberText, realTextExamples) {
    struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1.0000000000000000"},
        {15.0, "15.000000000000000"},
        {300.0, "300.00000000000000"},
        {0.0, "0.0000000000000000"},
        {-0.0, "-0.0000000000000000"},
        {0.2, "0.20000000000000001"},
        {-12.5, "-12.500000000000000"},
        {0.00001, "1.0000000000000001e-05"},
        {0.0001, "0.00010000000000000000"},
        {1e16, "10000000000000000."},
        {1e17, "1.0000000000000000e+17"},
        {99999999999999999.0, "1.0000000000000000e+17"},  // rounding raises the exponent
        {1e100, "1.0000000000000000e+100"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {4.9406564584124654e-324, "4.9406564584124654e-324"},
    };
    // The literal pins the expected form, and printfText confirms that the literal is what the C
    // library itself prints.
    for (const auto& c : cases) {
        EXPECT_EQ(realText(c.value), c.text);
        EXPECT_EQ(realText(c.value), printfText(c.value));
    }
    // Infinities and NaN get no literal, since printf's spelling of them is the C library's own;
    // realText need only agree with it.
    for (double v : {INFINITY, -INFINITY, NAN}) EXPECT_EQ(realText(v), printfText(v));
}

// Random bit patterns cover every exponent, subnormals included: the text
// is printf's, and reading it back gives the same bits.
TEST(numberText, realTextMatchesPrintfAndReadsBackExactly) {
    // A fixed seed gives the same 200000 patterns on every run, so a failure repeats.
    std::mt19937_64 bits(20260101);
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t pattern = bits();
        double v;
        std::memcpy(&v, &pattern, sizeof v);
        // Patterns with every exponent bit set are skipped, because realFromText reads no text of
        // an infinity or NaN back to it; the realFromText test expects "nan" and "inf" to give 0.
        if (!std::isfinite(v)) continue;
        const std::string text = realText(v);
        ASSERT_EQ(text, printfText(v));
        // ASSERT rather than EXPECT stops at the first mismatch instead of reporting thousands of
        // them.
        ASSERT_TRUE(sameBits(realFromText(text), v)) << text;
    }
}

// Leading blanks and one sign are allowed, and reading stops at the first character that is not a
// digit. '$' reads hex and '%' reads binary, and both keep only the low 32 bits as a pattern,
// while decimal saturates. For example, "$123456789" loses its top digit and leaves 0x23456789,
// and "%1012" stops at the 2 and reads 101 as 5.
TEST(numberText, integerFromText) {
    struct {
        const char* text;
        int value;
    } cases[] = {
        {"12", 12},
        {"  \t-7", -7},
        {"+3", 3},
        {"1.5", 1},
        {"42x9", 42},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"$1F", 31},
        {"$ff", 255},
        {"-$10", -16},
        {"$", 0},
        {"$g1", 0},
        {"%101", 5},
        {"%1012", 5},
        {"$FFFFFFFF", -1},         // a 32-bit pattern
        {"$123456789", 0x23456789},  // low 32 bits kept
        {"%11111111111111111111111111111111111", -1},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},  // decimal saturates
        {"-2147483648", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
        {"99999999999999999999999", INT_MAX},
    };
    // The quotes make empty and blank-led texts visible in a failure message.
    for (const auto& c : cases) EXPECT_EQ(integerFromText(c.text), c.value) << '"' << c.text << '"';
}

// An exponent with no digits is not consumed, so "1e" and "1e+" read 1. No NaN, infinity or
// hexadecimal form is taken. Overflow stops at plus or minus DBL_MAX rather than infinity, and
// underflow gives zero.
TEST(numberText, realFromText) {
    struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.5", 1.5},
        {"  -2.5e3", -2500.0},
        {"+7", 7.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1,5", 1.0},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"1E2x", 100.0},
        {"", 0.0},
        {".", 0.0},
        {"-", 0.0},
        {"e5", 0.0},
        {"nan", 0.0},
        {"inf", 0.0},
        {"-infinity", 0.0},
        {"0x1p3", 0.0},  // no hexadecimal reals: the prefix "0"
        {"1e999", DBL_MAX},
        {"-1e999", -DBL_MAX},
        {"1e99999999999999999999999", DBL_MAX},
        {"1e-999", 0.0},
        {"1e-99999999999999999999999", 0.0},
        {"0e99999999999999999999999", 0.0},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"1.7976931348623157e+308", DBL_MAX},
        {"1.7976931348623159e+308", DBL_MAX},  // rounds past the largest: saturates
    };
    for (const auto& c : cases) EXPECT_EQ(realFromText(c.text), c.value) << '"' << c.text << '"';
    // The sign of zero survives both a written "-0.0" and the underflow of a negative value.
    EXPECT_TRUE(std::signbit(realFromText("-0.0")));
    EXPECT_TRUE(std::signbit(realFromText("-1e-999")));
    // Long mantissas: the magnitude decides between the largest double and 0.
    EXPECT_EQ(realFromText(std::string(400, '9')), DBL_MAX);
    // This text is 1e-401, below the smallest subnormal, so it reads as 0; the 400 leading zeros
    // in the next line add no magnitude.
    EXPECT_EQ(realFromText("0." + std::string(400, '0') + "1"), 0.0);
    EXPECT_EQ(realFromText(std::string(400, '0') + "1.5"), 1.5);
}

// typedRealFromText accepts only a whole text, blanks around it allowed, that is a finite decimal.
// So unlike realFromText it rejects "1e999", "12px" and "1,5". v starts at -7 but is checked only
// when the text is accepted.
TEST(numberText, typedNumbersAreWholeFiniteDecimalsAndShowAsTheyRead) {
    struct {
        const char* text;
        bool number;
        double value;
    } cases[] = {
        {"33", true, 33.0},        {" 1.5 ", true, 1.5},   {"+2e3", true, 2000.0}, {"-0.25", true, -0.25},
        {".5", true, 0.5},         {"1e999", false, 0.0},  {"", false, 0.0},       {"  ", false, 0.0},
        {"1.2.3", false, 0.0},     {"12px", false, 0.0},   {"nan", false, 0.0},    {"inf", false, 0.0},
        {"0x10", false, 0.0},      {"1,5", false, 0.0},    {"+-1", false, 0.0},    {"- 1", false, 0.0},
    };
    for (const auto& c : cases) {
        double v = -7.0;
        EXPECT_EQ(typedRealFromText(c.text, v), c.number) << '"' << c.text << '"';
        if (c.number) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // Each shortestRealText must read back through typedRealFromText to the same bits. So the
    // shortest form is never one the typed reader rejects, and 0.1 + 0.2 needs its full 17 digits
    // where 0.2 needs one.
    for (double v : {20.0, 0.2, 0.1 + 0.2, 1e30, -3.5}) {
        double back = 0.0;
        ASSERT_TRUE(typedRealFromText(shortestRealText(v), back)) << shortestRealText(v);
        EXPECT_TRUE(sameBits(back, v)) << shortestRealText(v);
    }
    // 20 prints with no point or exponent, unlike realText's "20.000000000000000".
    EXPECT_EQ(shortestRealText(20.0), "20");
    EXPECT_EQ(shortestRealText(0.2), "0.2");
}

#if defined(__cpp_lib_to_chars)  // what the stand-ins are checked against
// The stand-ins built for standard libraries without floating-point
// to_chars/from_chars (the WebAssembly build's) give the library's own
// results here, where it has them.
namespace {

// Scientific form with precision 16 gives 17 significant digits, the same count as realText.
std::string libraryScientific(double v) {
    char text[64];
    return {text, std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 16).ptr};
}
std::string portableScientific(double v) {
    char text[64];
    return {text, portableNumberText::scientific16(text, text + sizeof text, v).ptr};
}
// to_chars with no format gives the shortest text that reads back exactly.
std::string libraryShortest(double v) {
    char text[64];
    return {text, std::to_chars(text, text + sizeof text, v).ptr};
}
std::string portableShortest(double v) {
    char text[64];
    return {text, portableNumberText::shortest(text, text + sizeof text, v).ptr};
}

void expectSameReading(const std::string& text) {
    // Both start at -7 because from_chars leaves the value untouched on failure. On a rejected
    // text the two match only if the portable reader also leaves it alone.
    double library = -7.0, portable = -7.0;
    const char* end = text.data() + text.size();
    const auto a = std::from_chars(text.data(), end, library, std::chars_format::general);
    const auto b = portableNumberText::realFromChars(text.data(), end, portable);
    EXPECT_EQ(a.ec, b.ec) << text;
    // Comparing consumed lengths checks that both stop at the same character, for example after
    // "5." or before "x" in "-.5e-3x".
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << text;
    // NaN sign and payload may differ between readers, so any two NaNs count as equal.
    EXPECT_TRUE(sameBits(library, portable) || (std::isnan(library) && std::isnan(portable))) << text;
}

}  // namespace

// The values cover several ranges. Powers of two run every seventh exponent from the smallest
// subnormal, 2^-1074, to 2^1023, plus random bit patterns. There are also 53-bit integers (word >>
// 11, which is exact) scaled by 2^-60 to 2^19, giving many-digit values at ordinary magnitudes.
TEST(numberText, portableConversionsMatchTheLibrary) {
    std::vector<double> values = {1.0, 20.0, 0.2, 1e30, 1e-5, 123456789012345680000.0, 5e-324, 1e-310,
                                  DBL_MAX, DBL_MIN, -0.0, 0.1 + 0.2, 1e16, 1e17, 9007199254740993.0};
    for (int e = -1074; e <= 1023; e += 7) values.push_back(std::ldexp(1.0, e));
    std::mt19937_64 bits(20261213);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t word = bits();
        double v;
        std::memcpy(&v, &word, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
        values.push_back(std::ldexp(static_cast<double>(word >> 11), static_cast<int>(word % 80) - 60));
    }
    for (double v : values) {
        EXPECT_EQ(libraryScientific(v), portableScientific(v)) << v;
        // The message uses libraryScientific, so a failing value shows all 17 digits rather than a
        // stream's 6.
        EXPECT_EQ(libraryShortest(v), portableShortest(v)) << libraryScientific(v);
        expectSameReading(libraryScientific(v));
        expectSameReading(libraryShortest(v));
    }
    // Fixed edge texts for reading. 2.4e-324 and 2.5e-324 lie either side of half the smallest
    // subnormal, so one gives 0 and the other rounds up. from_chars skips no blank and takes no
    // '+', so " 1" and "+1" must fail on both sides alike.
    for (const char* text : {"1e-310", "1e-400", "1e400", "-1e400", "2.4e-324", "2.5e-324", "inf", "-infinity",
                             "nan", "-nan", "nan(123)", "nan(", "1e", "1e+", "0x10", ".5", "5.", "-.5e-3x", "+1",
                             " 1", ".e1", "-", "", "00012.50e2", "12345678901234567890123456789e-10",
                             "0.000000000000000000000000000000000000000000001e-300"})
        expectSameReading(text);
}
#endif
