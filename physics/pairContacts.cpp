// SPDX-License-Identifier: MIT
// Contacts between paired bodies: every ball of one against every link (or
// ball) of the other, as written, but with a grid that skips the tests that
// cannot act. Each test reads the positions that earlier tests left, so the
// tests that act must run in the written order and with the grid up to date:
// after one acts, the boxes of what it moved are put in the grid anew and
// the ball looks again for what follows, from where it now is.
//
// Why a box is wide enough. A ball p acts on a link AB only when it lies
// strictly between the perpendiculars through A and B of the direction d1 =
// B - A and closer than R = radius + width to the line through A of the
// direction d2 = (B - p) - (A - p); both directions are rounded and have
// near-zero components replaced by 1e-5. With every coordinate below a power
// of two S and u the unit roundoff, d1 and d2 differ per component by at
// most 16uS, or by 2e-5 more where the component is about 1e-5 (one
// replaced, the other not); a component that is exactly zero is zero in
// both. If that difference E is small beside d1 (the angle between them at
// most 1/100), p lies within R (1 + 1e-4) + 8E of the segment, to which the
// rounding of the band and distance formulas adds a few uS. Two balls act
// only when the rounded distance of their centres is below the sum of their
// radii, which is within a few uS of the true one. The boxes take 256uS + 1
// more, for the rounding of the boxes themselves.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "physics/contactGrid.h"
#include "physics/doubleBits.h"
#include "physics/figure.h"
#include "physics/geometry.h"

