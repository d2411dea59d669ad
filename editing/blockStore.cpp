// SPDX-License-Identifier: MIT
#include "editing/blockStore.h"

#include <algorithm>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TUMBLA_POISON_KEPT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TUMBLA_POISON_KEPT 1
#endif
#endif

#ifdef TUMBLA_POISON_KEPT
#include <sanitizer/asan_interface.h>
#endif

namespace tumbla {

namespace {

// Under AddressSanitizer, memory kept in a region is marked unusable until
// it is given out again, so a block used after it was freed is still caught.
void markUnusable([[maybe_unused]] void* memory, [[maybe_unused]] std::size_t size) {
#ifdef TUMBLA_POISON_KEPT
    ASAN_POISON_MEMORY_REGION(memory, size);
#endif
}

void markUsable([[maybe_unused]] void* memory, [[maybe_unused]] std::size_t size) {
#ifdef TUMBLA_POISON_KEPT
    ASAN_UNPOISON_MEMORY_REGION(memory, size);
#endif
}

std::uintptr_t regionOf(const void* memory) {
    return reinterpret_cast<std::uintptr_t>(memory) & ~(std::uintptr_t{blockStore::regionBytes} - 1);
}

}  // namespace

blockStore::~blockStore() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    // Only a task still queued or running needs the runner: once it has
    // finished, the store no longer touches it.
    if (!helping.idle()) tasks.wait(helping);
    keepNoMoreThan(0);
    // Every block is gone by now (each holds the store), so no region is in
    // use; those left are freed whatever their count says.
    for (const auto& region : regions) {
        markUsable(reinterpret_cast<void*>(region.first), regionBytes);
        bigPages::unmapRegion(reinterpret_cast<void*>(region.first));
    }
}

void* blockStore::take(std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex);
    if (size <= largestRegionBlock && keepAtMost >= regionsFrom) return takeFromRegion(size);
    auto it = keptSingles.find(size);
    if (it != keptSingles.end() && !it->second.empty()) {
        void* memory = it->second.back();
        it->second.pop_back();
        singleBytes -= size + allocationCost;
        noteKept();
        return memory;
    }
    return ::operator new(size);
}

void* blockStore::takeFromRegion(std::size_t size) {
    void* memory = nullptr;
    auto it = keptInRegions.find(size);
    if (it != keptInRegions.end() && !it->second.empty()) {
        memory = it->second.back();
        it->second.pop_back();
    } else {
        if (static_cast<std::size_t>(end - cursor) < size) newRegion();
        memory = cursor;
        cursor += size;
    }
    ++regions[regionOf(memory)];
    regionBytesInUse += size;
    noteKept();
    markUsable(memory, size);
    return memory;
}

void blockStore::newRegion() {
    char* region = nullptr;
    if (!prepared.empty()) {
        region = prepared.back();
        prepared.pop_back();
    } else {
        region = static_cast<char*>(bigPages::mapRegion());
        addRegion(region);
    }
    cursor = region;
    end = region + regionBytes;
}

void blockStore::addRegion(char* region) {
    markUnusable(region, regionBytes);
    regions.emplace(reinterpret_cast<std::uintptr_t>(region), 0);
}

bool blockStore::morePrepared() const { return keptBytes.load() + regionBytes <= preparedWanted; }

void blockStore::prepareUpTo(std::size_t bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        preparedWanted = keepAtMost >= regionsFrom ? bytes : 0;
        if (!morePrepared() || helperQueued) return;
        helperQueued = true;
    }
    // Outside the lock: a runner without helpers runs the task right here.
    tasks.enqueue(helping, [this] { prepareRegions(); });
}

void blockStore::waitForPrepared() { tasks.wait(helping); }

// Maps and touches regions until enough are kept, or until the history
// wants fewer (keepNoMoreThan) or the store goes.
void blockStore::prepareRegions() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping && morePrepared()) {
        lock.unlock();
        char* region = nullptr;
        try {
            region = static_cast<char*>(bigPages::mapRegion());
        } catch (const std::bad_alloc&) {
        }
        // A write to every page: with big pages the first one maps all 2 MB.
        for (std::size_t i = 0; region && i < regionBytes; i += 4096) static_cast<volatile char*>(region)[i] = 0;
        lock.lock();
        if (!region) {
            // Out of address space: the snapshots map their own regions, or
            // fail where the history can handle it.
            preparedWanted = 0;
        } else if (!stopping && morePrepared()) {
            addRegion(region);
            prepared.push_back(region);
            noteKept();
        } else {
            lock.unlock();
            bigPages::unmapRegion(region);
            lock.lock();
        }
    }
    helperQueued = false;
}

void blockStore::give(void* memory, std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex);
    auto region = size <= largestRegionBlock ? regions.find(regionOf(memory)) : regions.end();
    if (region != regions.end()) {
        --region->second;
        regionBytesInUse -= size;
        keptInRegions[size].push_back(memory);
        markUnusable(memory, size);
    } else {
        keptSingles[size].push_back(memory);
        singleBytes += size + allocationCost;
    }
    noteKept();
}

void blockStore::noteKept() {
    keptBytes.store(singleBytes + regions.size() * regionBytes - regionBytesInUse, std::memory_order_release);
}

void blockStore::keepNoMoreThan(std::size_t most) {
    std::lock_guard<std::mutex> lock(mutex);
    preparedWanted = std::min(preparedWanted, most);
    if (keptBytes <= most) return;
    // Single blocks first, the largest first.
    std::vector<std::size_t> sizes;
    for (const auto& entry : keptSingles) sizes.push_back(entry.first);
    std::sort(sizes.rbegin(), sizes.rend());
    for (std::size_t size : sizes) {
        std::vector<void*>& memories = keptSingles[size];
        while (!memories.empty() && keptBytes > most) {
            ::operator delete(memories.back());
            memories.pop_back();
            singleBytes -= size + allocationCost;
            noteKept();
        }
        if (memories.empty()) keptSingles.erase(size);
    }
    if (keptBytes > most) freeRegions(most);
}

void blockStore::freeRegions(std::size_t most) {
    std::vector<std::uintptr_t> freed;
    for (auto it = regions.begin(); it != regions.end() && keptBytes > most;) {
        if (it->second != 0) {
            ++it;
            continue;
        }
        freed.push_back(it->first);
        it = regions.erase(it);
        noteKept();
    }
    if (freed.empty()) return;
    std::sort(freed.begin(), freed.end());
    auto inFreed = [&](void* memory) { return std::binary_search(freed.begin(), freed.end(), regionOf(memory)); };
    for (auto it = keptInRegions.begin(); it != keptInRegions.end();) {
        std::erase_if(it->second, inFreed);
        it = it->second.empty() ? keptInRegions.erase(it) : std::next(it);
    }
    std::erase_if(prepared, inFreed);
    if (end && inFreed(end - 1)) cursor = end = nullptr;
    for (std::uintptr_t region : freed) {
        markUsable(reinterpret_cast<void*>(region), regionBytes);
        bigPages::unmapRegion(reinterpret_cast<void*>(region));
    }
}

std::size_t blockStore::regionCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return regions.size();
}

}  // namespace tumbla
