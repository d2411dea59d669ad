// SPDX-License-Identifier: MIT
// Bodies, pairs, clusters, generated tensions and removal: the cases worth
// naming, and random figures against a literal transcription of the flood
// fills and the tension generation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "physics/figure.h"
#include "physics/geometry.h"
#include "tests/support/figures.h"

using namespace tumbla;

namespace {

struct fixture {
    figure fig;
    ball* mainBall = nullptr;
    ball* at(double x, double y) { return figures::addBall(fig, x, y); }
};

// ---- Literal transcription of the written structure algorithms ----

struct refStructure {
    // 1-based body number of each ball, by position in allBalls; 0 marks a ball not yet reached by
    // a fill.
    std::vector<int> bodyNumber;              // per ball of allBalls
    // Indexed by body number minus one; holds positions in allLinks.
    std::vector<std::vector<int>> bodyLinks;  // link indices per body
    // One entry per unordered pair of bodies joined by virtual links; the first virtual link seen
    // decides which body is first.
    std::vector<std::pair<int, int>> pairs;   // body numbers A, B
    // 1-based cluster number of each body, indexed by body number minus one.
    std::vector<int> clusterNumber;           // per body
};

// Bodies are numbered in the order in which their first ball appears in allBalls, then clusters
// are numbered the same way over the pairs, with bodies standing in for balls.
refStructure literalRegroup(const figure& ed) {
    const auto& balls = ed.allBalls;
    // Position of a ball in allBalls by linear search.
    auto idx = [&](const ball* b) { return int(std::find(balls.begin(), balls.end(), b) - balls.begin()); };
    refStructure r;
    r.bodyNumber.assign(balls.size(), 0);
    int n = 0;
    for (std::size_t i = 0; i < balls.size(); ++i) {
        // The ball was already reached by the fill of an earlier body.
        if (r.bodyNumber[i] != 0) continue;
        r.bodyNumber[i] = ++n;
        // Each pass over all links carries a number at least one link further along any path, and
        // a path has fewer than balls.size() links, so this many passes reach the whole connected
        // set. For a chain a-b-c with links listed c-b, b-a and the fill starting at a, the first
        // pass sets b and the second sets c.
        for (std::size_t rep = 0; rep < balls.size(); ++rep)
            for (const tumbla::link* l : ed.allLinks) {
                const int a = idx(l->ballA), b = idx(l->ballB);
                // Both directions are copied, so a link's orientation does not matter; a self-link
                // copies a number onto itself.
                if (r.bodyNumber[a] != 0) r.bodyNumber[b] = r.bodyNumber[a];
                if (r.bodyNumber[b] != 0) r.bodyNumber[a] = r.bodyNumber[b];
            }
    }
    // A link goes to the body of its ballA; after the fill both ends share one body, so one end
    // decides. Links keep allLinks order within each body.
    r.bodyLinks.assign(n, {});
    for (int body = 1; body <= n; ++body)
        for (std::size_t k = 0; k < ed.allLinks.size(); ++k)
            if (r.bodyNumber[idx(ed.allLinks[k]->ballA)] == body) r.bodyLinks[body - 1].push_back(int(k));
    // The test matches pairs against regardless of orientation, so (b, a) after (a, b) adds
    // nothing; a virtual link inside one body yields the pair (a, a).
    for (const tumbla::link* v : ed.virtualLinks) {
        const int a = r.bodyNumber[idx(v->ballA)], b = r.bodyNumber[idx(v->ballB)];
        bool seen = false;
        for (auto& p : r.pairs) seen = seen || (p.first == a && p.second == b) || (p.first == b && p.second == a);
        if (!seen) r.pairs.push_back({a, b});
    }
    r.clusterNumber.assign(n, 0);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (r.clusterNumber[i] != 0) continue;
        r.clusterNumber[i] = ++k;
        // Same bounded flood fill as for bodies, with n passes over the pairs.
        for (int rep = 0; rep < n; ++rep)
            for (auto& p : r.pairs) {
                if (r.clusterNumber[p.first - 1] != 0) r.clusterNumber[p.second - 1] = r.clusterNumber[p.first - 1];
                if (r.clusterNumber[p.second - 1] != 0) r.clusterNumber[p.first - 1] = r.clusterNumber[p.second - 1];
            }
    }
    return r;
}

