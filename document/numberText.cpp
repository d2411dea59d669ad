// SPDX-License-Identifier: MIT
#include "document/numberText.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tumbla {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    return i;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

namespace portableNumberText {

namespace {

bool startsWithWord(const char* first, const char* last, const char* word) {
    const std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(last - first) < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if ((first[i] | 0x20) != word[i]) return false;
    return true;
}

bool isWordChar(char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_'; }

// Where the text from_chars takes ends: "inf", "infinity", "nan",
// "nan(chars)", or digits with an optional point and exponent (at least one
// mantissa digit; an exponent only with a digit after its sign). Sets
// nonZero when a mantissa digit is not 0. first when there is no number.
const char* numberEnd(const char* first, const char* last, bool& nonZero) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    if (startsWithWord(p, last, "infinity")) return p + 8;
    if (startsWithWord(p, last, "inf")) return p + 3;
    if (startsWithWord(p, last, "nan")) {
        p += 3;
        const char* q = p;
        if (q < last && *q == '(') {
            ++q;
            while (q < last && isWordChar(*q)) ++q;
            if (q < last && *q == ')') return q + 1;
        }
        return p;
    }
    std::size_t digits = 0;
    for (; p < last && isDigit(*p); ++p, ++digits) nonZero |= *p != '0';
    if (p < last && *p == '.')
        for (++p; p < last && isDigit(*p); ++p, ++digits) nonZero |= *p != '0';
    if (digits == 0) return first;
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-')) ++q;
        if (q < last && isDigit(*q)) {
            while (q < last && isDigit(*q)) ++q;
            p = q;
        }
    }
    return p;
}

std::to_chars_result copyOut(char* first, char* last, const char* text, std::size_t n) {
    if (static_cast<std::size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::memcpy(first, text, n);
    return {first + n, std::errc{}};
}

// Reads a number numberEnd has delimited; the C locale's strtod, as the
// editor never changes the locale. strtod wants its text ended: a number
// as files write it fits the buffer, so reading a figure allocates nothing.
double readDelimited(const char* first, const char* end) {
    const std::size_t size = static_cast<std::size_t>(end - first);
    char buffer[64];
    if (size < sizeof buffer) {
        std::memcpy(buffer, first, size);
        buffer[size] = '\0';
        return std::strtod(buffer, nullptr);
    }
    const std::string text(first, end);
    return std::strtod(text.c_str(), nullptr);
}

// Adds step (1 or -1) to the last digit; false where the carry or borrow
// would change the count of digits (those digits are found at a smaller count).
bool stepLastDigit(std::string& digits, int step) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        const int d = digits[i] - '0' + step;
        if (d >= 0 && d <= 9) {
            digits[i] = static_cast<char>('0' + d);
            return digits[0] != '0';
        }
        digits[i] = step > 0 ? '0' : '9';
    }
    return false;
}

bool readsBackAs(const std::string& digits, int exponent, double v) {
    const std::string text = digits + "e" + std::to_string(exponent - static_cast<int>(digits.size()) + 1);
    return std::strtod(text.c_str(), nullptr) == v;
}

}  // namespace

std::from_chars_result realFromChars(const char* first, const char* last, double& value) {
    bool nonZero = false;
    const char* end = numberEnd(first, last, nonZero);
    if (end == first) return {first, std::errc::invalid_argument};
    const double read = readDelimited(first, end);
    const char lead = first[*first == '-' ? 1 : 0];  // end > first, so it exists
    const bool word = !isDigit(lead) && lead != '.';
    if (!word && (std::isinf(read) || (read == 0.0 && nonZero))) return {end, std::errc::result_out_of_range};
    value = read;
    return {end, std::errc{}};
}

std::to_chars_result scientific16(char* first, char* last, double v) {
    char text[40];
    const int n = std::snprintf(text, sizeof text, "%.16e", v);
    return copyOut(first, last, text, static_cast<std::size_t>(n));
}

std::to_chars_result shortest(char* first, char* last, double v) {
    if (!std::isfinite(v) || v == 0.0) {
        const char* text = std::isnan(v) ? (std::signbit(v) ? "-nan" : "nan")
                           : std::isinf(v) ? (v < 0 ? "-inf" : "inf")
                                           : (std::signbit(v) ? "-0" : "0");
        return copyOut(first, last, text, std::strlen(text));
    }
    // The fewest significant digits that read back as v, and their decimal
    // exponent. At each count the nearest digits come first; where they miss
    // (a tie rounded to even, the narrow side of a power of two) the next
    // digits on the other side of v may still read back.
    std::string digits;
    int exponent = 0;
    for (int precision = 0; precision <= 16 && digits.empty(); ++precision) {
        char sci[40];
        std::snprintf(sci, sizeof sci, "%.*e", precision, std::fabs(v));
        std::string nearest(1, sci[0]);
        if (precision > 0) nearest.append(sci + 2, static_cast<std::size_t>(precision));
        const int at = std::atoi(std::strchr(sci, 'e') + 1);
        for (int step : {0, 1, -1}) {
            std::string candidate = nearest;
            if (!stepLastDigit(candidate, step)) continue;
            if (readsBackAs(candidate, at, std::fabs(v))) {
                digits = candidate;
                exponent = at;
                break;
            }
        }
    }
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    const int count = static_cast<int>(digits.size());

    std::string plain = v < 0 ? "-" : "";
    if (exponent >= count - 1) {
        // A whole number is written with all its digits, as exact as
        // "%.0f" gives them, not the shortest digits padded with zeros.
        char whole[330];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(v));
        plain += whole;
    } else if (exponent >= 0) {
        plain.append(digits, 0, static_cast<std::size_t>(exponent + 1));
        plain += '.';
        plain.append(digits, static_cast<std::size_t>(exponent + 1));
    } else {
        plain += "0.";
        plain.append(static_cast<std::size_t>(-exponent - 1), '0');
        plain += digits;
    }
    std::string scientific = v < 0 ? "-" : "";
    scientific += digits[0];
    if (count > 1) scientific.append(".").append(digits, 1);
    scientific += exponentText;  // at least two digits, as from to_chars
    const std::string& best = plain.size() <= scientific.size() ? plain : scientific;
    return copyOut(first, last, best.data(), best.size());
}

}  // namespace portableNumberText

