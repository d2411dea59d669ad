// SPDX-License-Identifier: MIT
// atan2 four arguments at a time, with the bits of the physics' own
// arcTangent (arcTangent.h).
//
// The relaxation passes spend most of their time in arc tangents, and their
// results must equal those of the plain passes, which call arcTangent one at
// a time. The kernel here repeats, lane by lane, arcTangent's steps for
// ordinary arguments, with the same table; any other argument (zero,
// infinite, NaN, huge, tiny, or a ratio beyond 2^56) goes to arcTangent
// itself. It stands in only where available() says so: the processor has
// AVX2 and FMA, the rounding mode is the default, and a check over many
// arguments found arcTangent's bits.
#pragma once

namespace tumbla::atan2Wide {

// Checked once, on the first call.
bool available();

// out[k * outStride] = atan2(y[k * yStride], x[k]) * scale for k < n, each
// the same bits as arcTangent(y, x) * scale. Call only when available().
void atan2Scaled(const double* y, int yStride, const double* x, int n, double scale, double* out,
                 int outStride);

// The same for n pairs of arguments, each beside its negation: pair m is
// y[2m yStride], x[2m xStride] and y[(2m + 1) yStride], x[(2m + 1) xStride],
// written to out[2m outStride] and out[(2m + 1) outStride]. Where the second
// is exactly (-y, -x) the two share all but their last steps. Call only
// when available().
void atan2ScaledBothWays(const double* y, int yStride, const double* x, int xStride, int n, double scale,
                         double* out, int outStride);

// The same for one pair, the kernel's steps on one lane; for the checks.
double atan2One(double y, double x);

}  // namespace tumbla::atan2Wide
