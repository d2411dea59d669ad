// SPDX-License-Identifier: MIT
// Taking snapshots of a figure and restoring a figure from one. The readers
// keep their scratch memory from one snapshot to the next; a snapshot shares
// every chunk that is the same in the one before.
#pragma once

#include <memory>

#include "document/screenCircles.h"
#include "document/snapshot.h"
#include "physics/figure.h"

namespace tumbla {

class taskRunner;
struct snapshotReaders;
std::shared_ptr<snapshotReaders> makeSnapshotReaders();

// What is known not to have changed since the last snapshot was read.
struct knownSince {
    bool structure = false;             // no link, tension or virtual link added, removed or changed
    bool linkValuesCurrent = false;     // no field of a link or virtual link that was there then
    bool tensionValuesCurrent = false;  // no field of a tension that was there then
};

// Reads the figure, with its balls' screen circles, into s, sharing with
// last every chunk that is the same; with the structure known, s takes
// last's links, tensions and virtual links without reading them. New blocks are counted in the store. A large
// figure's lists are read in pieces, which one helper of tasks may share.
void readSnapshot(snapshotReaders& read, taskRunner& tasks, const figure& f, const screenCircles& circles,
                  const figureSnapshot& last, const knownSince& known, const std::shared_ptr<blockMemory>& store,
                  figureSnapshot& s);

// Appends the snapshot's entities to the figure's emptied master lists,
// with their serial numbers; a record naming a missing ball is dropped.
// The balls' screen circles go back to `circles`; null for a figure whose
// circles nobody reads (one replayed out of sight).
void restoreSnapshot(snapshotReaders& read, figure& fig, const figureSnapshot& s, screenCircles* circles);

}  // namespace tumbla
