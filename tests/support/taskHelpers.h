// SPDX-License-Identifier: MIT
// Task runners of a given number of helpers for tests that compare results
// across them. They live as long as the test program, so a figure handed one
// never outlives it.
#pragma once

#include "app/taskThreads.h"

namespace tumbla {

inline taskRunner& runnerWithHelpers(int helpers) {
    static taskThreads none(0), one(1), two(2);
    switch (helpers) {
        case 0: return none;
        case 1: return one;
        default: return two;
    }
}

}  // namespace tumbla
