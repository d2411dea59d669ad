// SPDX-License-Identifier: MIT
// The limits the editor keeps the values of balls, links and tensions in,
// and the settings for new ones: every frame puts a value that left them
// back at the nearest limit.
#pragma once

namespace tumbla {

struct valueRange {
    double lowest, highest;
    bool holds(double v) const { return v >= lowest && v <= highest; }  // false for NaN
};

constexpr valueRange angleStrengthRange{0.10000000149011612, 3000.0};  // single-precision 0.1
constexpr valueRange ballRadiusRange{0.5, 1000.0};
constexpr valueRange ballMassRange{0.009999999776482582, 100.0};  // single-precision 0.01
constexpr valueRange linkWidthRange{0.5, 1000.0};
// The settings for new objects.
constexpr valueRange newSizeRange{1.0, 1000.0};
constexpr valueRange newMassRange{0.009999999776482582, 9999.0};

}  // namespace tumbla
