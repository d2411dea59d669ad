// SPDX-License-Identifier: MIT
// Short waits between threads that hand work to each other many times a
// frame: spin a little (cheap when the other thread is about to finish),
// then give the core away (when it is not, or the machine is busy).
#pragma once

#include <atomic>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tumbla {

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Waits with a short spin, then yields the core.
template <typename Done>
void spinUntil(Done done) {
    for (int spins = 0; !done(); ++spins) {
        if (spins < 4000)
            cpuRelax();
        else
            std::this_thread::yield();
    }
}

// Waits until `value` is no longer `seen` and returns what it became: a
// spin first, then sleep on the value itself. For a thread that may idle a
// long time between jobs, where yielding would keep its core busy.
template <typename T>
T spinThenWait(const std::atomic<T>& value, T seen, int spins) {
    for (int spin = 0;; ++spin) {
        const T now = value.load(std::memory_order_acquire);
        if (now != seen) return now;
        if (spin < spins)
            cpuRelax();
        else
            value.wait(seen, std::memory_order_acquire);
    }
}

}  // namespace tumbla
