// SPDX-License-Identifier: MIT
// The relaxation solver. Layout of the work:
//  - the balls the passes touch get flat indices: the active balls first (in
//    activeBalls order), then any ball an active tension or link names that
//    is not active (such a ball gathers shifts but is never moved);
//  - each thread owns a contiguous range of flat balls and takes every
//    tension and link touching one of them, in list order; a constraint
//    across the boundary is computed by both threads, with identical
//    results, and each adds only to the shifts of its own balls, so every
//    ball's shift is summed in list order whatever the thread count;
//  - a pass measures each distinct directed arm once (its atan2 is much of
//    the cost; physics/atan2Wide.h takes four at a time with arcTangent's
//    bits, and an arm and its reverse, kept side by side, share most of
//    the work), adds the corrections into the shifts, then writes the moved
//    positions into the other of two position buffers: all constraints of a
//    pass read the positions from its start;
//  - a ball with so many links that their summed corrections overshoot it
//    (linkLoadLimit in constraints.h) moves by their mean instead; the few
//    balls with enough links are found with the indices and weighed every
//    frame, so other figures pay nothing;
//  - likewise a ball whose tensions' summed pushes overshoot it
//    (tensionLoadLimit; in Play mode only in a body with a ball past 2)
//    moves by that sum scaled down to the limit; the balls in enough
//    tensions to get there are found with the indices, and their loads
//    weighed once a frame from the arms the first pass measures, the parts
//    meeting once before the easings are chosen, as a body may span them;
//  - the index structures are kept while the active lists stay the same;
//    masses, strengths and rest values are read again every frame;
//  - the work is split once, for all the threads; one thread runs the same
//    parts in turn, phase by phase, so a second split (and its memory,
//    78 MB for a 100,000-ball grid) is never needed; each frame takes
//    whichever has been faster of late (threadChoice).
#include "physics/relaxation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "physics/figure.h"
#include "physics/atan2Wide.h"
#include "physics/constraints.h"
#include "physics/spinWait.h"
#include "physics/taskRunner.h"


namespace tumbla {

namespace {

class spinBarrier {
public:
    void reset(int count) { parties = count; }
    void wait() {
        if (parties <= 1) return;
        const unsigned seen = phase.load(std::memory_order_acquire);
        if (arrived.fetch_add(1, std::memory_order_acq_rel) == parties - 1) {
            arrived.store(0, std::memory_order_relaxed);
            phase.store(seen + 1, std::memory_order_release);
        } else {
            spinUntil([&] { return phase.load(std::memory_order_acquire) != seen; });
        }
    }

private:
    int parties = 1;
    std::atomic<int> arrived{0};
    std::atomic<unsigned> phase{0};
};

// Below this many constraints one thread does the work: waking a helper
// would cost more than it saves.
constexpr std::size_t parallelThreshold = 256;

using relaxationKernels::armRecord;
using relaxationKernels::linkBlock;
using relaxationKernels::tensionBlock;
using relaxationKernels::tensionSide;

// One thread's share of the work: the balls it owns, and every tension and
// link touching one of them, in list order, in blocks of four (the last
// block padded with tensions and links that only touch the scratch pair).
struct part {
    int ballBegin = 0, ballEnd = 0;
    int scratch = 0;  // flat index of this part's scratch pair
    bool eachOnce = true;  // every owned ball is once in activeBalls
    std::vector<int> tensions;  // indices into the active tensions
    std::vector<tensionBlock> tensionBlocks;
    std::vector<tensionSide> tensionSides;
    std::vector<int> armFrom, armTo;  // per local arm: flat balls U and V
    int armPairs = 0;  // arms 2m and 2m + 1 for m below it: the two ways along one link
    std::vector<armRecord> arms;      // per local arm, every pass
    std::vector<double> armAcross;    // per local arm: room for the wide kernel
    std::vector<int> links;
    std::vector<linkBlock> linkBlocks;
    // Owned balls in enough tensions to be overloaded (tensionLoadLimit),
    // and the places in tensions of the tensions that name one of them.
    std::vector<int> tensionCrowded, weighedTensions;
    // This frame, in Play mode: the bodies of the owned balls that put
    // their body under the limit, and those of every part, sorted.
    std::vector<const body*> overloadingBodies, overloadedBodies;
    // This frame: the owned balls eased, and what their pushes are
    // multiplied by.
    std::vector<int> overloadedBalls;
    std::vector<double> easings;
};

}  // namespace

struct relaxationSolver::state {
    int threads = 1;
    bool wide = false;
    spinBarrier barrier;

    // What the index structures were built from.
    bool built = false;
    std::vector<ball*> activeBallsSeen;
    std::vector<tension*> tensionsSeen;
    std::vector<link*> linksSeen;

