// SPDX-License-Identifier: MIT
// Taking a snapshot of a figure and building a figure from one.
//
// A snapshot reads every ball, since the physics moves balls in every
// frame, and keeps in new memory only the parts of chunks that differ from
// the snapshot before it. Records name entities by serial number; restoring
// gives the new entities their old serial numbers, so the snapshot after an
// undo shares everything with the step undone.
//
// Restoring builds new entities with plain `new`: an editor's newBall and
// newLink would draw random numbers and shift the random sequence.
#include "document/snapshotReaders.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <mutex>

#include "document/ballFields.h"
#include "document/linkFields.h"
#include "document/tensionFields.h"
#include "physics/taskRunner.h"

namespace tumbla {

namespace {

// Below this many entities to read a snapshot reads on one thread.
constexpr std::size_t entitiesWorthAThread = 20000;
// A list read on two threads is cut into pieces of about this many entities
// (at most maxPieces), which the threads take in turn: a thread that wakes
// late or reads slower memory takes fewer.
constexpr std::size_t entitiesAPiece = 16384;
constexpr std::size_t maxPieces = 8;


// Values by serial number: open addressing over a power of two slots, at
// most half full. Serial numbers start at 1, so 0 marks an empty slot; a
// serial number not there finds V{}.
template <typename V>
class serialTable {
public:
    void reset(std::size_t n) {
        std::size_t size = 16;
        while (size < 2 * n) size *= 2;
        slots.assign(size, {0, V{}});
        mask = size - 1;
    }
    void add(std::uint64_t serial, V v) {
        std::size_t i = slotOf(serial);
        while (slots[i].first != 0) i = (i + 1) & mask;
        slots[i] = {serial, v};
    }
    V find(std::uint64_t serial) const {
        for (std::size_t i = slotOf(serial); slots[i].first != 0; i = (i + 1) & mask)
            if (slots[i].first == serial) return slots[i].second;
        return V{};
    }

private:
    std::size_t slotOf(std::uint64_t serial) const {
        return static_cast<std::size_t>((serial * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    }
    std::vector<std::pair<std::uint64_t, V>> slots;
    std::size_t mask = 0;
};

std::uint64_t madeSoFar(const ball*) { return ballsMade(); }
std::uint64_t madeSoFar(const link*) { return linksMade(); }
std::uint64_t madeSoFar(const tension*) { return tensionsMade(); }

// The snapshot's records of an entity, as its field table says.
void fillFixed(ballFixed& r, const ball& b) { fillBallFixed(r, b); }
void fillValues(ballValues& r, const ball& b, const screenCircles* circles) {
    fillBallValues(r, b, circles->of(b.serial));
}
void fillFixed(linkFixed& r, const link& l) { fillFixedRecord<linkFieldTable>(r, l); }
void fillValues(linkValues& r, const link& l, const screenCircles*) { fillValuesRecord<linkFieldTable>(r, l); }
void fillFixed(tensionFixed& r, const tension& t) { fillFixedRecord<tensionFieldTable>(r, t); }
void fillValues(tensionValues& r, const tension& t, const screenCircles*) {
    fillValuesRecord<tensionFieldTable>(r, t);
}

// A block shared by snapshots, its bytes counted while it lives.
template <typename T>
std::shared_ptr<const T> countedBlock(T* block, std::size_t bytes, const std::shared_ptr<blockMemory>& store) {
    store->bytes += bytes;
    return std::shared_ptr<const T>(block, [store, bytes](const T* b) {
        store->bytes -= bytes;
        delete b;
    });
}

template <typename T>
bool sameRecords(const blockVector<T>& stored, const T* fresh, std::size_t n) {
    return stored.size() == n && std::memcmp(stored.data(), fresh, n * sizeof(T)) == 0;
}

// Reads one list of entities into chunks. Each chunk's identity and values
// are compared with those of the previous snapshot's chunk that begins with
// the same entity, and shared where they are the same; only what differs is
// stored anew. A long list is cut into pieces, which two threads read at
// once; the cuts fall where chunks of the previous snapshot begin, so that
// they split none. A reader is kept from one snapshot to the next, so its
// scratch memory is not allocated (and faulted in) again each time.
template <typename Fixed, typename Values, typename E>
class listReader {
public:
    using records = recordList<Fixed, Values>;
    using chunk = typename records::chunk;

    // The entities the last read (or restore) found, by address, and how
    // many entities of the type had been made then. Until another is made,
    // an address still names the entity it named then: an address is reused
    // only by an entity made after the first was freed.
    std::vector<const E*> addresses;
    std::uint64_t madeThen = 0;

    void remember(const std::vector<E*>& entities, const records& read) {
        if (entities.size() == read.size())
            addresses.assign(entities.begin(), entities.end());
        else
            addresses.clear();  // the lists do not line up: nothing to go by
        madeThen = madeSoFar(static_cast<const E*>(nullptr));
    }

    // Sets up a read of `entities` in `pieces` pieces. valuesCurrent: no
    // change since the last read can have altered a field of an entity that
    // was there then.
    void begin(const records& previousRecords, const std::vector<E*>& entityList, bool valuesAreCurrent,
               const std::shared_ptr<blockMemory>& blockMemory, std::size_t pieces,
               const screenCircles* circlesOfBalls = nullptr) {
        previous = &previousRecords;
        circles = circlesOfBalls;
        entities = &entityList;
        valuesCurrent = valuesAreCurrent;
        store = &blockMemory;
        addressesHold = madeThen == madeSoFar(static_cast<const E*>(nullptr));
        starts.clear();
        std::size_t at = 0;
        for (const chunk& c : previous->chunks) {
            starts.push_back(at);
            at += c.size();
        }
        indexed = false;
        const std::size_t n = entities->size();
        const std::size_t none = previous->chunks.size();
        cuts.assign(1, 0);
        firstChunks.assign(1, 0);
        for (std::size_t k = 1; k < pieces; ++k) {
            const auto [place, c] = cutNear(k * n / pieces);
            cuts.push_back(std::max(cuts.back(), place));
            firstChunks.push_back(place == cuts.back() ? c : none);
        }
        cuts.push_back(n);
        if (pieceChunks.size() < pieces) pieceChunks.resize(pieces);
    }

    std::size_t pieces() const { return cuts.size() - 1; }

    // Reads one piece on one of the two threads (0 or 1); the threads read
    // different pieces at once.
    void readPiece(std::size_t piece, int thread) {
        std::vector<chunk>& out = pieceChunks[piece];
        scratch& p = scratches[thread];
        out.clear();
        const std::size_t from = cuts[piece];
        const std::size_t to = cuts[piece + 1];
        std::size_t next = firstChunks[piece];  // the previous chunk expected to come next
        for (std::size_t first = from; first < to;) {
            if (addressesHold && next < previous->chunks.size() && sameEntities(first, to, next)) {
                out.push_back(sameIdentity(p, previous->chunks[next], first));
                first += previous->chunks[next].size();
                ++next;
                continue;
            }
            const std::size_t m = readRun(p, first, to);
            std::size_t found = previous->chunks.size();
            out.push_back(makeChunk(p, first, m, found));
            if (found < previous->chunks.size()) next = found + 1;
            first += m;
        }
    }

    // Joins the pieces into `out`.
    void finish(records& out) {
        out.count = entities->size();
        out.chunks.clear();
        std::size_t total = 0;
        for (std::size_t k = 0; k < pieces(); ++k) total += pieceChunks[k].size();
        out.chunks.reserve(total);
        for (std::size_t k = 0; k < pieces(); ++k) {
            std::move(pieceChunks[k].begin(), pieceChunks[k].end(), std::back_inserter(out.chunks));
            pieceChunks[k].clear();
        }
        remember(*entities, out);
    }

private:
    // The scratch of one thread.
    struct scratch {
        std::uint64_t serials[chunkMaximum];
        Values values[chunkMaximum];
    };

    // A place near `target` to cut the list between two pieces, and the
    // previous chunk that begins there (none if unknown): where the previous
    // chunk at or after `target` began, if the entity that began it is still
    // at that place, or as many places on as the list has grown (entities
    // added or removed before it); else after the first entity from there on
    // after which a chunk may end. Either way the next snapshot finds the
    // same place again, and no chunk of the previous snapshot is cut in two.
    std::pair<std::size_t, std::size_t> cutNear(std::size_t target) const {
        const std::vector<E*>& list = *entities;
        const auto c = std::lower_bound(starts.begin(), starts.end(), target);
        if (addressesHold && c != starts.end() && *c < addresses.size()) {
            const std::size_t was = *c;
            const std::size_t moved = was + list.size() - addresses.size();  // wraps round if the list shrank past it
            for (std::size_t place : {was, moved})
                if (place < list.size() && list[place] == addresses[was])
                    return {place, static_cast<std::size_t>(c - starts.begin())};
        }
        for (std::size_t i = target; i < list.size() && i < target + chunkMaximum; ++i)
            if (cutsChunkAfter(list[i]->serial)) return {i + 1, previous->chunks.size()};
        return {target, previous->chunks.size()};
    }

    // Whether the entities from `first` on are, address for address, those
    // of the previous snapshot's chunk c, within the piece that ends at `to`.
    bool sameEntities(std::size_t first, std::size_t to, std::size_t c) const {
        const std::size_t m = previous->chunks[c].size();
        const std::size_t from = starts[c];
        if (first + m > to || from + m > addresses.size()) return false;
        return std::equal(entities->begin() + first, entities->begin() + first + m, addresses.begin() + from);
    }

    chunk sameIdentity(scratch& p, const chunk& old, std::size_t first) {
        if (valuesCurrent) return old;
        const std::size_t m = old.size();
        for (std::size_t i = 0; i < m; ++i) fillValues(p.values[i], *(*entities)[first + i], circles);
        chunk c;
        c.identity = old.identity;
        c.values = sharedOrNewValues(p, &old, m);
        return c;
    }

    // Reads serial numbers and values from `first` up to the end of its
    // chunk, or of the piece; returns how many.
    std::size_t readRun(scratch& p, std::size_t first, std::size_t to) {
        std::size_t m = 0;
        while (first + m < to && m < chunkMaximum) {
            const E& e = *(*entities)[first + m];
            p.serials[m] = e.serial;
            fillValues(p.values[m], e, circles);
            ++m;
            if (m >= chunkMinimum && cutsChunkAfter(e.serial)) break;
        }
        return m;
    }

    // A chunk of the run just read, sharing what it can with the previous
    // chunk that begins with the same entity (whose place goes to found).
    chunk makeChunk(scratch& p, std::size_t first, std::size_t m, std::size_t& found) {
        const std::size_t place = previousChunkBeginningWith(p.serials[0]);
        const chunk* old = place ? &previous->chunks[place - 1] : nullptr;
        if (old) found = place - 1;
        chunk c;
        if (old && sameRecords(old->identity->serials, p.serials, m))
            c.identity = old->identity;
        else
            c.identity = newIdentity(p, first, m);
        c.values = sharedOrNewValues(p, old, m);
        return c;
    }

    // The place + 1 of the previous chunk that begins with this entity, 0
    // if none. The table is built the first time a run must be looked up.
    std::size_t previousChunkBeginningWith(std::uint64_t serial) {
        std::lock_guard<std::mutex> lock(indexing);
        if (!indexed) {
            chunksOfPrevious.reset(previous->chunks.size());
            for (std::size_t c = 0; c < previous->chunks.size(); ++c)
                chunksOfPrevious.add(previous->chunks[c].identity->serials.front(), c + 1);
            indexed = true;
        }
        return chunksOfPrevious.find(serial);
    }

    std::shared_ptr<const blockVector<Values>> sharedOrNewValues(const scratch& p, const chunk* old, std::size_t m) {
        if (old && sameRecords(*old->values, p.values, m)) return old->values;
        return countedBlock(new blockVector<Values>(p.values, p.values + m, blockAllocator<Values>(**store)),
                            sizeof(blockVector<Values>) + m * sizeof(Values) + 2 * allocationCost + sharedCountCost,
                            *store);
    }

    std::shared_ptr<const identityBlock<Fixed>> newIdentity(const scratch& p, std::size_t first, std::size_t m) {
        auto* block = new identityBlock<Fixed>(**store);
        block->serials.assign(p.serials, p.serials + m);
        block->fixed.resize(m);
        for (std::size_t i = 0; i < m; ++i) fillFixed(block->fixed[i], *(*entities)[first + i]);
        return countedBlock<identityBlock<Fixed>>(
            block, sizeof(*block) + m * (sizeof(std::uint64_t) + sizeof(Fixed)) + 3 * allocationCost + sharedCountCost,
            *store);
    }

    // The read in progress.
    const records* previous = nullptr;
    const std::vector<E*>* entities = nullptr;
    const screenCircles* circles = nullptr;  // the balls' screen circles, when the entities are balls
    bool valuesCurrent = false;
    bool addressesHold = false;
    const std::shared_ptr<blockMemory>* store = nullptr;
    std::vector<std::size_t> cuts;         // where each piece begins, and the end
    std::vector<std::size_t> firstChunks;  // the previous chunk expected at the start of each piece
    std::vector<std::size_t> starts;       // where each previous chunk begins in the list

    // The previous chunks by the serial number of their first entity (place
    // + 1, so that 0 is none).
    std::mutex indexing;
    serialTable<std::size_t> chunksOfPrevious;
    bool indexed = false;

    std::vector<std::vector<chunk>> pieceChunks;
    scratch scratches[2];
};

}  // namespace

// One reader a list.
struct snapshotReaders {
    listReader<ballFixed, ballValues, ball> balls;
    listReader<linkFixed, linkValues, link> links;
    listReader<tensionFixed, tensionValues, tension> tensions;
    listReader<linkFixed, linkValues, link> virtualLinks;
};

namespace {

// Links or tensions built again from their records, each naming the balls
// restored under the serial numbers its record keeps; one that names a
// ball not there is left out.
template <typename Table, typename Entity, typename Fixed, typename Values>
void restoreList(std::vector<Entity*>& list, const recordList<Fixed, Values>& records,
                 const serialTable<ball*>& balls) {
    list.reserve(records.size());
    auto find = [&](std::uint64_t serial) { return balls.find(serial); };
    records.forEach([&](std::uint64_t serial, const Fixed& f, const Values& v) {
        ball* named[ballReferenceCount<Table>()];
        if (!findBallsOf<Table>(f, find, named)) return;
        Entity* e = new Entity;
        e->serial = serial;
        restoreFields<Table>(*e, f, v, named);
        list.push_back(e);
    });
}

}  // namespace

void readSnapshot(snapshotReaders& read, taskRunner& tasks, const figure& f, const screenCircles& circles,
                  const figureSnapshot& last, const knownSince& known, const std::shared_ptr<blockMemory>& counter,
                  figureSnapshot& s) {
    const bool structure = !known.structure;
    // Balls are read every time; links, tensions and virtual links only
    // when a change may have touched them.
    const std::size_t toRead =
        f.allBalls.size() + (structure ? f.allLinks.size() + f.allTensions.size() + f.virtualLinks.size() : 0);
    // Long lists are cut into pieces, which two threads take in turn; a
    // small figure is not worth waking the second thread.
    const bool twoThreads = toRead >= entitiesWorthAThread;
    auto piecesOf = [&](std::size_t n) {
        return twoThreads ? std::clamp<std::size_t>(n / entitiesAPiece, 1, maxPieces) : 1;
    };
    read.balls.begin(last.balls, f.allBalls, false, counter, piecesOf(f.allBalls.size()), &circles);
    if (structure) {
        read.links.begin(last.links, f.allLinks, known.linkValuesCurrent, counter, piecesOf(f.allLinks.size()));
        read.tensions.begin(last.tensions, f.allTensions, known.tensionValuesCurrent, counter, piecesOf(f.allTensions.size()));
        read.virtualLinks.begin(last.virtualLinks, f.virtualLinks, known.linkValuesCurrent, counter,
                                piecesOf(f.virtualLinks.size()));
    }
    // The pieces of every list to read, numbered in one run.
    const std::size_t ballPieces = read.balls.pieces();
    const std::size_t linkPieces = structure ? read.links.pieces() : 0;
    const std::size_t tensionPieces = structure ? read.tensions.pieces() : 0;
    const std::size_t virtualPieces = structure ? read.virtualLinks.pieces() : 0;
    const std::size_t allPieces = ballPieces + linkPieces + tensionPieces + virtualPieces;
    // One helper at most joins, as the readers keep scratch memory for two
    // threads; a busy machine may wake it late, and the caller then reads
    // every piece alone.
    auto readPiece = [&](std::size_t k, int thread) {
        if (k < ballPieces) return read.balls.readPiece(k, thread);
        k -= ballPieces;
        if (k < linkPieces) return read.links.readPiece(k, thread);
        k -= linkPieces;
        if (k < tensionPieces) return read.tensions.readPiece(k, thread);
        read.virtualLinks.readPiece(k - tensionPieces, thread);
    };
    if (twoThreads)
        tasks.forEachPiece(allPieces, 2, readPiece);
    else
        for (std::size_t k = 0; k < allPieces; ++k) readPiece(k, 0);
    read.balls.finish(s.balls);
    if (structure) {
        read.links.finish(s.links);
        read.tensions.finish(s.tensions);
        read.virtualLinks.finish(s.virtualLinks);
    } else {
        s.links = last.links;
        s.tensions = last.tensions;
        s.virtualLinks = last.virtualLinks;
    }
}

void restoreSnapshot(snapshotReaders& read, figure& fig, const figureSnapshot& s, screenCircles* circles) {
    serialTable<ball*> byId;
    byId.reset(s.balls.size());
    fig.allBalls.reserve(s.balls.size());
    s.balls.forEach([&](std::uint64_t serial, const ballFixed& fixed, const ballValues& r) {
        ball* b = new ball;
        b->serial = serial;
        screenCircle unread;
        restoreBallFields(*b, circles ? circles->at(serial) : unread, fixed, r);
        fig.allBalls.push_back(b);
        byId.add(serial, b);
    });
    restoreList<linkFieldTable>(fig.allLinks, s.links, byId);
    restoreList<tensionFieldTable>(fig.allTensions, s.tensions, byId);
    restoreList<linkFieldTable>(fig.virtualLinks, s.virtualLinks, byId);
    read.balls.remember(fig.allBalls, s.balls);
    read.links.remember(fig.allLinks, s.links);
    read.tensions.remember(fig.allTensions, s.tensions);
    read.virtualLinks.remember(fig.virtualLinks, s.virtualLinks);
}

std::shared_ptr<snapshotReaders> makeSnapshotReaders() { return std::make_shared<snapshotReaders>(); }

}  // namespace tumbla
