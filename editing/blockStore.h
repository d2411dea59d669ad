// SPDX-License-Identifier: MIT
// Where the records of the undo history live.
//
// A step that stores much anew (a change of every value, the first step
// after a large figure is opened) writes tens of megabytes. Written into
// fresh pages of 4 KB, that costs a fault per page, which on a virtual
// machine costs more than writing the page: 13 µs a page, 70 ms for a large
// figure's snapshot. So the store keeps the memory of freed blocks, by size,
// for the blocks made next, and the blocks of a large figure's snapshots
// come from regions of 2 MB that the system may back with one big page each
// (a fault per 2 MB instead of per 4 KB).
//
// The history counts the memory kept as memory it holds, and asks the store
// to keep no more than one snapshot may need, within its bound. A region
// goes back to the system once none of its blocks is in use. While the
// history grows, a helper thread maps and touches new regions between
// steps, up to what the history may keep, so that the fault of even a big
// page (which may cost milliseconds the first time a virtual machine's
// memory is used) falls outside the frame of a change. The helper is a task
// of the program's runner; a runner of zero helpers does that work inline.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "document/snapshot.h"
#include "physics/bigPages.h"
#include "physics/taskRunner.h"

namespace tumbla {

class blockStore final : public blockMemory {
public:
    static constexpr std::size_t regionBytes = bigPages::regionBytes;
    // Larger blocks are allocated one by one.
    static constexpr std::size_t largestRegionBlock = regionBytes / 8;

    std::atomic<std::size_t> keptBytes{0};  // memory held that no block uses
    std::size_t keepAtMost = 0;             // what one snapshot of the figure may need
    // Blocks come from regions while one snapshot may need at least this
    // much; a small figure's history does not hold a region of 2 MB.
    std::size_t regionsFrom = std::size_t{4} << 20;

    explicit blockStore(taskRunner& tasks = inlineTasks()) : tasks(tasks) {}
    blockStore(const blockStore&) = delete;
    blockStore& operator=(const blockStore&) = delete;
    ~blockStore();

    // Both may be called from two threads at once.
    void* take(std::size_t size) override;
    void give(void* memory, std::size_t size) override;

    // Frees kept memory until at most `most` bytes are kept, or until no
    // more can be freed: a region in which a block is still in use stays.
    // Also the most the helper may prepare from then on.
    void keepNoMoreThan(std::size_t most);

    // Has a helper prepare regions, without waiting, until about `bytes`
    // are kept (never more).
    void prepareUpTo(std::size_t bytes);
    // Waits until the helper has nothing left to prepare (for tests and
    // benchmarks).
    void waitForPrepared();

    std::size_t regionCount() const;

private:
    void* takeFromRegion(std::size_t size);
    void newRegion();
    // Records a region just mapped, with none of its blocks in use.
    void addRegion(char* region);
    void prepareRegions();
    bool morePrepared() const;
    void freeRegions(std::size_t most);
    void noteKept();

    mutable std::mutex mutex;
    // Freed blocks allocated one by one, by size, and their bytes.
    std::unordered_map<std::size_t, std::vector<void*>> keptSingles;
    std::size_t singleBytes = 0;
    // Regions by address, with how many of their blocks are in use; freed
    // region blocks by size; the part of the newest region not yet given
    // out.
    std::unordered_map<std::uintptr_t, std::size_t> regions;
    std::unordered_map<std::size_t, std::vector<void*>> keptInRegions;
    std::size_t regionBytesInUse = 0;
    char* cursor = nullptr;
    char* end = nullptr;
    // Regions mapped and touched ahead, none of their memory given out.
    std::vector<char*> prepared;
    std::size_t preparedWanted = 0;
    bool helperQueued = false;  // a task preparing regions is queued or running
    bool stopping = false;
    taskRunner& tasks;
    taskGroup helping;
};

}  // namespace tumbla
