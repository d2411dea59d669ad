// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "document/checksum.h"

using namespace tumbla;

// The recovery file's checksum by our own table, as builds without zlib take
// it, is zlib's: carried over pieces of any size, and on the check value.
TEST(checksum, tableMatchesZlib) {
    const char* check = "123456789";
    EXPECT_EQ(crc32ByTable(0, check, 9), 0xCBF43926u);
    std::string bytes(70000, '\0');
    std::mt19937 random(7);
    for (char& c : bytes) c = static_cast<char>(random());
    std::uint32_t byTable = 0, byZlib = 0;
    for (std::size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 1) {
        const std::size_t n = std::min(piece, bytes.size() - at);
        byTable = crc32ByTable(byTable, bytes.data() + at, n);
        byZlib = crc32Update(byZlib, bytes.data() + at, n);
    }
    EXPECT_EQ(byTable, byZlib);
}