namespace tumbla {

namespace {

constexpr double unitRoundoff = 0x1p-53;
// Coordinates beyond this make the rounding of the formulas too coarse for
// boxes of any use: such balls are tested against everything.
constexpr double farthest = 0x1p44;
constexpr double widthSlack = 1e-4;
constexpr double maxTilt = 0.01;
// A box over more cells than this (a very long link, a huge radius) is
// cheaper to test against every ball than to enter in every cell.
constexpr long long maxCellsPerBox = 64;
// Below this many tests a pass keeps the plain loops, cheaper than a grid.
constexpr std::size_t gridFromTests = 4096;

// How far the two rounded directions of a link may differ along one axis,
// the link's own difference of coordinates being c.
double directionError(double c, double rounding) {
    if (c == 0.0) return 0.0;
    const double e = 16.0 * rounding;
    const double a = std::fabs(c);
    return a >= nearZero - e && a <= nearZero + e ? e + 2.0 * nearZero : e;
}

}  // namespace

void contactGrid::clear() { items.clear(); }

void contactGrid::addItem(ball* a, ball* b, double width, bool segment) { items.push_back({a, b, width, segment}); }

int contactGrid::endIndex(ball* b) {
    const int s = b->scratch;
    if (s >= 0 && s < static_cast<int>(ends.size()) && ends[s] == b) return s;
    b->scratch = static_cast<int>(ends.size());
    ends.push_back(b);
    return b->scratch;
}

bool contactGrid::safePoint(const ball* b) const { return std::fabs(b->x) <= bound && std::fabs(b->y) <= bound; }

bool contactGrid::boxOf(const item& it, box& out) const {
    if (!safePoint(it.a) || !safePoint(it.b) || !std::isfinite(it.width)) return false;
    const double w = std::max(it.width, 0.0);
    if (w > bound) return false;
    const double rounding = unitRoundoff * bound;
    double tilt = 0.0;
    if (it.segment) {
        const double cx = it.b->x - it.a->x;
        const double cy = it.b->y - it.a->y;
        tilt = directionError(cx, rounding) + directionError(cy, rounding);
        const double along = std::max(std::fabs(nearZeroGuard(cx)), std::fabs(nearZeroGuard(cy)));
        if (tilt > maxTilt * along) return false;
    }
    const double grow = w * (1.0 + widthSlack) + 8.0 * tilt + 256.0 * rounding + 1.0;
    out.minX = std::min(it.a->x, it.b->x) - grow;
    out.maxX = std::max(it.a->x, it.b->x) + grow;
    out.minY = std::min(it.a->y, it.b->y) - grow;
    out.maxY = std::max(it.a->y, it.b->y) + grow;
    return true;
}

contactGrid::cellRange contactGrid::rangeOf(const box& b) const {
    // Monotonic in the coordinate, so boxes that overlap share a cell even
    // where one lies beyond the grid and is clamped to its edge.
    auto index = [](double v, double origin, double size, int count) {
        const double t = std::floor((v - origin) / size);
        return static_cast<int>(std::clamp(t, 0.0, static_cast<double>(count - 1)));
    };
    return {index(b.minX, originX, cellSize, columns), index(b.maxX, originX, cellSize, columns),
            index(b.minY, originY, cellSize, rows), index(b.maxY, originY, cellSize, rows)};
}

void contactGrid::makeAlways(int j) {
    unplace(j);
    always[j] = 1;
    alwaysList.push_back(j);
}

void contactGrid::unplace(int j) {
    const cellRange r = placed[j];
    for (int row = r.row0; row <= r.row1; ++row)
        for (int column = r.column0; column <= r.column1; ++column) {
            std::vector<int>& c = cells[row * columns + column];
            const auto at = std::find(c.begin(), c.end(), j);
            *at = c.back();
            c.pop_back();
        }
    placed[j] = {0, -1, 0, -1};
}

// Enters item j, whose box is up to date, in the cells its box covers now.
void contactGrid::place(int j) {
    const cellRange r = rangeOf(boxes[j]);
    if (r == placed[j]) return;
    if (r.cells() > maxCellsPerBox) {
        makeAlways(j);
        return;
    }
    unplace(j);
    placed[j] = r;
    for (int row = r.row0; row <= r.row1; ++row)
        for (int column = r.column0; column <= r.column1; ++column) cells[row * columns + column].push_back(j);
}

void contactGrid::build(const std::vector<ball*>& askers) {
    const std::size_t n = items.size();

    double largest = 1.0;
    auto note = [&](const ball* b) {
        for (double v : {b->x, b->y}) {
            const double m = std::fabs(v);
            if (m <= farthest && m > largest) largest = m;
        }
    };
    for (const ball* p : askers) note(p);
    for (const item& it : items) {
        note(it.a);
        note(it.b);
    }
    int exponent = 0;
    std::frexp(largest, &exponent);
    bound = std::ldexp(1.0, exponent);

    // Which items each ball ends, in item order.
    ends.clear();
    endOfItem.resize(2 * n);
    for (std::size_t j = 0; j < n; ++j) {
        endOfItem[2 * j] = endIndex(items[j].a);
        endOfItem[2 * j + 1] = items[j].b == items[j].a ? -1 : endIndex(items[j].b);
    }
    const std::size_t m = ends.size();
    endStart.assign(m + 1, 0);
    for (int e : endOfItem)
        if (e >= 0) ++endStart[e];
    for (std::size_t i = 1; i <= m; ++i) endStart[i] += endStart[i - 1];
    endItems.resize(endStart[m]);
    for (std::size_t j = n; j-- > 0;)
        for (int e : {endOfItem[2 * j + 1], endOfItem[2 * j]})
            if (e >= 0) endItems[--endStart[e]] = static_cast<int>(j);

    boxes.resize(n);
    placed.assign(n, {0, -1, 0, -1});
    always.assign(n, 0);
    alwaysList.clear();
    seen.assign(n, 0);
    stamp = 0;
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    double extents = 0.0;
    std::size_t boxed = 0;
    for (std::size_t j = 0; j < n; ++j) {
        box& b = boxes[j];
        if (!boxOf(items[j], b)) {
            makeAlways(static_cast<int>(j));
            continue;
        }
        minX = std::min(minX, b.minX);
        maxX = std::max(maxX, b.maxX);
        minY = std::min(minY, b.minY);
        maxY = std::max(maxY, b.maxY);
        extents += std::max(b.maxX - b.minX, b.maxY - b.minY);
        ++boxed;
    }

    // Cells of the boxes' mean size, fewer if the boxes lie far apart.
    columns = rows = 1;
    originX = boxed ? minX : 0.0;
    originY = boxed ? minY : 0.0;
    cellSize = boxed ? extents / static_cast<double>(boxed) : 1.0;
    const double budget = 4.0 * static_cast<double>(n) + 64.0;
    while (boxed) {
        const double c = std::floor((maxX - minX) / cellSize) + 1.0;
        const double r = std::floor((maxY - minY) / cellSize) + 1.0;
        if (c * r <= budget) {
            columns = static_cast<int>(c);
            rows = static_cast<int>(r);
            break;
        }
        cellSize *= std::max(1.25, std::sqrt(c * r / budget));
    }
    const std::size_t used = static_cast<std::size_t>(columns) * rows;
    if (cells.size() < used) cells.resize(used);
    for (std::size_t c = 0; c < used; ++c) cells[c].clear();
    for (std::size_t j = 0; j < n; ++j)
        if (!always[j]) place(static_cast<int>(j));
}

const std::vector<int>& contactGrid::candidates(const ball* p, int from) {
    found.clear();
    if (++stamp == 0) {
        std::fill(seen.begin(), seen.end(), 0u);
        stamp = 1;
    }
    const int n = static_cast<int>(items.size());
    auto everything = [&]() -> const std::vector<int>& {
        for (int j = from; j < n; ++j) found.push_back(j);
        return found;
    };
    if (!safePoint(p) || !std::isfinite(p->radius)) return everything();
    const double reach = std::max(p->radius, 0.0) * (1.0 + widthSlack);
    if (reach > bound) return everything();
    const box q{p->x - reach, p->x + reach, p->y - reach, p->y + reach};
    const cellRange r = rangeOf(q);
    if (r.cells() > maxCellsPerBox) return everything();

    for (int j : alwaysList)
        if (j >= from) {
            seen[j] = stamp;
            found.push_back(j);
        }
    for (int row = r.row0; row <= r.row1; ++row)
        for (int column = r.column0; column <= r.column1; ++column)
            for (int j : cells[row * columns + column]) {
                if (j < from || seen[j] == stamp) continue;
                seen[j] = stamp;
                const box& b = boxes[j];
                if (b.minX <= q.maxX && q.minX <= b.maxX && b.minY <= q.maxY && q.minY <= b.maxY) found.push_back(j);
            }
    std::sort(found.begin(), found.end());
    return found;
}

void contactGrid::moved(const ball* b) {
    const int s = b->scratch;
    if (s < 0 || s >= static_cast<int>(ends.size()) || ends[s] != b) return;
    for (int k = endStart[s]; k < endStart[s + 1]; ++k) {
        const int j = endItems[k];
        if (always[j]) continue;
        if (boxOf(items[j], boxes[j]))
            place(j);
        else
            makeAlways(j);
    }
}

namespace {

struct position {
    std::uint64_t x, y;
    bool operator==(const position&) const = default;
};

position positionOf(const ball* b) { return {bitsOf(b->x), bitsOf(b->y)}; }

// The balls a link or ball moves when it is hit, and its width for the grid
// (a ball is a link from itself to itself as wide as its radius).
struct itemOf {
    ball *a, *b;
    double width;
    bool segment;
    explicit itemOf(link* l) : a(l->ballA), b(l->ballB), width(l->width), segment(true) {}
    explicit itemOf(ball* q) : a(q), b(q), width(q->radius), segment(false) {}
};

// Every ball against every other (link, or ball), in order. On the grid
// each ball meets only those it could touch. Whether a test acts depends
// on positions alone: a test after which the balls are where they were
// leaves the grid and the ball's candidates right.
template <typename Other, typename Test>
void pairPass(contactGrid& grid, pairContactSearch search, const std::vector<ball*>& balls,
              const std::vector<Other*>& others, Test test) {
    if (search == pairContactSearch::plainLoops || balls.size() * others.size() < gridFromTests) {
        for (ball* p : balls)
            for (Other* o : others) test(p, o);
        return;
    }
    grid.clear();
    for (Other* o : others) {
        const itemOf it(o);
        grid.addItem(it.a, it.b, it.width, it.segment);
    }
    grid.build(balls);
    for (ball* p : balls) {
        int from = 0;
        for (bool again = true; again;) {
            again = false;
            for (int j : grid.candidates(p, from)) {
                const itemOf it(others[j]);
                const position before[3] = {positionOf(p), positionOf(it.a), positionOf(it.b)};
                test(p, others[j]);
                if (before[0] == positionOf(p) && before[1] == positionOf(it.a) && before[2] == positionOf(it.b))
                    continue;
                grid.moved(p);
                if (it.a != p) grid.moved(it.a);
                if (it.b != it.a && it.b != p) grid.moved(it.b);
                from = j + 1;
                again = true;
                break;
            }
        }
    }
}

}  // namespace

void figure::ballLinkContacts(const std::vector<ball*>& balls, const std::vector<link*>& links, const ball* mainBall) {
    pairPass(pairGrid, pairContacts, balls, links, [&](ball* p, link* l) { collideBallLink(p, l, mainBall); });
}

void figure::ballBallContacts(const std::vector<ball*>& balls, const std::vector<ball*>& others, const ball* mainBall) {
    pairPass(pairGrid, pairContacts, balls, others, [&](ball* p, ball* q) { collideBalls(p, q, mainBall); });
}

}  // namespace tumbla
