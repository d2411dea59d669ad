// SPDX-License-Identifier: MIT
#include "app/workerPool.h"

#include "physics/spinWait.h"

namespace tumbla {

// Hands one job at a time to the helper threads. post stores the job, resets the finished count
// and the gate, then publishes a new generation that wakes the helpers in loop. In run every
// helper takes part and the caller waits for all of them; in runIfAwake the caller closes the gate
// after its own part and waits only for the helpers that joined before it closed.
workerPool::workerPool(int helpers, int idleSpins) : idleSpins(idleSpins) {
    for (int i = 1; i <= helpers; ++i) threads.emplace_back([this, i] { loop(i); });
}

workerPool::~workerPool() {
    // Stopping is set before the generation changes, so a helper woken by the change sees it and
    // returns.
    stopping.store(true, std::memory_order_release);
    generation.fetch_add(2, std::memory_order_acq_rel);
    generation.notify_all();
    for (std::thread& t : threads) t.join();
}

void workerPool::post(void (*task)(void*, int), void* context, unsigned mode) {
    job = task;
    jobContext = context;
    finished.store(0, std::memory_order_relaxed);
    // Adds two and replaces the low bit with the mode: generation 5 becomes 6 for runIfAwake, or 7
    // for run.
    const unsigned posted = ((generation.load(std::memory_order_relaxed) + 2) & ~everyone) | mode;
    // The gate is reset before the release store of the generation, so a helper that sees the new
    // generation finds it open with no helper counted.
    gate.store(std::uint64_t{posted} << 32, std::memory_order_relaxed);
    generation.store(posted, std::memory_order_release);
    generation.notify_all();
}

void workerPool::run(void (*task)(void*, int), void* context) {
    if (threads.empty()) return task(context, 0);
    post(task, context, everyone);
    task(context, 0);
    const int helperCount = helpers();
    spinUntil([&] { return finished.load(std::memory_order_acquire) == helperCount; });
}

void workerPool::runIfAwake(void (*task)(void*, int), void* context) {
    if (threads.empty()) return task(context, 0);
    post(task, context, 0);
    task(context, 0);
    // Closing the gate returns the helpers that joined; any later helper fails joinGate and runs
    // no part.
    const std::uint64_t joined = gate.fetch_or(gateClosed, std::memory_order_acq_rel) & (gateClosed - 1);
    if (joined == 0) return;
    spinUntil([&] { return finished.load(std::memory_order_acquire) == static_cast<int>(joined); });
}

// The generation and the count share one word, so a helper cannot join
// after the caller has closed the gate, nor join a later job than the one
// it woke for.
bool workerPool::joinGate(unsigned woken) {
    std::uint64_t now = gate.load(std::memory_order_acquire);
    do {
        if ((now >> 32) != woken || (now & gateClosed)) return false;
    } while (!gate.compare_exchange_weak(now, now + 1, std::memory_order_acq_rel, std::memory_order_acquire));
    return true;
}

void workerPool::loop(int index) {
    unsigned seen = 0;
    for (;;) {
        seen = spinThenWait(generation, seen, idleSpins);
        if (stopping.load(std::memory_order_acquire)) return;
        // In run's mode every helper runs its part without passing the gate.
        if (!(seen & everyone) && !joinGate(seen)) continue;
        job(jobContext, index);
        finished.fetch_add(1, std::memory_order_acq_rel);
    }
}

}  // namespace tumbla
