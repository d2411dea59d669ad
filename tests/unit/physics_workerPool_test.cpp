// SPDX-License-Identifier: MIT
// The helper threads shared by the relaxation and the history.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "physics/workerPool.h"

using namespace tumbla;

namespace {

TEST(workerPool, runGivesEveryIndexExactlyOnce) {
    for (int helpers : {0, 1, 3}) {
        workerPool pool(helpers, 100);
        std::vector<std::atomic<int>> calls(helpers + 1);
        std::atomic<int> outOfRange{0};
        auto job = [&](int index) {
            if (index < 0 || index > helpers)
                ++outOfRange;
            else
                ++calls[index];
        };
        // Many jobs in a row, so that helpers that went to sleep wake again
        // and none runs a job twice or misses one.
        constexpr int jobs = 2000;
        for (int i = 0; i < jobs; ++i) pool.run(job);
        for (int index = 0; index <= helpers; ++index) EXPECT_EQ(calls[index].load(), jobs) << helpers << " helpers, index " << index;
        EXPECT_EQ(outOfRange.load(), 0);
    }
}

TEST(workerPool, runIfAwakeWaitsForEveryPartBegun) {
    workerPool pool(2, 100);
    std::atomic<int> running{0};
    constexpr int jobs = 500;
    for (int i = 0; i < jobs; ++i) {
        std::vector<std::atomic<int>> calls(3);
        std::atomic<int> begun{0}, ended{0};
        auto job = [&](int index) {
            ++calls[index];
            ++begun;
            ++running;
            // At times the caller's part lasts long enough for helpers to
            // join, and theirs longer still, so that the call has to wait.
            if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(index == 0 ? 300 : 600));
            --running;
            ++ended;
        };
        pool.runIfAwake(job);
        EXPECT_EQ(calls[0].load(), 1);
        EXPECT_LE(calls[1].load(), 1);
        EXPECT_LE(calls[2].load(), 1);
        EXPECT_EQ(running.load(), 0) << "job " << i;
        EXPECT_EQ(ended.load(), begun.load()) << "job " << i;
    }
    // The two modes in turn: a helper that woke too late for one job must
    // not run a part of it in the next.
    std::vector<std::atomic<int>> everyIndex(3), ifAwake(3);
    auto countEvery = [&](int index) { ++everyIndex[index]; };
    auto countIfAwake = [&](int index) { ++ifAwake[index]; };
    for (int i = 0; i < jobs; ++i) {
        pool.runIfAwake(countIfAwake);
        pool.run(countEvery);
    }
    for (int index = 0; index < 3; ++index) EXPECT_EQ(everyIndex[index].load(), jobs) << "index " << index;
    EXPECT_EQ(ifAwake[0].load(), jobs);
    EXPECT_LE(ifAwake[1].load(), jobs);
    EXPECT_LE(ifAwake[2].load(), jobs);
}

}  // namespace
