// SPDX-License-Identifier: MIT
// Where each ball was last drawn: its circle on the screen as the last
// projection of it left it. The tools hit-test these circles, sometimes in
// a frame that has not projected the ball again (a ball out of view, the
// first frame after an undo), so they last with the session and the
// snapshot and the recovery file carry them beside the figure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tumbla {

// A ball's circle on the screen, as the last projection of it left it.
struct screenCircle {
    double x = 0.0, y = 0.0, radius = 0.0;
};

// The circles by ball serial number. A serial number names the same ball
// when an undo builds it again at a new address, and is never given to
// another ball, so the circles stay right through additions, deletions,
// reordering and restores. A ball never projected has the empty circle.
class screenCircles {
public:
    screenCircle of(std::uint64_t serial) const { return serial < bySerial.size() ? bySerial[serial] : screenCircle{}; }

    // The ball's circle to write; the store grows only when a ball newer
    // than every one it holds appears.
    screenCircle& at(std::uint64_t serial) {
        if (serial >= bySerial.size()) bySerial.resize(grownSize(serial));
        return bySerial[serial];
    }

    // The ball's entry, for a cache hint before a pass reads it; null when
    // the store holds none yet.
    const screenCircle* find(std::uint64_t serial) const {
        return serial < bySerial.size() ? &bySerial[serial] : nullptr;
    }

private:
    // Grows by half again at least, so a figure made one ball at a time
    // reallocates rarely.
    std::size_t grownSize(std::uint64_t serial) const {
        const std::size_t needed = static_cast<std::size_t>(serial) + 1;
        const std::size_t half = bySerial.size() + bySerial.size() / 2;
        return needed > half ? needed : half;
    }
    std::vector<screenCircle> bySerial;
};

}  // namespace tumbla
