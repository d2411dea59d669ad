// SPDX-License-Identifier: MIT
// Helper threads kept for work handed out many times a frame: waking one
// costs far less than starting a thread for each job.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace tumbla {

class workerPool {
public:
    // Idle helpers spin `idleSpins` times before they sleep until the next
    // job: enough to bridge the gaps within a frame, not those between frames.
    explicit workerPool(int helpers, int idleSpins = 20000);
    ~workerPool();
    workerPool(const workerPool&) = delete;
    workerPool& operator=(const workerPool&) = delete;

    int helpers() const { return static_cast<int>(threads.size()); }

    // Runs task(context, i) for every i from 0 to helpers(), 0 on the
    // calling thread; returns when all have finished.
    void run(void (*task)(void*, int), void* context);

    // Runs task(context, 0) on the calling thread, and task(context, i) on
    // each helper that wakes before that has finished; returns when every
    // part begun has finished. A busy machine may wake helpers late, and
    // the caller then does not wait for them, so the task must let any
    // index take whatever work the others have not.
    void runIfAwake(void (*task)(void*, int), void* context);

private:
    // A job's generation counts up in steps of two; the low bit says that
    // every helper takes part.
    static constexpr unsigned everyone = 1;
    // The gate of a job that helpers join only while it is open: its
    // generation in the high half, the helpers that joined in the low one.
    static constexpr std::uint64_t gateClosed = std::uint64_t{1} << 31;

    void post(void (*task)(void*, int), void* context, unsigned mode);
    void loop(int index);
    bool joinGate(unsigned generation);

    std::vector<std::thread> threads;
    int idleSpins;
    std::atomic<unsigned> generation{0};
    std::atomic<std::uint64_t> gate{0};
    std::atomic<int> finished{0};  // helpers done with the job posted last
    std::atomic<bool> stopping{false};
    void (*job)(void*, int) = nullptr;
    void* jobContext = nullptr;
};

}  // namespace tumbla
