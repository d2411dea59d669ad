// SPDX-License-Identifier: MIT
#include "platform/quitSignals.h"

#include <signal.h>

#include <atomic>
#include <csignal>

namespace tumbla {

namespace {

struct signalName {
    quitSignal which;
    int number;
    std::string_view name;
};

constexpr signalName quitSignals[] = {
    {quitSignal::hangup, SIGHUP, "HUP"},
    {quitSignal::quit, SIGQUIT, "QUIT"},
    {quitSignal::terminate, SIGTERM, "TERM"},
    {quitSignal::interrupt, SIGINT, "INT"},
};

// Written by the handler, which may run on any thread at any moment: only a
// lock-free atomic may be touched there.
std::atomic<bool> caught{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void noteQuitSignal(int) { caught.store(true, std::memory_order_relaxed); }

bool startedIgnored(int number) {
    struct sigaction current {};
    return sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void catchQuitSignals() {
    struct sigaction action {};
    action.sa_handler = noteQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes go on: the program notices the note at
    // its next check, never through a call that failed half-way.
    action.sa_flags = SA_RESTART;
    for (const signalName& s : quitSignals)
        if (!startedIgnored(s.number)) sigaction(s.number, &action, nullptr);
}

bool quitSignalCaught() { return caught.load(std::memory_order_relaxed); }

void raiseQuitSignal(quitSignal which) {
    for (const signalName& s : quitSignals)
        if (s.which == which) std::raise(s.number);
}

bool quitSignalNamed(std::string_view name, quitSignal& which) {
    for (const signalName& s : quitSignals) {
        if (s.name == name) {
            which = s.which;
            return true;
        }
    }
    return false;
}

}  // namespace tumbla