using tensionRow = std::tuple<const ball*, const ball*, const ball*, double, double>;

// The tensions rebuildTensions(g) appends, generated the written way.
std::vector<tensionRow> literalTensions(const figure& ed, int g) {
    std::vector<tensionRow> out;
    // Number of tensions each neighbour already belongs to at the current centre, indexed by
    // position in allBalls and reset for every centre.
    std::vector<int> count(ed.allBalls.size());
    auto idx = [&](const ball* b) { return int(std::find(ed.allBalls.begin(), ed.allBalls.end(), b) - ed.allBalls.begin()); };
    // Every ball of body g serves as a centre in allBalls order, so the output lists tensions
    // grouped by centre.
    for (const ball* j : ed.allBalls) {
        if (j->bodyNumber != g) continue;
        std::fill(count.begin(), count.end(), 0);
        // A neighbour appears once per link to it, so a doubled link lists it twice and a
        // self-link lists the centre itself twice.
        std::vector<const ball*> nb;
        for (const tumbla::link* l : ed.allLinks) {
            if (l->ballA == j) nb.push_back(l->ballB);
            if (l->ballB == j) nb.push_back(l->ballA);
        }
        for (const ball* p : nb)
            for (const ball* q : nb) {
                // The strict number test takes each unordered pair once with the lower number as
                // ballA; neighbours with equal numbers never form a tension.
                if (p == q || p == j || q == j || !(p->number < q->number)) continue;
                // A pair is skipped only when both of its neighbours are already in three
                // tensions. With four neighbours each one is in exactly three of the six pairs, so
                // all six are kept; with five the tests expect nine of ten.
                if (!(count[idx(p)] < 3 || count[idx(q)] < 3)) continue;
                ++count[idx(p)], ++count[idx(q)];
                // The arm angles in degrees, taken with x negated. For p at (-10, 0), j at (0, 0)
                // and q at (10, 0), a1 = atan2(0, -10) = 180 and a2 = 180, so the rest angle
                // before wrapping is 180.
                const double a1 = std::atan2(j->y - p->y, -(j->x - p->x)) * 57.29577951308232;
                const double a2 = std::atan2(q->y - j->y, -(q->x - j->x)) * 57.29577951308232;
                // Tuple order is ballA, centre, ballB, strength and rest angle; the strength is
                // the centre's angleStrength.
                out.emplace_back(p, j, q, j->angleStrength, wrapAngle360(a1 - a2 + 180.0));
            }
    }
    return out;
}

// A random figure: balls with shuffled numbers (some equal), random links
// (some to the same ball twice, a few self-links), random virtual links.
void randomFigure(figure& ed, std::mt19937& rng, int balls, int links, int virtuals) {
    std::uniform_real_distribution<double> pos(-200, 200);
    for (int i = 0; i < balls; ++i) figures::addBall(ed, pos(rng), pos(rng));
    // Numbers are drawn with repetition from 0 to balls - 1, so equal numbers occur; callers pass
    // at least one ball.
    std::uniform_int_distribution<int> pick(0, balls - 1);
    for (ball* b : ed.allBalls) b->number = pick(rng);
    // Both ends are drawn independently, which yields repeated links and self-links.
    for (int i = 0; i < links; ++i) figures::addLink(ed, ed.allBalls[pick(rng)], ed.allBalls[pick(rng)]);
    for (int i = 0; i < virtuals; ++i)
        figures::addVirtualLink(ed, ed.allBalls[pick(rng)], ed.allBalls[pick(rng)]);
}

