// SPDX-License-Identifier: MIT
#include "physics/taskRunner.h"

namespace tumbla {

namespace {

class inlineRunner final : public taskRunner {
public:
    int helpers() const override { return 0; }
    void runTogether(void (*part)(void*, int), void* context) override { part(context, 0); }
    void runIfAwake(void (*part)(void*, int), void* context) override { part(context, 0); }
    void enqueue(taskGroup& group, std::function<void()> task) override {
        // Counted while it runs, as on a helper, so a task that asks whether
        // its own group is idle gets the same answer.
        pendingOf(group).fetch_add(1, std::memory_order_relaxed);
        task();
        pendingOf(group).fetch_sub(1, std::memory_order_release);
    }
    void wait(taskGroup&) override {}
};

}  // namespace

taskRunner& inlineTasks() {
    static inlineRunner runner;
    return runner;
}

}  // namespace tumbla
