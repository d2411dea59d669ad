// SPDX-License-Identifier: MIT
#include "document/checksum.h"

#include <array>

#ifndef TUMBLA_OWN_CRC32
#include <zlib.h>
#endif

namespace tumbla {

namespace {

// Entry n is byte n put through eight shift steps, each xoring in the constant when the low bit
// shifted out was 1, so the sum can later take a whole byte per lookup.
constexpr std::array<std::uint32_t, 256> crcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// Built at compile time, so there is no start-up work.
constexpr std::array<std::uint32_t, 256> table = crcTable();

}  // namespace

std::uint32_t crc32ByTable(std::uint32_t crc, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    // The sum is inverted on entry and again on return, so a caller passing back a previous result
    // continues the same sum.
    crc = ~crc;
    // The low byte of sum xor input picks the entry, and the sum moves down one byte.
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t size) {
#ifdef TUMBLA_OWN_CRC32
    return crc32ByTable(crc, data, size);
#else
    // crc32_z takes a size_t length, so large buffers need no splitting.
    return static_cast<std::uint32_t>(crc32_z(crc, static_cast<const Bytef*>(data), size));
#endif
}

}  // namespace tumbla
