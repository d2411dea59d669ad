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
//
// The store holds a run of serial numbers, from `first` on. Every way a
// ball comes back into the figure (an undo, a rewind, a recovery) writes
// its circle again, so the circles of balls made before every ball of the
// figure may be dropped when a figure is replaced whole.
class screenCircles {
public:
    screenCircle of(std::uint64_t serial) const {
        return serial >= first && serial - first < bySerial.size() ? bySerial[serial - first] : screenCircle{};
    }

    // The ball's circle to write; the store grows only when a ball outside
    // the run it holds appears.
    screenCircle& at(std::uint64_t serial) {
        if (serial < first) growDownTo(serial);
        if (serial - first >= bySerial.size()) growUpTo(serial);
        return bySerial[serial - first];
    }

    // Drops the circles of balls made before `serial`, and their memory.
    void forgetBefore(std::uint64_t serial) {
        if (serial <= first) return;
        const std::uint64_t gone = serial - first;
        if (gone >= bySerial.size())
            std::vector<screenCircle>().swap(bySerial);
        else
            std::vector<screenCircle>(bySerial.begin() + static_cast<std::ptrdiff_t>(gone), bySerial.end())
                .swap(bySerial);
        first = serial;
    }

private:
    // Each growth adds half again at least, so a figure made (or restored)
    // one ball at a time reallocates rarely.
    std::size_t slack() const { return bySerial.size() / 2; }

    void growUpTo(std::uint64_t serial) {
        const std::size_t needed = static_cast<std::size_t>(serial - first) + 1;
        const std::size_t grown = bySerial.size() + slack();
        bySerial.resize(needed > grown ? needed : grown);
    }

    void growDownTo(std::uint64_t serial) {
        if (bySerial.empty()) {
            first = serial;
            return;
        }
        const std::uint64_t extra = slack() < serial ? slack() : serial;  // never below serial number 0
        const std::uint64_t added = first - serial + extra;
        bySerial.insert(bySerial.begin(), static_cast<std::size_t>(added), screenCircle{});
        first -= added;
    }

    std::uint64_t first = 0;  // the serial number of bySerial[0]
    std::vector<screenCircle> bySerial;
};

}  // namespace tumbla
