// SPDX-License-Identifier: MIT
// How work leaves the calling thread. The program makes one runner and hands
// it to everything that wants helpers (the figure's relaxation, the undo
// history, the rewind record, the recovery writer), so threads are started
// in one place, and a machine without them (a page in a browser) gets a
// runner of zero helpers, which runs every task inline.
//
// Whatever the number of helpers, the caller splits its work the same way
// (the relaxation's parts, the snapshot reader's pieces): what each part
// computes never depends on who runs it, so results are the same bits.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace tumbla {

// Tasks handed away from the frame together, to be waited for as one.
class taskGroup {
public:
    taskGroup() = default;
    taskGroup(const taskGroup&) = delete;
    taskGroup& operator=(const taskGroup&) = delete;

    // No task of the group is queued or running; what the tasks wrote is
    // then seen by the thread that asks.
    bool idle() const { return pending.load(std::memory_order_acquire) == 0; }

private:
    friend class taskRunner;
    std::atomic<int> pending{0};
};

class taskRunner {
public:
    virtual ~taskRunner() = default;

    // Helpers beside the calling thread for the work of a frame.
    virtual int helpers() const = 0;

    // The work of a frame, handed out many times a frame from one thread at
    // a time; each call returns when its work is done.
    //
    // Runs part(context, i) for every i from 0 to helpers(), all at the same
    // time (0 on the calling thread), so the parts may meet at barriers.
    virtual void runTogether(void (*part)(void*, int), void* context) = 0;
    // Runs part(context, 0) on the calling thread, and part(context, i) on
    // each helper free to join before that has finished; returns when every
    // part begun has finished. A busy machine may wake helpers late, and the
    // caller then does not wait for them, so any part must be able to take
    // whatever work the others have not.
    virtual void runIfAwake(void (*part)(void*, int), void* context) = 0;

    // Work away from the frame (files, memory made ready ahead): runs task
    // on a background thread, or inline when there are no helpers; the
    // group counts it until it has finished.
    virtual void enqueue(taskGroup& group, std::function<void()> task) = 0;
    // Returns once every task of the group has finished.
    virtual void wait(taskGroup& group) = 0;

    template <typename Job>
    void runTogether(Job& job) {
        runTogether(&callJob<Job>, &job);
    }
    template <typename Job>
    void runIfAwake(Job& job) {
        runIfAwake(&callJob<Job>, &job);
    }

    // Runs piece(k, lane) for every k below pieces, each exactly once, on the
    // calling thread (lane 0) and on whichever helpers join, lane below
    // lanes naming the thread for its scratch memory. The pieces are the
    // caller's fixed split.
    template <typename Piece>
    void forEachPiece(std::size_t pieces, int lanes, Piece piece) {
        std::atomic<std::size_t> next{0};
        auto take = [&](int lane) {
            if (lane >= lanes) return;
            for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < pieces;) piece(k, lane);
        };
        runIfAwake(take);
    }

protected:
    static std::atomic<int>& pendingOf(taskGroup& group) { return group.pending; }

private:
    template <typename Job>
    static void callJob(void* job, int index) {
        (*static_cast<Job*>(job))(index);
    }
};

// The runner of zero helpers: every call does its work on the calling
// thread. What a figure, a history or a writer uses until the program hands
// it another.
taskRunner& inlineTasks();

}  // namespace tumbla