TEST(physicsStructure, regroupMatchesTheFloodFillOnRandomFigures) {
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        fixture f;
        // From round to round the figure runs through 1 to 23 balls, 0 to 30 links and 0 to 6
        // virtual links.
        randomFigure(f.fig, rng, 1 + round % 23, round % 31, round % 7);
        const refStructure r = literalRegroup(f.fig);
        f.fig.regroup();
        const auto& ed = f.fig;
        // This check comes first so that indexing bodies by a reference number below stays in
        // range.
        ASSERT_EQ(ed.bodies.size(), r.bodyLinks.size());
        for (std::size_t i = 0; i < ed.allBalls.size(); ++i) {
            EXPECT_EQ(ed.allBalls[i]->bodyNumber, r.bodyNumber[i]);
            // A body number minus one is its index in bodies.
            EXPECT_EQ(ed.allBalls[i]->body, ed.bodies[r.bodyNumber[i] - 1]);
        }
        for (std::size_t b = 0; b < ed.bodies.size(); ++b) {
            EXPECT_EQ(ed.bodies[b]->number, int(b) + 1);
            std::vector<ball*> members;
            for (std::size_t i = 0; i < ed.allBalls.size(); ++i)
                if (r.bodyNumber[i] == int(b) + 1) members.push_back(ed.allBalls[i]);
            // Members are expected in allBalls order, not in the order the fill reached them.
            EXPECT_EQ(ed.bodies[b]->balls, members);
            std::vector<tumbla::link*> links;
            for (int k : r.bodyLinks[b]) links.push_back(ed.allLinks[k]);
            EXPECT_EQ(ed.bodies[b]->links, links);
            EXPECT_EQ(ed.bodies[b]->clusterNumber, r.clusterNumber[b]);
        }
        // Pairs are compared in order and orientation, so bodyA must come from the first virtual
        // link joining the two bodies.
        ASSERT_EQ(ed.bodyPairs.size(), r.pairs.size());
        for (std::size_t p = 0; p < r.pairs.size(); ++p) {
            EXPECT_EQ(ed.bodyPairs[p]->bodyA->number, r.pairs[p].first);
            EXPECT_EQ(ed.bodyPairs[p]->bodyB->number, r.pairs[p].second);
        }
        for (std::size_t c = 0; c < ed.clusters.size(); ++c) {
            EXPECT_EQ(ed.clusters[c]->number, int(c) + 1);
            for (const body* b : ed.clusters[c]->bodies) EXPECT_EQ(b->clusterNumber, int(c) + 1);
        }
    }
}

