// SPDX-License-Identifier: MIT
#include "physics/bigPages.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tumbla::bigPages {

void* mapRegion() {
    constexpr std::size_t size = regionBytes;
#if defined(__linux__)
    // The system aligns a mapping only to a small page: map twice the size
    // and give back what lies outside the aligned region.
    void* mapped = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + size - 1) & ~(std::uintptr_t{size} - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    if (aligned + size < start + 2 * size) munmap(reinterpret_cast<void*>(aligned + size), start + size - aligned);
    void* region = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    madvise(region, size, MADV_HUGEPAGE);
#endif
    return region;
#else
    void* region = std::aligned_alloc(size, size);
    if (!region) throw std::bad_alloc();
    return region;
#endif
}

void unmapRegion(void* region) {
#if defined(__linux__)
    munmap(region, regionBytes);
#else
    std::free(region);
#endif
}

}  // namespace tumbla::bigPages
