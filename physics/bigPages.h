// SPDX-License-Identifier: MIT
// Memory taken from the system in regions of one big page each. A program
// that makes a million small records at once pays one allocation, and with
// big pages one page fault, per region instead of per record.
#pragma once

#include <cstddef>

namespace tumbla::bigPages {

constexpr std::size_t regionBytes = std::size_t{2} << 20;

// A region of regionBytes aligned to its size, so that whatever lies in it
// finds its region by its address, and the system may back it with one big
// page. Throws std::bad_alloc when the system has no room.
void* mapRegion();

// Gives back a region from mapRegion.
void unmapRegion(void* region);

// Memory of at least bytes (rounded up to small pages), aligned to a big
// page, nothing of it touched yet, with the whole big pages in it advised
// to be big pages: a last page it only begins stays small, so it never
// holds more memory than was asked for. Null when the system has no room.
void* mapAligned(std::size_t bytes);
// Gives back what mapAligned gave for the same bytes.
void unmapAligned(void* memory, std::size_t bytes);

}  // namespace tumbla::bigPages