    std::vector<ball*> flat;      // flat index -> ball
    std::vector<int> applyCount;  // times the ball is in activeBalls (0: only named)
    std::vector<int> tA, tJ, tB;  // flat balls of each active tension
    std::vector<int> lA, lB;      // flat balls of each active link
    // Active balls with enough links to be overloaded (linkLoadLimit), and
    // their links: 2k when the ball is link k's ballA, 2k + 1 for ballB.
    std::vector<int> crowded, crowdStart, crowdLinks;
    std::vector<double> crowdLoad;  // per crowded ball, this frame
    // Per flat ball (then one scratch per part): in enough tensions to be
    // overloaded, and then its tension load this frame.
    std::vector<unsigned char> inTensionCrowd;
    std::vector<double> tensionLoad;
    // The work split for all the threads, made with the indices.
    std::vector<part> parts;
    threadChoice choice;

    // Per flat ball (then one scratch pair per part): (x, y) pairs, filled
    // every frame by the ball's owner.
    std::vector<double> pos[2];
    std::vector<double> shift;
    std::vector<double> massOf;        // massDivisor of the effective mass
    std::vector<const body*> bodyOf;   // the ball's body this frame
    std::vector<unsigned char> pinned;  // anchored is 1

    // The current call.
    int passes = 0;
    figureMode mode = figureMode::draw;
    double dt = 1.0;
    std::atomic<bool> stale{false};

