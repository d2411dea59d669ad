// SPDX-License-Identifier: MIT
// The program's task runner on a machine with threads: helpers for the work
// of a frame (app/workerPool.h), and background threads for work away from
// the frame (the recovery file, memory the history maps ahead), started
// when first needed. With zero helpers it starts no thread at all and runs
// everything inline.
//
// The helpers of runTogether, handed work many times a frame (the
// relaxation passes), spin a while between jobs; those of runIfAwake, handed
// work at most once a frame (a snapshot's pieces), sleep at once, so they
// leave the core to the frame and to the background threads between jobs
// (a snapshot that stores much anew is read while the block store's thread
// maps regions).
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "physics/taskRunner.h"

namespace tumbla {

class workerPool;

// Whether this build can start threads at all: a WebAssembly build without
// shared memory cannot, and every runner there has no helpers, so all its
// work runs inline, with the same bits.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool threadsAvailable = false;
#else
inline constexpr bool threadsAvailable = true;
#endif

class taskThreads final : public taskRunner {
public:
    // Background threads at most: one for each kind of background work
    // (the recovery writer, the block store), so neither waits for the other.
    static constexpr int mostBackgroundThreads = 2;

    explicit taskThreads(int helpers);
    ~taskThreads() override;
    taskThreads(const taskThreads&) = delete;
    taskThreads& operator=(const taskThreads&) = delete;

    int helpers() const override { return helperCount; }
    void runTogether(void (*part)(void*, int), void* context) override;
    void runIfAwake(void (*part)(void*, int), void* context) override;
    void enqueue(taskGroup& group, std::function<void()> task) override;
    void wait(taskGroup& group) override;

private:
    struct queued {
        taskGroup* group;
        std::function<void()> task;
    };
    void serveBackground();

    int helperCount;
    // Each started by the first work it takes.
    std::unique_ptr<workerPool> spinning, sleeping;

    std::mutex mutex;
    std::condition_variable taskQueued, taskFinished;
    std::deque<queued> queue;
    std::vector<std::thread> background;
    int idleBackground = 0;
    bool stopping = false;
};

// The helpers the program starts: TUMBLA_THREADS less one when set, else one
// on a machine of two cores or more; at most seven.
int helpersWanted();

}  // namespace tumbla
