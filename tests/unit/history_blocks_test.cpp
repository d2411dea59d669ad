// SPDX-License-Identifier: MIT
// The memory of the history's blocks: freed memory is reused by size, a
// large figure's blocks come from regions, a region goes back to the system
// only when none of its blocks is in use, and the history stays within its
// bound even when a region cannot go back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/editorState.h"
#include "app/taskThreads.h"
#include "editing/blockStore.h"
#include "platform/headless/headlessPlatform.h"
#include "tests/support/editorFigures.h"

namespace tumbla {
namespace {

constexpr std::size_t region = blockStore::regionBytes;

TEST(blockMemory, aSmallFiguresBlocksAreSingleAndReusedBySize) {
    blockStore store;
    store.keepAtMost = store.regionsFrom - 1;
    void* a = store.take(512);
    store.give(a, 512);
    EXPECT_EQ(store.keptBytes, 512 + allocationCost);
    EXPECT_EQ(store.regionCount(), 0u);
    void* other = store.take(520);  // another size is not served from it
    EXPECT_NE(other, a);
    EXPECT_EQ(store.take(512), a);
    EXPECT_EQ(store.keptBytes, 0u);
    store.give(other, 520);
    store.give(a, 512);
    store.keepNoMoreThan(0);
    EXPECT_EQ(store.keptBytes, 0u);
}

TEST(blockMemory, aLargeFiguresBlocksComeFromRegionsThatGoBackWhenUnused) {
    blockStore store;
    store.keepAtMost = store.regionsFrom;
    // Enough blocks for three regions; each is written whole, as records are.
    const std::size_t size = blockStore::largestRegionBlock;
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < 2 * region / size + 1; ++i) {
        blocks.push_back(store.take(size));
        std::memset(blocks.back(), static_cast<int>(i), size);
    }
    ASSERT_EQ(store.regionCount(), 3u);
    EXPECT_EQ(store.keptBytes, 3 * region - blocks.size() * size);
    // A single block that is too large for a region.
    void* large = store.take(region);
    EXPECT_EQ(store.regionCount(), 3u);
    store.give(large, region);

    // Freed region memory is reused first, by size.
    void* freed = blocks[5];
    store.give(freed, size);
    EXPECT_EQ(store.take(size), freed);

    // Every block of the first region given back: it goes, the others stay,
    // as a region with a block in use may not.
    const std::size_t perRegion = region / size;
    for (std::size_t i = 0; i < perRegion; ++i) store.give(blocks[i], size);
    for (std::size_t i = perRegion + 1; i < blocks.size(); ++i) store.give(blocks[i], size);
    store.keepNoMoreThan(0);
    EXPECT_EQ(store.regionCount(), 1u);
    EXPECT_EQ(store.keptBytes, region - size);
    // The kept blocks of the regions gone are not given out again.
    void* next = store.take(size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(next) & ~(region - 1),
              reinterpret_cast<std::uintptr_t>(blocks[perRegion]) & ~(region - 1));
    store.give(next, size);
    store.give(blocks[perRegion], size);
    store.keepNoMoreThan(0);
    EXPECT_EQ(store.regionCount(), 0u);
    EXPECT_EQ(store.keptBytes, 0u);
}

// Inline (no helper) or on a helper of the runner, the same regions.
TEST(blockMemory, regionsArePreparedAheadUpToTheAmountAskedAndFreedWithTheRest) {
    for (int helpers : {0, 1}) {
        SCOPED_TRACE(std::to_string(helpers) + " helpers");
        taskThreads tasks(helpers);
        blockStore store(tasks);
        store.keepAtMost = store.regionsFrom;
        store.prepareUpTo(3 * region + region / 2);
        store.waitForPrepared();
        EXPECT_EQ(store.regionCount(), 3u);
        EXPECT_EQ(store.keptBytes, 3 * region);
        // Blocks are taken from the prepared regions, not from new ones.
        void* block = store.take(blockStore::largestRegionBlock);
        std::memset(block, 1, blockStore::largestRegionBlock);
        EXPECT_EQ(store.regionCount(), 3u);
        // Asked for less, the helper prepares nothing more, and unused regions go.
        store.keepNoMoreThan(0);
        store.prepareUpTo(0);
        store.waitForPrepared();
        EXPECT_EQ(store.regionCount(), 1u);
        store.give(block, blockStore::largestRegionBlock);
        // A small figure's store prepares nothing.
        store.keepAtMost = store.regionsFrom - 1;
        store.keepNoMoreThan(0);
        store.prepareUpTo(4 * region);
        store.waitForPrepared();
        EXPECT_EQ(store.regionCount(), 0u);
    }
}

// A history whose every step is stored in regions, under a bound of a few
// regions: changes of every value alternate with one ball placed, so that
// steps of different sizes share regions and free them unevenly. After
// every frame the history holds no more than its bound, and undo and redo
// still give back each state exactly.
TEST(blockMemory, aHistoryInRegionsKeepsItsBoundAndItsStates) {
    headlessPlatform io;
    editorState ed{io};
    figures::gridSpec g;
    g.rows = 40;
    g.columns = 50;
    figures::addGrid(ed, g);
    figures::finish(ed);
    editHistory& h = ed.history;
    h.blocks = std::make_shared<blockStore>();
    h.blocks->regionsFrom = 0;
    h.byteLimit = 4 * region;

    auto now = [&] {
        figureSnapshot s;
        editHistory fresh;
        std::swap(fresh, h);
        ed.captureFigure(s);
        std::swap(fresh, h);
        return s;
    };
    std::vector<figureSnapshot> states{now()};
    for (int i = 0; i < 36; ++i) {
        if (i % 3 == 2) {
            ed.noteChange();
            figures::addBall(ed, 40.0 * i, -500);
        } else {
            ed.noteHeldChange(heldResizeRow);
            for (ball* b : ed.fig.allBalls) b->radius *= 1.5;
            for (tumbla::link* l : ed.fig.allLinks) l->width *= 1.5;
            for (tension* t : ed.fig.allTensions) t->strength *= 1.5;
        }
        ed.endFrameHistory();
        ed.endFrameHistory();  // a frame without the hold
        states.push_back(now());
        ASSERT_LE(h.bytes(), h.byteLimit) << "after change " << i;
    }
    ASSERT_GT(h.blocks->regionCount(), 0u);
    std::size_t undone = 0;
    while (ed.undo()) {
        ++undone;
        ASSERT_LE(h.bytes(), h.byteLimit);
        ASSERT_TRUE(now() == states[states.size() - 1 - undone]) << "undo " << undone;
    }
    EXPECT_GE(undone, 2u);
    EXPECT_LT(undone, 36u) << "the bound drops the oldest steps";
    while (ed.redo()) ASSERT_LE(h.bytes(), h.byteLimit);
    EXPECT_TRUE(now() == states.back());
}

}  // namespace
}  // namespace tumbla