    bool listsMatch(const figure& ed) const;
    void rebuild(const figure& ed);
    // Enough constraints, and threads, for the work to be split.
    bool shareable() const { return threads > 1 && tA.size() + lA.size() >= parallelThreshold; }
    void buildLayout();
    void buildPart(part& p, std::vector<int>& armHead, std::vector<int>& armNext) const;
    static void pairArms(part& p, const std::vector<int>& armHead, const std::vector<int>& armNext);
    bool refresh(part& p);
    void refreshMasses(part& p);
    void findCrowded();
    void findTensionCrowded();
    void weighCrowded(const part& p);
    void easeOverloaded(const part& p);
    void weighTensions(part& p);
    void chooseEasings(part& p);
    void easeTensionLoads(const part& p);
    void run(int index);
    void runAlone();
    void load(const part& p);
    void store(const part& p, int cur);
    void measureTensionArms(part& p, int cur);
    void tensionPass(part& p);
    void linkPass(part& p, int cur);
    void moveOwned(const part& p, int cur, bool clear);
    static void task(void* self, int index) { static_cast<state*>(self)->run(index); }
};

namespace {

// Flat index of a ball, giving it the next one on first sight. ball::scratch
// holds the index; it is trusted only when the flat list agrees.
int flatIndexOf(ball* b, std::vector<ball*>& flat, std::vector<int>& applyCount) {
    const int s = b->scratch;
    if (s >= 0 && s < static_cast<int>(flat.size()) && flat[s] == b) return s;
    b->scratch = static_cast<int>(flat.size());
    flat.push_back(b);
    applyCount.push_back(0);
    return b->scratch;
}

}  // namespace

bool relaxationSolver::state::listsMatch(const figure& ed) const {
    return built && ed.activeBalls == activeBallsSeen && ed.activeTensions == tensionsSeen &&
           ed.activeLinks == linksSeen;
}

void relaxationSolver::state::buildPart(part& p, std::vector<int>& armHead,
                                        std::vector<int>& armNext) const {
    auto target = [&](int f) { return f >= p.ballBegin && f < p.ballEnd ? f : p.scratch; };
    p.tensions.clear();
    p.tensionBlocks.clear();
    p.armFrom.clear();
    p.armTo.clear();
    armNext.clear();
    // Distinct directed arms, chained per starting ball.
    auto armOf = [&](int u, int v) {
        for (int a = armHead[u]; a >= 0; a = armNext[a])
            if (p.armTo[a] == v) return a;
        const int a = static_cast<int>(p.armFrom.size());
        p.armFrom.push_back(u);
        p.armTo.push_back(v);
        armNext.push_back(armHead[u]);
        armHead[u] = a;
        return a;
    };
    for (std::size_t k = 0; k < tA.size(); ++k) {
        const int a = target(tA[k]), j = target(tJ[k]), b = target(tB[k]);
        if (a == p.scratch && j == p.scratch && b == p.scratch) continue;
        const int lane = static_cast<int>(p.tensions.size() % 4);
        if (lane == 0) p.tensionBlocks.emplace_back();
        tensionBlock& t = p.tensionBlocks.back();
        t.arm1[lane] = armOf(tA[k], tJ[k]);
        t.arm2[lane] = armOf(tJ[k], tB[k]);
        t.a[lane] = 2 * a, t.j[lane] = 2 * j, t.b[lane] = 2 * b;
        p.tensions.push_back(static_cast<int>(k));
    }
    for (std::size_t lane = p.tensions.size() % 4; lane > 0 && lane < 4; ++lane) {
        tensionBlock& t = p.tensionBlocks.back();
        t.arm1[lane] = t.arm2[lane] = 0;
        t.a[lane] = t.j[lane] = t.b[lane] = 2 * p.scratch;
    }
    p.tensionSides.resize(p.tensionBlocks.size());
    p.tensionCrowded.clear();
    for (int f = p.ballBegin; f < p.ballEnd; ++f)
        if (inTensionCrowd[f]) p.tensionCrowded.push_back(f);
    p.weighedTensions.clear();
    if (!p.tensionCrowded.empty())
        for (std::size_t i = 0; i < p.tensions.size(); ++i) {
            const int k = p.tensions[i];
            if (inTensionCrowd[target(tA[k])] || inTensionCrowd[target(tJ[k])] ||
                inTensionCrowd[target(tB[k])])
                p.weighedTensions.push_back(static_cast<int>(i));
        }
    pairArms(p, armHead, armNext);
    for (int u : p.armFrom) armHead[u] = -1;
    p.arms.resize(p.armFrom.size());
    p.armAcross.resize(p.armFrom.size());

    p.links.clear();
    p.linkBlocks.clear();
    for (std::size_t k = 0; k < lA.size(); ++k) {
        const int ta = target(lA[k]), tb = target(lB[k]);
        if (ta == p.scratch && tb == p.scratch) continue;
        const int lane = static_cast<int>(p.links.size() % 4);
        if (lane == 0) p.linkBlocks.emplace_back();
        linkBlock& l = p.linkBlocks.back();
        l.a[lane] = 2 * lA[k], l.b[lane] = 2 * lB[k];
        l.ta[lane] = 2 * ta, l.tb[lane] = 2 * tb;
        p.links.push_back(static_cast<int>(k));
    }
    for (std::size_t lane = p.links.size() % 4; lane > 0 && lane < 4; ++lane) {
        linkBlock& l = p.linkBlocks.back();
        l.a[lane] = l.b[lane] = 0;
        l.ta[lane] = l.tb[lane] = 2 * p.scratch;
        l.restLength[lane] = 0.0;
        l.shareA[lane] = l.shareB[lane] = 2.0;
    }
}

// Puts each arm whose reverse is also an arm beside it, the pairs first:
// the two share their measuring.
void relaxationSolver::state::pairArms(part& p, const std::vector<int>& armHead,
                                       const std::vector<int>& armNext) {
    const int count = static_cast<int>(p.armFrom.size());
    std::vector<int> placed(count, -1), order;
    order.reserve(count);
    for (int a = 0; a < count; ++a) {
        if (placed[a] >= 0) continue;
        for (int r = armHead[p.armTo[a]]; r >= 0; r = armNext[r])
            if (p.armTo[r] == p.armFrom[a] && r != a && placed[r] < 0) {
                placed[a] = static_cast<int>(order.size()), order.push_back(a);
                placed[r] = static_cast<int>(order.size()), order.push_back(r);
                break;
            }
    }
    p.armPairs = static_cast<int>(order.size()) / 2;
    for (int a = 0; a < count; ++a)
        if (placed[a] < 0) placed[a] = static_cast<int>(order.size()), order.push_back(a);
    std::vector<int> from(count), to(count);
    for (int i = 0; i < count; ++i) from[i] = p.armFrom[order[i]], to[i] = p.armTo[order[i]];
    p.armFrom.swap(from);
    p.armTo.swap(to);
    for (tensionBlock& t : p.tensionBlocks)
        for (int lane = 0; lane < 4; ++lane) {
            t.arm1[lane] = placed[t.arm1[lane]];
            t.arm2[lane] = placed[t.arm2[lane]];
        }
}

void relaxationSolver::state::rebuild(const figure& ed) {
    activeBallsSeen = ed.activeBalls;
    tensionsSeen = ed.activeTensions;
    linksSeen = ed.activeLinks;

    flat.clear();
    applyCount.clear();
    for (ball* b : ed.activeBalls) ++applyCount[flatIndexOf(b, flat, applyCount)];
    const std::size_t nt = tensionsSeen.size(), nl = linksSeen.size();
    tA.resize(nt);
    tJ.resize(nt);
    tB.resize(nt);
    for (std::size_t k = 0; k < nt; ++k) {
        tA[k] = flatIndexOf(tensionsSeen[k]->ballA, flat, applyCount);
        tJ[k] = flatIndexOf(tensionsSeen[k]->centre, flat, applyCount);
        tB[k] = flatIndexOf(tensionsSeen[k]->ballB, flat, applyCount);
    }
    lA.resize(nl);
    lB.resize(nl);
    for (std::size_t k = 0; k < nl; ++k) {
        lA[k] = flatIndexOf(linksSeen[k]->ballA, flat, applyCount);
        lB[k] = flatIndexOf(linksSeen[k]->ballB, flat, applyCount);
    }

    findCrowded();
    findTensionCrowded();

    const int n = static_cast<int>(flat.size());
    for (auto* v : {&pos[0], &pos[1]}) v->resize(2 * static_cast<std::size_t>(n));
    massOf.resize(n);
    pinned.resize(n);
    bodyOf.resize(n);
    shift.assign(2 * static_cast<std::size_t>(n + threads), 0.0);
    buildLayout();
    built = true;
}

void relaxationSolver::state::findCrowded() {
    std::vector<int> count(flat.size(), 0);
    for (std::size_t k = 0; k < lA.size(); ++k) ++count[lA[k]], ++count[lB[k]];
    crowded.clear();
    crowdStart.assign(1, 0);
    std::vector<int> slot(flat.size(), -1);  // next entry of each crowded ball
    for (int f = 0; f < static_cast<int>(flat.size()); ++f) {
        if (count[f] < crowdedLinks || applyCount[f] == 0) continue;
        slot[f] = crowdStart.back();
        crowded.push_back(f);
        crowdStart.push_back(crowdStart.back() + count[f]);
    }
    crowdLinks.assign(crowdStart.back(), 0);
    if (!crowded.empty())
        for (std::size_t k = 0; k < lA.size(); ++k) {
            if (slot[lA[k]] >= 0) crowdLinks[slot[lA[k]]++] = static_cast<int>(2 * k);
            if (slot[lB[k]] >= 0) crowdLinks[slot[lB[k]]++] = static_cast<int>(2 * k + 1);
        }
    crowdLoad.assign(crowded.size(), 0.0);
}

// The active balls whose tension roles weigh enough to reach the limit
// (constraints.h); the scratch entries after the balls never do.
void relaxationSolver::state::findTensionCrowded() {
    std::vector<int> weight(flat.size(), 0);
    for (std::size_t k = 0; k < tA.size(); ++k) {
        weight[tA[k]] += outerRoleWeight;
        weight[tJ[k]] += jointRoleWeight;
        weight[tB[k]] += outerRoleWeight;
    }
    inTensionCrowd.assign(flat.size() + threads, 0);
    for (std::size_t f = 0; f < flat.size(); ++f)
        inTensionCrowd[f] = weight[f] > crowdedTensionWeight && applyCount[f] > 0;
    tensionLoad.assign(flat.size() + threads, 0.0);
}

// Splits the flat balls into ranges of about equal work, one per thread.
void relaxationSolver::state::buildLayout() {
    const int n = static_cast<int>(flat.size());
    const std::size_t nt = tA.size(), nl = lA.size();
    const int count = shareable() ? threads : 1;
    std::vector<long> work(n, 1);
    for (std::size_t k = 0; k < nt; ++k) work[tA[k]] += 2, work[tJ[k]] += 2, work[tB[k]] += 2;
    for (std::size_t k = 0; k < nl; ++k) work[lA[k]] += 1, work[lB[k]] += 1;
    long total = 0;
    for (long w : work) total += w;
    std::vector<part>& split = parts;
    split.resize(count);
    long sum = 0;
    int i = 0;
    for (int t = 0; t < count; ++t) {
        part& p = split[t];
        p.ballBegin = i;
        const long goal = total * (t + 1) / count;
        while (i < n && (t == count - 1 || sum + work[i] <= goal)) sum += work[i++];
        p.ballEnd = i;
        p.scratch = n + t;
        p.eachOnce = true;
        for (int f = p.ballBegin; f < p.ballEnd; ++f)
            if (applyCount[f] != 1) p.eachOnce = false;
    }

    std::vector<int> armHead(n, -1), armNext;
    for (part& p : split) buildPart(p, armHead, armNext);
}

// Reads the values of the frame that the constraints hold, checking on the
// way that none changed its balls since the indices were built. Whether a
// tension is strong enough to act waits in acts for refreshMasses.
bool relaxationSolver::state::refresh(part& p) {
    bool same = true;
    for (std::size_t i = 0; i < p.tensions.size(); ++i) {
        const int k = p.tensions[i];
        const tension* t = tensionsSeen[k];
        same = same && t->ballA == flat[tA[k]] && t->centre == flat[tJ[k]] && t->ballB == flat[tB[k]];
        tensionBlock& block = p.tensionBlocks[i / 4];
        const int lane = static_cast<int>(i % 4);
        block.restAngle[lane] = t->restAngle;
        block.capLimit[lane] = capLimitOf(t->strength, mode);
        p.tensionSides[i / 4].acts[lane] = t->strength > 10.0 ? 1.0 : 0.0;
    }
    for (std::size_t i = 0; i < p.links.size(); ++i) {
        const link* l = linksSeen[p.links[i]];
        same = same && l->ballA == flat[lA[p.links[i]]] && l->ballB == flat[lB[p.links[i]]];
        p.linkBlocks[i / 4].restLength[i % 4] = l->restLength;
    }
    return same;
}

// The values that depend on the balls, from the per-ball masses and pins
// their owners have read: a tension acts unless its three balls are pinned.
void relaxationSolver::state::refreshMasses(part& p) {
    for (std::size_t i = 0; i < p.tensions.size(); ++i) {
        const int k = p.tensions[i];
        tensionBlock& block = p.tensionBlocks[i / 4];
        tensionSide& side = p.tensionSides[i / 4];
        const int lane = static_cast<int>(i % 4);
        if (lane == 0) block.plain = 1;
        const int a = tA[k], j = tJ[k], b = tB[k];
        const double mA = massOf[a], mJ = massOf[j], mB = massOf[b];
        const bool acts = side.acts[lane] != 0.0 && !(pinned[a] && pinned[j] && pinned[b]);
        side.mMin[lane] = smallestMass(mA, mJ, mB);
        side.mA[lane] = mA, side.mJ[lane] = mJ, side.mB[lane] = mB;
        side.acts[lane] = acts ? 1.0 : 0.0;
        if (!acts || mA != 1.0 || mJ != 1.0 || mB != 1.0) block.plain = 0;
    }
    if (const int pad = static_cast<int>(p.tensions.size() % 4)) {
        tensionBlock& block = p.tensionBlocks.back();
        tensionSide& side = p.tensionSides.back();
        block.plain = 0;
        for (int lane = pad; lane < 4; ++lane) {
            block.restAngle[lane] = block.capLimit[lane] = 0.0;
            side.mMin[lane] = side.mA[lane] = side.mJ[lane] = side.mB[lane] = 1.0;
            side.acts[lane] = 0.0;
        }
    }
    for (std::size_t i = 0; i < p.links.size(); ++i) {
        const double mA = massOf[lA[p.links[i]]], mB = massOf[lB[p.links[i]]];
        linkBlock& block = p.linkBlocks[i / 4];
        block.shareA[i % 4] = linkShare(mA, mB);
        block.shareB[i % 4] = linkShare(mB, mA);
    }
}

// The load of each crowded ball this part owns, its links in list order.
void relaxationSolver::state::weighCrowded(const part& p) {
    for (std::size_t i = 0; i < crowded.size(); ++i) {
        const int f = crowded[i];
        if (f < p.ballBegin || f >= p.ballEnd) continue;
        double load = 0.0;
        for (int e = crowdStart[i]; e < crowdStart[i + 1]; ++e) {
            const int k = crowdLinks[e] / 2;
            const bool isA = crowdLinks[e] % 2 == 0;
            const double mSelf = massOf[isA ? lA[k] : lB[k]];
            const double mOther = massOf[isA ? lB[k] : lA[k]];
            load += linkLoad(linkShare(mSelf, mOther));
        }
        crowdLoad[i] = load;
    }
}

void relaxationSolver::state::easeOverloaded(const part& p) {
    for (std::size_t i = 0; i < crowded.size(); ++i) {
        const int f = crowded[i];
        if (f < p.ballBegin || f >= p.ballEnd || !overloaded(crowdLoad[i])) continue;
        shift[2 * f] /= crowdLoad[i];
        shift[2 * f + 1] /= crowdLoad[i];
    }
}

// The tension load of each crowded ball this part owns, its tensions in
// list order, from the arms measured at the start of the frame's passes.
void relaxationSolver::state::weighTensions(part& p) {
    for (int f : p.tensionCrowded) tensionLoad[f] = 0.0;
    for (int i : p.weighedTensions) {
        const tensionBlock& t = p.tensionBlocks[i / 4];
        const tensionSide& side = p.tensionSides[i / 4];
        const int lane = i % 4;
        if (!t.plain && side.acts[lane] == 0.0) continue;
        const armRecord& r1 = p.arms[t.arm1[lane]];
        const armRecord& r2 = p.arms[t.arm2[lane]];
        const armMeasure arm1{r1.angle, r1.gainS, r1.qy, r1.qx},
            arm2{r2.angle, r2.gainS, r2.qy, r2.qx};
        const double mA = t.plain ? 1.0 : side.mA[lane];
        const double mJ = t.plain ? 1.0 : side.mJ[lane];
        const double mB = t.plain ? 1.0 : side.mB[lane];
        const double mMin = t.plain ? 1.0 : side.mMin[lane];
        const tensionLoads l =
            tensionLoadsOf(arm1, arm2, tensionCap(arm1, arm2, t.capLimit[lane], mMin), mA, mJ, mB);
        const int a = t.a[lane] / 2, j = t.j[lane] / 2, b = t.b[lane] / 2;
        if (inTensionCrowd[a]) tensionLoad[a] += l.a;
        if (inTensionCrowd[j]) tensionLoad[j] += l.j;
        if (inTensionCrowd[b]) tensionLoad[b] += l.b;
    }
    p.overloadingBodies.clear();
    if (mode == figureMode::draw) return;
    for (int f : p.tensionCrowded)
        if (overloadsBody(tensionLoad[f])) p.overloadingBodies.push_back(bodyOf[f]);
}

// Once every part has weighed its balls: which of this part's balls are
// eased, in Play mode by what every part found of their bodies.
void relaxationSolver::state::chooseEasings(part& p) {
    p.overloadedBalls.clear();
    p.easings.clear();
    p.overloadedBodies.clear();
    if (mode == figureMode::play) {
        for (const part& q : parts)
            p.overloadedBodies.insert(p.overloadedBodies.end(), q.overloadingBodies.begin(),
                                      q.overloadingBodies.end());
        if (p.overloadedBodies.empty()) return;
        std::sort(p.overloadedBodies.begin(), p.overloadedBodies.end());
        p.overloadedBodies.erase(std::unique(p.overloadedBodies.begin(), p.overloadedBodies.end()),
                                 p.overloadedBodies.end());
    }
    for (int f : p.tensionCrowded) {
        const bool bodyOverloaded =
            mode == figureMode::play &&
            std::binary_search(p.overloadedBodies.begin(), p.overloadedBodies.end(), bodyOf[f]);
        if (tensionOverloaded(tensionLoad[f], mode, bodyOverloaded)) {
            p.overloadedBalls.push_back(f);
            p.easings.push_back(tensionEasing(tensionLoad[f]));
        }
    }
}

void relaxationSolver::state::easeTensionLoads(const part& p) {
    for (std::size_t i = 0; i < p.overloadedBalls.size(); ++i) {
        const int f = p.overloadedBalls[i];
        shift[2 * f] *= p.easings[i];
        shift[2 * f + 1] *= p.easings[i];
    }
}

namespace {

void clearActiveShifts(const part& p, const std::vector<int>& applyCount, double* shift) {
    for (int f = p.ballBegin; f < p.ballEnd; ++f)
        if (applyCount[f]) shift[2 * f] = shift[2 * f + 1] = 0.0;
}

// The scalar kernels, the same steps as the wide ones in relaxationWide.cpp.
void measureArms(const int* from, const int* to, int count, const double* pos, armRecord* out) {
    for (int i = 0; i < count; ++i) {
        const int u = from[i], v = to[i];
        const armMeasure m = measureArm(pos[2 * u], pos[2 * u + 1], pos[2 * v], pos[2 * v + 1]);
        out[i] = {m.angle, m.gainS, m.qy, m.qx};
    }
}

inline armMeasure measureOf(const armRecord& r) { return {r.angle, r.gainS, r.qy, r.qx}; }

// A tension that does not act adds -0.0 (x + -0.0 is x for every x), as the
// wide kernel does.
void tensionBlocks(const tensionBlock* blocks, const tensionSide* side, int count,
                   const armRecord* arms, double dt, double* shift) {
    for (int g = 0; g < count; ++g) {
        const tensionBlock& t = blocks[g];
        for (int k = 0; k < 4; ++k) {
            const armMeasure arm1 = measureOf(arms[t.arm1[k]]), arm2 = measureOf(arms[t.arm2[k]]);
            const double mMin = t.plain ? 1.0 : side[g].mMin[k];
            const double mA = t.plain ? 1.0 : side[g].mA[k];
            const double mJ = t.plain ? 1.0 : side[g].mJ[k];
            const double mB = t.plain ? 1.0 : side[g].mB[k];
            tensionShifts s{-0.0, -0.0, -0.0, -0.0, -0.0, -0.0};
            if (t.plain || side[g].acts[k] != 0.0)
                s = tensionCorrection(arm1, arm2, t.restAngle[k], t.capLimit[k], dt, mA, mJ, mB, mMin);
            double* a = shift + t.a[k];
            a[0] += s.ax, a[1] += s.ay;
            double* j = shift + t.j[k];
            j[0] += s.jx, j[1] += s.jy;
            double* b = shift + t.b[k];
            b[0] += s.bx, b[1] += s.by;
        }
    }
}

void linkBlocks(const linkBlock* blocks, int count, const double* pos, double* shift) {
    for (int g = 0; g < count; ++g) {
        const linkBlock& l = blocks[g];
        for (int k = 0; k < 4; ++k) {
            const int a = l.a[k], b = l.b[k];
            const linkShifts s = linkCorrectionFrom(l.restLength[k], pos[b] - pos[a],
                                                    pos[b + 1] - pos[a + 1], l.shareA[k], l.shareB[k]);
            double* ta = shift + l.ta[k];
            ta[0] += s.ax, ta[1] += s.ay;
            double* tb = shift + l.tb[k];
            tb[0] += s.bx, tb[1] += s.by;
        }
    }
}

}  // namespace

double relaxationKernels::tensionErrorOf(double angle1, double angle2, double restAngle) {
    return tensionError({angle1, 0.0, 0.0, 0.0}, {angle2, 0.0, 0.0, 0.0}, restAngle);
}

// Shifts start at +0.0 for active balls (moveOwned clears them after each
// pass); a ball that is only named by a constraint keeps adding to its
// shift, as it is never cleared.
// A tension pass measures the arms, then adds the pushes and eases the
// overloaded balls; in the frame's first pass the tension loads are weighed
// from the arms it measures, and the easings chosen, in between.
void relaxationSolver::state::measureTensionArms(part& p, int cur) {
    const double* x = pos[cur].data();
    const int arms = static_cast<int>(p.arms.size());
    if (wide)
        relaxationKernels::measureArmsWide(p.armFrom.data(), p.armTo.data(), p.armPairs, arms, x,
                                           p.arms.data(), p.armAcross.data());
    else
        measureArms(p.armFrom.data(), p.armTo.data(), arms, x, p.arms.data());
}

void relaxationSolver::state::tensionPass(part& p) {
    const int blocks = static_cast<int>(p.tensionBlocks.size());
    if (wide)
        relaxationKernels::tensionBlocksWide(p.tensionBlocks.data(), p.tensionSides.data(), blocks,
                                             p.arms.data(), dt, shift.data());
    else
        tensionBlocks(p.tensionBlocks.data(), p.tensionSides.data(), blocks, p.arms.data(), dt,
                      shift.data());
    easeTensionLoads(p);
}

void relaxationSolver::state::linkPass(part& p, int cur) {
    const int blocks = static_cast<int>(p.linkBlocks.size());
    if (wide)
        relaxationKernels::linkBlocksWide(p.linkBlocks.data(), blocks, pos[cur].data(), shift.data());
    else
        linkBlocks(p.linkBlocks.data(), blocks, pos[cur].data(), shift.data());
}

// Moves the owned active balls by their shifts (once per appearance in
// activeBalls) into the other position buffer. With clear, the shifts of
// the active balls are then set to +0.0 for the next pass, and the scratch
// pair too.
void relaxationSolver::state::moveOwned(const part& p, int cur, bool clear) {
    const double* from = pos[cur].data();
    double* to = pos[1 - cur].data();
    double* d = shift.data();
    if (p.eachOnce) {
        for (int i = 2 * p.ballBegin; i < 2 * p.ballEnd; ++i) to[i] = from[i] + d[i];
        if (clear)
            for (int i = 2 * p.ballBegin; i < 2 * p.ballEnd; ++i) d[i] = 0.0;
    } else {
        for (int f = p.ballBegin; f < p.ballEnd; ++f) {
            double nx = from[2 * f], ny = from[2 * f + 1];
            for (int t = 0; t < applyCount[f]; ++t) {
                nx += d[2 * f];
                ny += d[2 * f + 1];
            }
            to[2 * f] = nx;
            to[2 * f + 1] = ny;
        }
        if (clear) clearActiveShifts(p, applyCount, d);
    }
    if (clear) d[2 * p.scratch] = d[2 * p.scratch + 1] = 0.0;
}

void relaxationSolver::state::load(const part& p) {
    for (int f = p.ballBegin; f < p.ballEnd; ++f) {
        const ball* b = flat[f];
        pos[0][2 * f] = b->x;
        pos[0][2 * f + 1] = b->y;
        shift[2 * f] = b->shiftX;
        shift[2 * f + 1] = b->shiftY;
        massOf[f] = massDivisor(b->effectiveMass);
        bodyOf[f] = b->body;
        pinned[f] = b->anchored == anchoring::anchored;
    }
    if (passes > 0) clearActiveShifts(p, applyCount, shift.data());
}

void relaxationSolver::state::store(const part& p, int cur) {
    for (int f = p.ballBegin; f < p.ballEnd; ++f) {
        ball* b = flat[f];
        b->x = pos[cur][2 * f];
        b->y = pos[cur][2 * f + 1];
        b->shiftX = shift[2 * f];
        b->shiftY = shift[2 * f + 1];
    }
}

// One part on each thread, meeting between the phases.
void relaxationSolver::state::run(int index) {
    // A runner with more helpers than the solver has parts leaves them out
    // of the barriers.
    if (index >= static_cast<int>(parts.size())) return;
    part& p = parts[index];
    if (!refresh(p)) stale.store(true, std::memory_order_relaxed);
    barrier.wait();
    if (stale.load(std::memory_order_relaxed)) return;
    load(p);
    barrier.wait();
    refreshMasses(p);
    weighCrowded(p);
    barrier.wait();

    int cur = 0;
    for (int pass = 0; pass < passes; ++pass) {
        measureTensionArms(p, cur);
        if (pass == 0) {
            weighTensions(p);
            barrier.wait();
            chooseEasings(p);
        }
        tensionPass(p);
        moveOwned(p, cur, true);
        cur = 1 - cur;
        barrier.wait();
        linkPass(p, cur);
        easeOverloaded(p);
        moveOwned(p, cur, pass + 1 < passes);
        cur = 1 - cur;
        barrier.wait();
    }
    store(p, cur);
}

// Every part on this thread, phase by phase in the order the threads meet:
// each part reads only the positions of the phase's start and writes only
// its own balls, so the bits are those of the threads.
void relaxationSolver::state::runAlone() {
    for (part& p : parts)
        if (!refresh(p)) stale.store(true, std::memory_order_relaxed);
    if (stale.load(std::memory_order_relaxed)) return;
    for (const part& p : parts) load(p);
    for (part& p : parts) {
        refreshMasses(p);
        weighCrowded(p);
    }
    int cur = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (part& p : parts) {
            measureTensionArms(p, cur);
            if (pass == 0) weighTensions(p);
        }
        for (part& p : parts) {
            if (pass == 0) chooseEasings(p);
            tensionPass(p);
            moveOwned(p, cur, true);
        }
        cur = 1 - cur;
        for (part& p : parts) {
            linkPass(p, cur);
            easeOverloaded(p);
            moveOwned(p, cur, pass + 1 < passes);
        }
        cur = 1 - cur;
    }
    for (const part& p : parts) store(p, cur);
}

