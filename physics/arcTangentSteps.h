// SPDX-License-Identifier: LGPL-2.1-or-later
// The constants and the table of this file follow the atan2 function of the
// GNU C Library, version 2.36, which is under the GNU Lesser General Public
// License, version 2.1 or later (LICENSES/LGPL-2.1-or-later.txt).
// What the scalar arc tangent (arcTangent.cpp) and the four-wide kernel
// (atan2Wide.cpp) share, so the two take the same steps with the same
// numbers: the constants, by their bits, and the table (atan2Table.cpp).
#pragma once

namespace tumbla::arcTangentSteps {

// For each of 241 points x_i between 1/16 and 1: the point, atan(x_i) and
// the coefficients c2..c6 of the polynomial in (u - x_i) evaluated there,
// and a zero that makes a row 64 bytes.
extern const double table[241][8];

constexpr double halfPi = 0x1.921fb54442d18p+0;
constexpr double halfPiLow = 0x1.1a62633145c07p-54;
constexpr double pi = 0x1.921fb54442d18p+1;
constexpr double piLow = 0x1.1a62633145c07p-53;
constexpr double quarterPi = 0x1.921fb54442d18p-1;
constexpr double threeQuarterPi = 0x1.2d97c7f3321d2p+1;
constexpr double sixteenth = 0x1p-4;
constexpr double tableScale = 256.0;
constexpr double roundingShift = 0x1p+52;  // u * 256 + 2^52 - 2^52 rounds u * 256 to an integer
constexpr int firstRow = 16;               // the table starts at u = 16 / 256
constexpr double smallest = 0x1p-500;      // below or above these both magnitudes are rescaled
constexpr double largest = 0x1p+500;
constexpr double rescaleUp = 0x1p+500;
constexpr double rescaleDown = 0x1p-500;
constexpr long long widestExponentGap = 56;  // beyond it the answer is the ratio or a multiple of pi/2
// atan(u) = u + u^3 (d3 + u^2 (d5 + ...)), Horner from d13.
constexpr double d13 = 0x1.375f08b31cbcep-4;
constexpr double d11 = -0x1.7458022b13c25p-4;
constexpr double d9 = 0x1.c71c6e5129a3bp-4;
constexpr double d7 = -0x1.24924923f7603p-3;
constexpr double d5 = 0x1.99999999997fdp-3;
constexpr double d3 = -0x1.5555555555555p-2;

}  // namespace tumbla::arcTangentSteps
