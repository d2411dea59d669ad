// SPDX-License-Identifier: MIT
#include "app/taskThreads.h"

#include <algorithm>
#include <cstdlib>

#include "app/workerPool.h"

namespace tumbla {

// Where the build has no threads, every runner is one of no helpers.
taskThreads::taskThreads(int helpers) : helperCount(threadsAvailable ? std::max(0, helpers) : 0) {}

taskThreads::~taskThreads() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    taskQueued.notify_all();
    // The background threads leave once the queue is empty: a task handed
    // over is always run.
    for (std::thread& t : background) t.join();
}

void taskThreads::runTogether(void (*part)(void*, int), void* context) {
    if (helperCount == 0) return part(context, 0);
    if (!spinning) spinning = std::make_unique<workerPool>(helperCount);
    spinning->run(part, context);
}

void taskThreads::runIfAwake(void (*part)(void*, int), void* context) {
    if (helperCount == 0) return part(context, 0);
    if (!sleeping) sleeping = std::make_unique<workerPool>(helperCount, 0);
    sleeping->runIfAwake(part, context);
}

void taskThreads::enqueue(taskGroup& group, std::function<void()> task) {
    if (helperCount == 0) return inlineTasks().enqueue(group, std::move(task));
    std::lock_guard<std::mutex> lock(mutex);
    pendingOf(group).fetch_add(1, std::memory_order_relaxed);
    queue.push_back({&group, std::move(task)});
    if (idleBackground == 0 && static_cast<int>(background.size()) < mostBackgroundThreads)
        background.emplace_back([this] { serveBackground(); });
    else
        taskQueued.notify_one();
}

void taskThreads::wait(taskGroup& group) {
    std::unique_lock<std::mutex> lock(mutex);
    taskFinished.wait(lock, [&] { return group.idle(); });
}

void taskThreads::serveBackground() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        ++idleBackground;
        taskQueued.wait(lock, [&] { return stopping || !queue.empty(); });
        --idleBackground;
        if (queue.empty()) return;  // stopping, and nothing left to run
        queued next = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        next.task();
        next.task = nullptr;  // what it holds goes before the group is idle
        lock.lock();
        pendingOf(*next.group).fetch_sub(1, std::memory_order_release);
        taskFinished.notify_all();
    }
}

int helpersWanted() {
    if (const char* text = std::getenv("TUMBLA_THREADS")) {
        const int n = std::atoi(text);
        if (n > 0) return std::min(n, 8) - 1;
    }
    return std::thread::hardware_concurrency() >= 2 ? 1 : 0;
}

}  // namespace tumbla