namespace {

bool wideKernelsWanted() {
#if defined(__x86_64__) || defined(__i386__)
    if (const char* text = std::getenv("TUMBLA_SCALAR_PHYSICS"))
        if (text[0] && text[0] != '0') return false;
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

relaxationSolver::relaxationSolver(int threads) : s(std::make_unique<state>()) {
    s->threads = std::max(1, threads);
    s->wide = wideKernelsWanted();
    if (s->wide) atan2Wide::available();  // its check runs now, not in the first frame
}

relaxationSolver::~relaxationSolver() = default;

int relaxationSolver::threads() const { return s->threads; }

void relaxationSolver::useWideKernels(bool on) { s->wide = on && wideKernelsWanted(); }

bool relaxationSolver::wideKernels() const { return s->wide; }

void relaxationSolver::relax(figure& ed, int passes, figureMode mode, double dt) {
    s->passes = passes;
    s->mode = mode;
    s->dt = dt;
    if (!s->listsMatch(ed)) s->rebuild(ed);
    const bool canShare = s->shareable();
    const int which = canShare ? s->choice.pick() : 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        s->stale.store(false, std::memory_order_relaxed);
        s->barrier.reset(static_cast<int>(s->parts.size()));
        const auto start = std::chrono::steady_clock::now();
        if (which == 1 && s->parts.size() > 1)
            ed.tasks->runTogether(&state::task, s.get());
        else
            s->runAlone();
        if (!s->stale.load(std::memory_order_relaxed)) {
            if (canShare)
                s->choice.note(which, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            return;
        }
        s->rebuild(ed);  // a constraint changed its balls: index again, then run
    }
}

void relaxationSolver::chooseLayoutEvery(int frames) {
    s->choice = threadChoice{};
    s->choice.probeEvery = std::max(0, frames);
}

void relaxationSolverDeleter::operator()(relaxationSolver* solver) const { delete solver; }

int physicsThreadsOf(const figure& ed) { return std::min(ed.tasks->helpers() + 1, mostPhysicsThreads); }

relaxationSolver& relaxationSolverFor(figure& ed) {
    const int wanted = physicsThreadsOf(ed);
    if (!ed.solver || ed.solver->threads() != wanted) ed.solver.reset(new relaxationSolver(wanted));
    return *ed.solver;
}

}  // namespace tumbla
