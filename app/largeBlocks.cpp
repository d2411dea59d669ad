// SPDX-License-Identifier: MIT
// Large blocks of memory on big pages, for the whole program: the program's
// own replacement of operator new, which a library must not impose on
// whoever links it.
//
// The lists a frame walks over a large figure (its balls, links and
// tensions, the active lists, the solver's arrays, the rewind record) are
// far larger than what the processor keeps of the page tables: on small
// pages each few thousand bytes cost a walk of the tables, and a frame of a
// 100,000-ball figure on two threads spent up to a tenth of its time so.
// The system backs memory with big pages only where asked, and the C
// library's heap does not ask. So every block of at least largeBlock bytes
// is mapped by itself, aligned to a big page, and the whole big pages in it
// are advised before anything touches them; smaller blocks come from the C
// library as before, and so do blocks asked for with an alignment beyond
// the default (operator new with align_val_t is the library's own).
//
// A large block starts headerBytes into its first big page, where a header
// names its mapping; nothing the C library returns lies at that offset
// within a big page together with a header that names it.
//
// The sanitizers bring their own operator new, which must stay theirs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "app/largeBlocks.h"
#include "physics/bigPages.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TUMBLA_SANITIZED_NEW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TUMBLA_SANITIZED_NEW 1
#endif

#if defined(__linux__) && defined(__GLIBC__) && !defined(TUMBLA_SANITIZED_NEW)

namespace {

constexpr std::size_t bigPage = tumbla::bigPages::regionBytes;
constexpr std::size_t largeBlock = std::size_t{4} << 20;
constexpr std::size_t headerBytes = 64;  // a block's start keeps every alignment up to this
constexpr std::uint64_t headerMark = 0x6c61726765426c6bull;

struct header {
    std::uint64_t mark;
    void* mapping;
    std::size_t mappedBytes;
};

void* mapLarge(std::size_t size) {
    if (size > SIZE_MAX - headerBytes) return nullptr;
    void* mapping = tumbla::bigPages::mapAligned(headerBytes + size);
    if (!mapping) return nullptr;
    *static_cast<header*>(mapping) = {headerMark, mapping, headerBytes + size};
    return static_cast<char*>(mapping) + headerBytes;
}

const header* largeHeaderOf(void* p) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
    if (at % bigPage != headerBytes) return nullptr;
    const header* h = reinterpret_cast<const header*>(at - headerBytes);
    return h->mark == headerMark && h->mapping == h ? h : nullptr;
}

void* allocate(std::size_t size) {
    void* p = size >= largeBlock ? mapLarge(size) : std::malloc(size == 0 ? 1 : size);
    if (!p && size >= largeBlock) p = std::malloc(size);
    return p;
}

void release(void* p) {
    if (!p) return;
    if (const header* h = largeHeaderOf(p))
        tumbla::bigPages::unmapAligned(h->mapping, h->mappedBytes);
    else
        std::free(p);
}

}  // namespace

bool tumbla::largeBlocksOnBigPages() { return true; }

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

#else

bool tumbla::largeBlocksOnBigPages() { return false; }

#endif