// The standard library's conversions where it has them for doubles.
namespace {
#if defined(__cpp_lib_to_chars)
std::to_chars_result scientific16(char* first, char* last, double v) {
    return std::to_chars(first, last, v, std::chars_format::scientific, 16);
}
std::to_chars_result shortest(char* first, char* last, double v) { return std::to_chars(first, last, v); }
#else
using portableNumberText::scientific16;
using portableNumberText::shortest;
#endif
}  // namespace

std::from_chars_result realFromChars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value, std::chars_format::general);
#else
    return portableNumberText::realFromChars(first, last, value);
#endif
}

void appendRealText(std::string& out, double v) {
    if (!std::isfinite(v)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%#.17lg", v);
        out += buffer;
        return;
    }
    // The shortest route to "%#.17lg": the 17 significant digits and the
    // decimal exponent X as "%.16e" gives them (after rounding, so X is the
    // exponent printf decides the style by), then laid out in plain
    // notation when -4 <= X < 17.
    char sci[40];
    auto result = scientific16(sci, sci + sizeof sci, v);
    const char* end = result.ptr;
    const char* p = sci;
    bool negative = *p == '-';
    if (negative) ++p;
    char digits[17];
    digits[0] = p[0];
    for (int i = 1; i < 17; ++i) digits[i] = p[i + 1];  // skip the point after the first digit
    const char* e = p + 18;                               // at 'e'
    int exponent = 0;
    std::from_chars(e + 2, end, exponent);  // the sign is always written
    if (e[1] == '-') exponent = -exponent;

    if (negative) out += '-';
    if (exponent < -4 || exponent >= 17) {
        out.append(p, end);
        return;
    }
    if (exponent >= 0) {
        out.append(digits, digits + exponent + 1);
        out += '.';
        out.append(digits + exponent + 1, digits + 17);
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits, digits + 17);
    }
}

std::string realText(double v) {
    std::string text;
    appendRealText(text, v);
    return text;
}

std::string shortestRealText(double v) {
    char text[32];
    auto r = shortest(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

bool typedRealFromText(std::string_view text, double& v) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (text.front() == '+') {
        text.remove_prefix(1);  // from_chars takes "-" alone
        if (text.empty() || text.front() == '-') return false;
    }
    const auto r = realFromChars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(v);
}

void appendIntegerText(std::string& out, long long v) {
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, v);
    out.append(digits, static_cast<std::size_t>(r.ptr - digits));
}

int integerFromText(std::string_view text) {
    std::size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i < text.size() && (text[i] == '$' || text[i] == '%')) {
        // A bit pattern: the low 32 bits of the digits, in unsigned
        // arithmetic so that long inputs wrap instead of overflowing.
        const int base = text[i++] == '$' ? 16 : 2;
        std::uint32_t bits = 0;
        for (; i < text.size(); ++i) {
            int d = hexValue(text[i]);
            if (d < 0 || d >= base) break;
            bits = bits * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
        }
        if (negative) bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }
    // Decimal: saturate at the 32-bit limits.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

double realFromText(std::string_view text) {
    std::size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t start = i;

    // Mantissa: digits, then an optional point and fraction. The position of
    // its first non-zero digit relative to the point gives the magnitude.
    std::int64_t leadExponent = 0;
    bool seenNonZero = false;
    std::size_t mantissaDigits = 0;
    std::int64_t integerDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++mantissaDigits) {
        if (seenNonZero || text[i] != '0') {
            if (!seenNonZero) seenNonZero = true;
            ++integerDigits;
        }
    }
    if (seenNonZero) leadExponent = integerDigits - 1;
    if (i < text.size() && text[i] == '.') {
        ++i;
        std::int64_t place = 0;
        for (; i < text.size() && isDigit(text[i]); ++i, ++mantissaDigits) {
            --place;
            if (!seenNonZero && text[i] != '0') {
                seenNonZero = true;
                leadExponent = place;
            }
        }
    }
    if (mantissaDigits == 0) return 0.0;
    std::size_t end = i;

    // Exponent, taken only when at least one digit follows "e" and its sign.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) expNegative = text[j++] == '-';
        if (j < text.size() && isDigit(text[j])) {
            std::int64_t exponent = 0;
            for (; j < text.size() && isDigit(text[j]); ++j)
                if (exponent < 1000000000) exponent = exponent * 10 + (text[j] - '0');
            leadExponent += expNegative ? -exponent : exponent;
            end = j;
        }
    }

    double value = 0.0;
    auto result = realFromChars(text.data() + start, text.data() + end, value);
    if (result.ec == std::errc::result_out_of_range) value = leadExponent > 0 ? DBL_MAX : 0.0;
    return negative ? -value : value;
}

}  // namespace tumbla
