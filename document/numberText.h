// SPDX-License-Identifier: MIT
// Numbers as figure files and the toolbar show them, and back.
//
// Reals are written as "%#.17lg" prints them: 17 significant digits, the
// decimal point always present, trailing zeros kept, plain notation for
// decimal exponents from -4 to 16 and "d.ddde+XX" otherwise. Seventeen
// digits identify every double, so a real written and read back is the same
// value to the bit.
//
// Reading is forgiving: whatever the text, the result is a defined value.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace tumbla {

// "%#.17lg" of v, independent of the C locale.
std::string realText(double v);

// Appends realText(v) to out without a temporary string.
void appendRealText(std::string& out, double v);

// Appends the decimal digits of v, with a leading "-" when negative.
void appendIntegerText(std::string& out, long long v);

// The shortest text that reads back as v: 20, 0.2, 1e+30. What a person
// is shown to edit.
std::string shortestRealText(double v);

// A finite decimal number typed by a person: the whole text, blanks round
// it allowed, an optional sign, digits with an optional point and exponent.
// False for anything else ("1.2.3", "nan", "inf", "12px", "").
bool typedRealFromText(std::string_view text, double& v);

// The integer at the start of a line: leading white space skipped, an
// optional sign, then decimal digits up to the first character that is not
// one. "$" in place of the first digit reads base-16 digits, "%" base-2.
// No digits read as 0. Decimal values beyond the 32-bit range saturate;
// "$" and "%" values keep their low 32 bits as a two's-complement pattern,
// so "$FFFFFFFF" is -1.
int integerFromText(std::string_view text);

// The real at the start of a line: leading white space skipped, then the
// longest prefix of the form [sign] digits [. digits] [e [sign] digits]
// (at least one mantissa digit) is converted, correctly rounded. Anything
// else, "nan", "inf" and hexadecimal forms included, reads as its longest
// such prefix, or 0.0 when there is none. A value too large for a double
// reads as the largest finite double of its sign, one too small as zero,
// so every result is finite.
double realFromText(std::string_view text);

// std::from_chars for a double in its general format, on every standard
// library: the same text is taken, and the same results and errors come
// back. Where the library has no floating-point from_chars, the C library
// reads the text the same grammar takes.
std::from_chars_result realFromChars(const char* first, const char* last, double& value);

// The conversions that stand in where the standard library has no
// floating-point to_chars and from_chars, built everywhere so that they can
// be checked against the library's own.
namespace portableNumberText {

// What std::to_chars(first, last, v, std::chars_format::scientific, 16)
// writes, for a finite v.
std::to_chars_result scientific16(char* first, char* last, double v);

// What std::to_chars(first, last, v) writes: the fewest digits that read
// back as v, in plain or exponent notation, whichever is shorter.
std::to_chars_result shortest(char* first, char* last, double v);

std::from_chars_result realFromChars(const char* first, const char* last, double& value);

}  // namespace portableNumberText

}  // namespace tumbla
