// SPDX-License-Identifier: MIT
// The CRC-32 the recovery file ends with (the one of zip and PNG).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tumbla {

// crc carried on over size more bytes; start from 0.
std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t size);

// The same sum a byte at a time from a table: what crc32Update runs where
// zlib is not at hand (the WebAssembly build), built everywhere so that the
// two can be checked against each other.
std::uint32_t crc32ByTable(std::uint32_t crc, const void* data, std::size_t size);

}  // namespace tumbla
