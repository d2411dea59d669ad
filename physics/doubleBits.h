// SPDX-License-Identifier: MIT
// A double's bits and back, by memcpy rather than std::bit_cast, which not
// every target's C++ library has yet (the WebAssembly build's has none).
#pragma once

#include <cstdint>
#include <cstring>

namespace tumbla {

inline std::uint64_t bitsOf(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline double fromBits(std::uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

}  // namespace tumbla
