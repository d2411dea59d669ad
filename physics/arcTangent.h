// SPDX-License-Identifier: MIT
// The physics' own arc tangent: atan2(y, x) in radians, with the same bits on
// every build and every processor.
//
// The physics' results, and so the bytes of every saved figure, depend on
// each arc tangent to the last bit. A C library's atan2 is not correctly
// rounded, and libraries (or one library on processors with and without
// FMA) differ in the last bits, so the physics takes its own: the steps of
// one particular library build (the GNU C Library's FMA variant, whose bits
// the committed results were made with), each fused multiply-add done by
// std::fma, which is exact wherever it runs. The four-wide kernel
// (atan2Wide.h) follows the same steps, four lanes at a time.
#pragma once

namespace tumbla {

// Every argument, including zeros of either sign, infinities, NaN,
// subnormals and extreme ratios, with the answers that library gives.
double arcTangent(double y, double x);

}  // namespace tumbla
