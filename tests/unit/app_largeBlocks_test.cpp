// SPDX-License-Identifier: MIT
// Large blocks of memory lie on big pages where the system gives them, are
// given back whole, keep what they hold as they grow, and a request beyond
// the machine still fails as the reader of figure files expects.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "app/largeBlocks.h"

namespace {

using tumbla::largeBlocksOnBigPages;

struct mappingUse {
    bool mapped = false;
    long bigPageKilobytes = 0;
};

// What the process's map says of the mappings overlapping [from, to).
mappingUse useOf(std::uintptr_t from, std::uintptr_t to) {
    std::ifstream smaps("/proc/self/smaps");
    mappingUse use;
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long long start = 0, stop = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &start, &stop) == 2) {
            inside = start < to && from < stop;
            use.mapped = use.mapped || inside;
        } else if (inside && line.rfind("AnonHugePages:", 0) == 0) {
            use.bigPageKilobytes += std::stol(line.substr(14));
        }
    }
    return use;
}

bool systemGivesBigPagesWhereAsked() {
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(f, modes);
    return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

TEST(largeBlocks, aLargeArrayLiesOnBigPagesAndIsGivenBackWhole) {
    if (!largeBlocksOnBigPages()) GTEST_SKIP() << "the sanitizers' own operator new is in use";
    std::uintptr_t begin, end;
    {
        std::vector<double> values(std::size_t{3} << 20, 1.0);  // 24 MB, every page touched
        begin = reinterpret_cast<std::uintptr_t>(values.data());
        end = begin + values.size() * sizeof(double);
        const mappingUse use = useOf(begin, end);
        EXPECT_TRUE(use.mapped);
        if (systemGivesBigPagesWhereAsked()) {
            EXPECT_GE(use.bigPageKilobytes, 20 * 1024);
        }
        std::vector<int> small(1000, 7);  // small blocks come from the C library as before
        EXPECT_EQ(std::accumulate(small.begin(), small.end(), 0), 7000);
    }
    EXPECT_FALSE(useOf(begin, end).mapped);
}

TEST(largeBlocks, anArrayGrowingPastTheLargeSizeKeepsItsValues) {
    std::vector<std::uint32_t> values;
    for (std::uint32_t i = 0; i < (8u << 20); ++i) values.push_back(i * 2654435761u);
    bool same = true;
    for (std::uint32_t i = 0; i < values.size(); ++i) same = same && values[i] == i * 2654435761u;
    EXPECT_TRUE(same);
    values.shrink_to_fit();
    values.resize(100);
    values.shrink_to_fit();
    EXPECT_EQ(values[99], 99u * 2654435761u);
}

TEST(largeBlocks, aRequestBeyondTheMachineFails) {
    // The sanitizers' operator new ends the program instead, unless told otherwise.
    if (!largeBlocksOnBigPages()) GTEST_SKIP() << "the sanitizers' own operator new is in use";
    const std::size_t huge = std::size_t{1} << 62;
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](huge, std::nothrow), nullptr);
    EXPECT_THROW((void)::operator new(huge), std::bad_alloc);
    EXPECT_THROW((void)std::vector<char>(huge / 2), std::bad_alloc);
}

}  // namespace
