// SPDX-License-Identifier: MIT
#include "physics/bigPages.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tumbla::bigPages {

namespace {

constexpr std::size_t smallPage = 4096;

// Rounds n up to a multiple of to, e.g. roundUp(5000, 4096) gives 8192.
std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

void* mapAligned(std::size_t bytes) {
    // Keeps size plus one region of margin from wrapping around size_t; such a request gets null,
    // as a full system does.
    if (bytes > SIZE_MAX - 2 * regionBytes) return nullptr;
    const std::size_t size = roundUp(bytes, smallPage);
#if defined(__linux__)
    // The system aligns a mapping only to a small page: map a region more
    // and give back what lies outside the aligned part.
    void* mapped = mmap(nullptr, size + regionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
    // With 2 MiB regions, a mapping at 0x201000 aligns to 0x400000; the 0x1FF000 bytes before it
    // and the tail past aligned + size are unmapped.
    const std::uintptr_t aligned = roundUp(start, regionBytes);
    const std::uintptr_t end = start + size + regionBytes;
    if (aligned > start) munmap(mapped, aligned - start);
    if (aligned + size < end) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
#if defined(MADV_HUGEPAGE)
    // Only whole big pages are advised: a 3 MiB request advises 2 MiB.
    if (const std::size_t whole = size / regionBytes * regionBytes)
        madvise(reinterpret_cast<void*>(aligned), whole, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
#else
    // Rounded to a multiple of the alignment, as std::aligned_alloc asks.
    return std::aligned_alloc(regionBytes, roundUp(size, regionBytes));
#endif
}

void unmapAligned(void* memory, std::size_t bytes) {
#if defined(__linux__)
    // Same rounding as mapAligned, so exactly the kept span goes back.
    munmap(memory, roundUp(bytes, smallPage));
#else
    (void)bytes;
    std::free(memory);
#endif
}

void* mapRegion() {
    void* region = mapAligned(regionBytes);
    if (!region) throw std::bad_alloc();
    return region;
}

void unmapRegion(void* region) { unmapAligned(region, regionBytes); }

}  // namespace tumbla::bigPages