TEST(physicsStructure, rebuildTensionsMatchesTheWrittenGeneration) {
    std::mt19937 rng(11);
    for (int round = 0; round < 30; ++round) {
        fixture f;
        // There are no virtual links here, because tensions come only from ordinary links.
        randomFigure(f.fig, rng, 2 + round % 17, 3 * (round % 13), 0);
        auto& ed = f.fig;
        ed.regroup();
        // Building tensions for every body first fills allTensions with other bodies' tensions,
        // which the rebuild of one body has to leave alone.
        for (const body* b : ed.bodies) ed.rebuildTensions(b->number);
        const int g = ed.allBalls[rng() % ed.allBalls.size()]->bodyNumber;
        std::vector<tension*> others;
        // Tensions of other bodies keep their relative order; the rebuild is expected to keep them
        // in front and append g's new tensions after them.
        for (tension* t : ed.allTensions)
            if (t->ballA->bodyNumber != g) others.push_back(t);
        const std::vector<tensionRow> expected = literalTensions(ed, g);
        ed.rebuildTensions(g);
        ASSERT_EQ(ed.allTensions.size(), others.size() + expected.size());
        EXPECT_TRUE(std::equal(others.begin(), others.end(), ed.allTensions.begin()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const tension* t = ed.allTensions[others.size() + i];
            // Exact equality, so the generation must use the same arithmetic and order as the
            // transcription.
            EXPECT_EQ(tensionRow(t->ballA, t->centre, t->ballB, t->strength, t->restAngle), expected[i]);
        }
    }
}

TEST(physicsStructure, namedCases) {
    {  // a ball without links is a body of its own
        fixture f;
        f.at(0, 0);
        f.at(50, 0);
        f.fig.regroup();
        EXPECT_EQ(f.fig.bodies.size(), 2u);
        // With no virtual links there are no pairs, so each body is a cluster of its own.
        EXPECT_EQ(f.fig.clusters.size(), 2u);
    }
    {  // two figures joined only by a virtual link: two bodies, one pair, one cluster
        fixture f;
        ball *a = f.at(0, 0), *b = f.at(10, 0), *c = f.at(100, 0), *d = f.at(110, 0);
        figures::addLink(f.fig, a, b);
        figures::addLink(f.fig, c, d);
        tumbla::link* v = figures::addVirtualLink(f.fig, b, c);
        f.fig.regroup();
        EXPECT_EQ(f.fig.bodies.size(), 2u);
        EXPECT_EQ(f.fig.bodyPairs.size(), 1u);
        EXPECT_EQ(f.fig.clusters.size(), 1u);
        // Removing the only virtual link drops the pair and splits the cluster in two.
        f.fig.deleteLink(v);
        EXPECT_EQ(f.fig.bodyPairs.size(), 0u);
        EXPECT_EQ(f.fig.clusters.size(), 2u);
    }
    {  // three virtual links between two bodies, ends in various orders: one pair,
       // bodyA from the first of them
        fixture f;
        ball *a = f.at(0, 0), *b = f.at(100, 0);
        // This first virtual link runs from b to a, so b's body becomes bodyA even though the next
        // one is reversed.
        figures::addVirtualLink(f.fig, b, a);
        figures::addVirtualLink(f.fig, a, b);
        figures::addVirtualLink(f.fig, b, a);
        f.fig.regroup();
        ASSERT_EQ(f.fig.bodyPairs.size(), 1u);
        EXPECT_EQ(f.fig.bodyPairs[0]->bodyA, b->body);
        EXPECT_EQ(f.fig.bodyPairs[0]->bodyB, a->body);
    }
    {  // a virtual link inside one body pairs the body with itself
        fixture f;
        ball *a = f.at(0, 0), *b = f.at(10, 0);
        figures::addLink(f.fig, a, b);
        figures::addVirtualLink(f.fig, a, b);
        f.fig.regroup();
        ASSERT_EQ(f.fig.bodyPairs.size(), 1u);
        EXPECT_EQ(f.fig.bodyPairs[0]->bodyA, f.fig.bodyPairs[0]->bodyB);
    }
}

TEST(physicsStructure, tensionCounts) {
    struct row {
        const char* name;
        int neighbours;
        bool equalNumbers;
        std::size_t tensions;
    };
    for (row r : {row{"two neighbours", 2, false, 1}, row{"four neighbours", 4, false, 6},
                  row{"five neighbours", 5, false, 9}, row{"equal numbers", 2, true, 0}}) {
        fixture f;
        ball* j = f.at(0, 0);
        for (int i = 0; i < r.neighbours; ++i) {
            // Neighbours lie on a circle of radius 40 at angles 1.1 radians apart.
            const double a = i * 1.1;
            figures::addLink(f.fig, j, f.at(40 * std::cos(a), 40 * std::sin(a)));
        }
        if (r.equalNumbers)
            for (ball* b : f.fig.allBalls) b->number = 1;
        f.fig.regroup();
        // All balls here are linked to j, so they form body 1.
        f.fig.rebuildTensions(1);
        EXPECT_EQ(f.fig.allTensions.size(), r.tensions) << r.name;
        if (r.tensions == 1) {
            // With two neighbours the one tension runs from the first added neighbour to the
            // second, at the centre's strength.
            EXPECT_EQ(f.fig.allTensions[0]->ballA, f.fig.allBalls[1]);
            EXPECT_EQ(f.fig.allTensions[0]->ballB, f.fig.allBalls[2]);
            EXPECT_EQ(f.fig.allTensions[0]->strength, j->angleStrength);
        }
    }
}

TEST(physicsStructure, deletingTheMiddleOfAChain) {
    fixture f;
    ball *a = f.at(0, 0), *b = f.at(30, 0), *c = f.at(60, 10);
    figures::addLink(f.fig, a, b);
    figures::addLink(f.fig, b, c);
    figures::finish(f.fig);
    // The one tension at b, between arms b-a and b-c.
    ASSERT_EQ(f.fig.allTensions.size(), 1u);
    // Removing b takes both of its links and the tension centred on it, leaving a and c as two
    // bodies.
    f.fig.deleteBall(b, afterRemoval::regroup);
    EXPECT_EQ(f.fig.allBalls, (std::vector<ball*>{a, c}));
    EXPECT_TRUE(f.fig.allLinks.empty());
    EXPECT_TRUE(f.fig.allTensions.empty());
    EXPECT_EQ(f.fig.bodies.size(), 2u);
}

TEST(physicsStructure, deleteLinkRemovesTheTensionsItIsAnArmOf) {
    fixture f;
    // Links a-b, c-b, b-d and c-d; removing a-b isolates a while b, c and d stay one body with
    // tensions among them.
    ball *a = f.at(0, 0), *b = f.at(30, 0), *c = f.at(60, 10), *d = f.at(30, 40);
    tumbla::link* ab = figures::addLink(f.fig, a, b);
    figures::addLink(f.fig, c, b);
    figures::addLink(f.fig, b, d);
    figures::addLink(f.fig, c, d);
    figures::finish(f.fig);
    f.fig.deleteLink(ab);
    for (const tension* t : f.fig.allTensions) {
        const bool usesAB = (t->ballA == a && t->centre == b) || (t->centre == a && t->ballB == b) ||
                            (t->ballA == b && t->centre == a) || (t->centre == b && t->ballB == a);
        EXPECT_FALSE(usesAB);
    }
    EXPECT_FALSE(f.fig.allTensions.empty());
    EXPECT_EQ(f.fig.bodies.size(), 2u);
}

// The removal of many balls at once leaves the lists that removing them one
// by one would leave.
TEST(physicsStructure, bulkRemovalEqualsOneByOne) {
    // The three bulk removals, each checked against deleting its balls one at a time.
    enum class how { visible, clear, stray };
    for (how h : {how::visible, how::clear, how::stray}) {
        fixture bulk, single;
        for (fixture* f : {&bulk, &single}) {
            // A fresh generator with the same seed makes both fixtures build the same figure.
            std::mt19937 same(5);
            randomFigure(f->fig, same, 40, 60, 6);
            figures::finish(f->fig);
            // Every third ball goes below y = 3000 so that removeStrayBalls takes it. Index 3 is
            // among them and becomes the main ball, which tests its exemption.
            for (std::size_t i = 0; i < f->fig.allBalls.size(); i += 3) f->fig.allBalls[i]->y = 3000.5 + i;
            f->mainBall = f->fig.allBalls[3];
            // The first 25 balls form the active set that deleteVisible works from.
            f->fig.activeBalls.assign(f->fig.allBalls.begin(), f->fig.allBalls.begin() + 25);
        }
        auto snapshot = [](const figure& ed) {
            std::vector<int> out;
            for (const ball* b : ed.allBalls) out.push_back(b->number);
            out.push_back(-1);
            // Numbers stay below 40, so packing them by thousands keeps the entries distinct; -1
            // separates the lists and the body count ends the snapshot.
            for (const tumbla::link* l : ed.allLinks) out.push_back(l->ballA->number * 1000 + l->ballB->number);
            out.push_back(-1);
            for (const tumbla::link* l : ed.virtualLinks) out.push_back(l->ballA->number * 1000 + l->ballB->number);
            out.push_back(-1);
            for (const tension* t : ed.allTensions)
                out.push_back((t->ballA->number * 1000 + t->centre->number) * 1000 + t->ballB->number);
            out.push_back(int(ed.bodies.size()));
            return out;
        };
        std::vector<ball*> doomed;
        auto& s = single.fig;
        // Each branch lists the balls the one-by-one side removes to match the bulk call.
        if (h == how::visible) {
            bulk.fig.deleteVisible(bulk.mainBall);
            for (ball* b : s.activeBalls)
                if (b != single.mainBall) doomed.push_back(b);
        } else if (h == how::clear) {
            bulk.fig.clearScene();
            doomed = s.allBalls;
        } else {
            bulk.fig.removeStrayBalls(bulk.mainBall);
            for (ball* b : s.allBalls)
                if (b->y > 3000.0 && b != single.mainBall) doomed.push_back(b);
        }
        // No regrouping after each deletion, then one regroup at the end, to be compared with the
        // bulk result.
        for (ball* b : doomed) s.deleteBall(b, afterRemoval::leaveGroups);
        s.regroup();
        EXPECT_EQ(snapshot(bulk.fig), snapshot(s)) << int(h);
    }
}

TEST(physicsStructure, strayBalls) {
    struct row {
        const char* name;
        double x, y;
        bool isMain;
        bool removed;
    };
    // The floor is strict: 3000.5 is removed and 3000.0 kept. The main ball is spared only below
    // the floor, not when far away, NaN or infinite.
    for (row r : {row{"half a unit below the floor", 0, 3000.5, false, true},
                  row{"on the floor", 0, 3000.0, false, false},
                  row{"main ball below the floor", 0, 3000.5, true, false},
                  row{"far to the side", 3333333.5, 0, false, true},
                  row{"main ball far above", 0, -3333334.0, true, true},
                  row{"not a number", std::nan(""), 0, true, true},
                  row{"infinite", 0, INFINITY, false, true}}) {
        fixture f;
        ball* other = f.at(0, 0);
        ball* b = f.at(r.x, r.y);
        figures::addLink(f.fig, other, b);
        figures::finish(f.fig);
        f.fig.removeStrayBalls(r.isMain ? b : other);
        const bool gone = std::find(f.fig.allBalls.begin(), f.fig.allBalls.end(), b) == f.fig.allBalls.end();
        EXPECT_EQ(gone, r.removed) << r.name;
        EXPECT_EQ(f.fig.allLinks.empty(), r.removed) << r.name;
        // Other was added first, so after a removal its body is the first and only one left.
        EXPECT_EQ(f.fig.bodies[0]->balls.size(), r.removed ? 1u : 2u) << r.name;
    }
}

TEST(physicsActiveSet, clustersInViewBecomeActive) {
    fixture f;
    auto& ed = f.fig;
    const worldRect view{0, 100, 0, 100};
    ball* touching = f.at(-15, 50);   // box right edge exactly on viewLeft
    ball* inside = f.at(50, 50);
    ball* partner = f.at(500, 50);    // out of view, paired with inside
    ball* outside = f.at(300, 300);
    // The virtual link puts partner in inside's cluster, so partner becomes active although it is
    // out of view.
    figures::addVirtualLink(ed, inside, partner);
    figures::finish(ed);
    ed.activateBodies(view);
    EXPECT_EQ(ed.activeBalls, (std::vector<ball*>{inside, partner}));
    EXPECT_EQ(ed.activeBodyPairs.size(), 1u);
    EXPECT_FALSE(touching->active);
    EXPECT_FALSE(outside->active);
    // The first cluster is touching's own; a right edge equal to the view's left edge does not
    // count as in view.
    EXPECT_EQ(ed.clusters[0]->maxX, 0.0);  // equal to viewLeft: not active

    // An empty figure leaves every active list empty.
    fixture empty;
    empty.fig.activateBodies(view);
    EXPECT_TRUE(empty.fig.activeBalls.empty() && empty.fig.activeLinks.empty() &&
                empty.fig.activeTensions.empty() && empty.fig.activeBodies.empty() &&
                empty.fig.activeBodyPairs.empty());
}

}  // namespace
