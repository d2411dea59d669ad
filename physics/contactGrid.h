// SPDX-License-Identifier: MIT
// The broad phase of the contacts between paired bodies: a uniform grid of
// the boxes of the links (or balls) a ball may touch, which hands each ball
// the few it could touch, in list order, so that the written tests run on
// exactly the pairs where they do anything, in the written order.
//
// A box is wide enough that a test outside it cannot act, whatever the
// rounding of the written formulas (physics/pairContacts.cpp says why).
// Balls or links whose numbers leave that reasoning (not finite, far out,
// huge, or links too short for their coordinates) are tested every time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "physics/entities.h"

namespace tumbla {

// How the contacts of paired bodies find the pairs to test. Both give the
// same bits; the plain loops stay as the reference the grid is checked
// against.
enum class pairContactSearch { grid, plainLoops };

class contactGrid {
public:
    // One pass: the items (links, or balls as links from themselves to
    // themselves with their radius for width) in the order they are tested,
    // then build() with the balls that will ask.
    void clear();
    void addItem(ball* a, ball* b, double width, bool segment);
    void build(const std::vector<ball*>& askers);

    // The items, from index `from` on, that ball p could touch where the
    // balls are now, in increasing order. The reference stays valid until
    // the next call.
    const std::vector<int>& candidates(const ball* p, int from);

    // Ball b has moved: the items it ends are boxed anew.
    void moved(const ball* b);

private:
    struct item {
        ball* a;
        ball* b;
        double width;
        bool segment;
    };
    struct box {
        double minX, maxX, minY, maxY;
    };
    struct cellRange {
        int column0, column1, row0, row1;
        long long cells() const { return static_cast<long long>(column1 - column0 + 1) * (row1 - row0 + 1); }
        bool operator==(const cellRange&) const = default;
    };

    bool safePoint(const ball* b) const;
    bool boxOf(const item& it, box& out) const;
    cellRange rangeOf(const box& b) const;
    void place(int j);
    void unplace(int j);
    void makeAlways(int j);
    int endIndex(ball* b);

    std::vector<item> items;
    std::vector<box> boxes;
    std::vector<cellRange> placed;  // the cells an item is in, if any
    std::vector<char> always;  // tested by every ball; never leaves the list once in it
    std::vector<int> alwaysList;
    std::vector<std::uint32_t> seen;
    std::uint32_t stamp = 0;

    // The balls that end items, and for each the items it ends (compressed rows).
    std::vector<ball*> ends;
    std::vector<int> endOfItem;  // two per item
    std::vector<int> endStart;
    std::vector<int> endItems;

    // The items whose boxes reach into each cell, in no order. Kept exact as
    // items move, so that a cell holds no copies and no items that left it.
    std::vector<std::vector<int>> cells;
    double originX = 0.0, originY = 0.0, cellSize = 1.0;
    int columns = 1, rows = 1;
    // A power of two bounding the coordinates the boxes were reasoned for.
    double bound = 1.0;

    std::vector<int> found;
};

}  // namespace tumbla
