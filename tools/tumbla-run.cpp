// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include "platform/quitSignals.h"
#include "tools/runner.h"

// The runner answers a hangup, an interrupt, a quit or a termination as the
// editor does: a quit, which keeps unsaved work when it has a recovery
// folder. Only the program catches them: a test that runs the runner in its
// own process keeps the signals' usual effect.
int main(int argc, char** argv) {
    tumbla::catchQuitSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    return tumbla::runRunner(args);
}
