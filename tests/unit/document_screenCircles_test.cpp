// SPDX-License-Identifier: MIT
// The store of screen circles against a plain map of serial numbers:
// writes above, below and inside the run it holds, and forgetting the
// balls of a replaced figure, in a long mixed sequence.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

#include "document/screenCircles.h"

namespace tumbla {
namespace {

bool same(const screenCircle& a, const screenCircle& b) { return a.x == b.x && a.y == b.y && a.radius == b.radius; }

TEST(screenCircles, keepsEachBallsCircleThroughGrowthAndForgetting) {
    screenCircles store;
    std::map<std::uint64_t, screenCircle> model;
    std::mt19937_64 random(7);
    std::uint64_t newest = 1;  // serial numbers only grow, as balls are made
    auto any = [&](std::uint64_t from, std::uint64_t to) {
        return std::uniform_int_distribution<std::uint64_t>(from, to)(random);
    };
    for (int step = 0; step < 20000; ++step) {
        const std::uint64_t roll = any(0, 99);
        if (roll < 60) {  // a ball projected: mostly new ones, some old ones an undo brought back
            const std::uint64_t serial = roll < 30 ? newest++ : any(1, newest);
            const screenCircle c{static_cast<double>(step), -static_cast<double>(step), serial * 0.5};
            store.at(serial) = c;
            model[serial] = c;
        } else if (roll < 61) {  // the figure replaced: its balls before some serial go
            const std::uint64_t lowest = any(1, newest + 1);
            store.forgetBefore(lowest);
            model.erase(model.begin(), model.lower_bound(lowest));
        } else {
            const std::uint64_t serial = any(0, newest + 5);
            const auto kept = model.find(serial);
            const screenCircle expected = kept == model.end() ? screenCircle{} : kept->second;
            ASSERT_TRUE(same(store.of(serial), expected)) << "serial " << serial << " at step " << step;
        }
    }
    for (const auto& [serial, c] : model) ASSERT_TRUE(same(store.of(serial), c)) << "serial " << serial;
}

}  // namespace
}  // namespace tumbla
