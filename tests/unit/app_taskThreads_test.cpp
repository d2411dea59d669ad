// SPDX-License-Identifier: MIT
// The program's task runner and the pool of helpers behind its frame work.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/taskThreads.h"
#include "app/workerPool.h"

using namespace tumbla;

namespace {

// The pool takes plain function pointers, as the runner hands them on.
template <typename Job>
void callJob(void* job, int index) {
    (*static_cast<Job*>(job))(index);
}
template <typename Job>
void run(workerPool& pool, Job& job) {
    pool.run(&callJob<Job>, &job);
}
template <typename Job>
void runIfAwake(workerPool& pool, Job& job) {
    pool.runIfAwake(&callJob<Job>, &job);
}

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
        for (int i = 0; i < jobs; ++i) run(pool, job);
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
        runIfAwake(pool, job);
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
        runIfAwake(pool, countIfAwake);
        run(pool, countEvery);
    }
    for (int index = 0; index < 3; ++index) EXPECT_EQ(everyIndex[index].load(), jobs) << "index " << index;
    EXPECT_EQ(ifAwake[0].load(), jobs);
    EXPECT_LE(ifAwake[1].load(), jobs);
    EXPECT_LE(ifAwake[2].load(), jobs);
}

// Each runner the program may be handed: the inline one, and the threaded
// one with no helper, one and two.
struct runnerCase {
    std::string name;
    int helpers;
    bool threaded;
};

const runnerCase runnerCases[] = {
    {"inline", 0, false}, {"no helper", 0, true}, {"one helper", 1, true}, {"two helpers", 2, true}};

std::unique_ptr<taskThreads> threadsFor(const runnerCase& c) {
    return c.threaded ? std::make_unique<taskThreads>(c.helpers) : nullptr;
}

TEST(taskRunner, frameWorkGivesEveryPartExactlyOnce) {
    for (const runnerCase& c : runnerCases) {
        auto owned = threadsFor(c);
        taskRunner& tasks = owned ? *owned : inlineTasks();
        ASSERT_EQ(tasks.helpers(), c.helpers) << c.name;
        for (int round = 0; round < 200; ++round) {
            std::vector<std::atomic<int>> together(c.helpers + 1);
            auto part = [&](int index) { ++together.at(index); };
            tasks.runTogether(part);
            for (int i = 0; i <= c.helpers; ++i) ASSERT_EQ(together[i].load(), 1) << c.name << ", part " << i;

            // Pieces of a fixed split: each read exactly once, on lanes
            // below the bound whatever the helpers.
            constexpr std::size_t pieces = 37;
            std::vector<std::atomic<int>> read(pieces);
            std::atomic<int> laneOutOfBound{0};
            tasks.forEachPiece(pieces, 2, [&](std::size_t k, int lane) {
                ++read[k];
                if (lane < 0 || lane >= 2) ++laneOutOfBound;
            });
            for (std::size_t k = 0; k < pieces; ++k) ASSERT_EQ(read[k].load(), 1) << c.name << ", piece " << k;
            ASSERT_EQ(laneOutOfBound.load(), 0) << c.name;
        }
    }
}

// Background tasks all run, and wait returns only after every one of the
// group has finished, with what it wrote seen by the waiter.
TEST(taskRunner, waitReturnsAfterEveryTaskOfTheGroup) {
    for (const runnerCase& c : runnerCases) {
        auto owned = threadsFor(c);
        taskRunner& tasks = owned ? *owned : inlineTasks();
        for (int round = 0; round < 50; ++round) {
            taskGroup group;
            constexpr int count = 8;
            std::vector<int> written(count, 0);  // plain memory: the wait must order it
            std::atomic<int> running{0};
            for (int i = 0; i < count; ++i)
                tasks.enqueue(group, [&, i] {
                    ++running;
                    if (round % 10 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
                    written[i] = i + 1;
                    --running;
                });
            tasks.wait(group);
            EXPECT_TRUE(group.idle()) << c.name;
            EXPECT_EQ(running.load(), 0) << c.name;
            for (int i = 0; i < count; ++i) ASSERT_EQ(written[i], i + 1) << c.name << ", task " << i;
        }
    }
}

// With no helper everything runs on the calling thread before the call
// returns; with helpers, background work leaves the calling thread.
TEST(taskRunner, whereTheWorkRuns) {
    for (const runnerCase& c : runnerCases) {
        auto owned = threadsFor(c);
        taskRunner& tasks = owned ? *owned : inlineTasks();
        const std::thread::id caller = std::this_thread::get_id();
        taskGroup group;
        std::thread::id ranOn;
        bool idleInside = true;
        tasks.enqueue(group, [&] {
            ranOn = std::this_thread::get_id();
            idleInside = group.idle();
        });
        if (c.helpers == 0) {
            EXPECT_TRUE(group.idle()) << c.name << ": the task ran before enqueue returned";
            EXPECT_EQ(ranOn, caller) << c.name;
        }
        tasks.wait(group);
        EXPECT_FALSE(idleInside) << c.name << ": a running task is counted in its group";
        if (c.helpers > 0) {
            EXPECT_NE(ranOn, caller) << c.name;
        }

        std::thread::id partZeroOn;
        auto part = [&](int index) {
            if (index == 0) partZeroOn = std::this_thread::get_id();
        };
        tasks.runTogether(part);
        EXPECT_EQ(partZeroOn, caller) << c.name;
    }
}

// A task handed over runs even when the runner goes right after.
TEST(taskRunner, tasksQueuedBeforeTheEndStillRun) {
    std::atomic<int> ran{0};
    taskGroup group;
    {
        taskThreads tasks(1);
        for (int i = 0; i < 20; ++i)
            tasks.enqueue(group, [&] {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                ++ran;
            });
    }
    EXPECT_EQ(ran.load(), 20);
    EXPECT_TRUE(group.idle());
}

}  // namespace
