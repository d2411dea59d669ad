// SPDX-License-Identifier: MIT
// Undo and redo: the two stacks of steps, bounded by memory and by count,
// and the bookkeeping of the frame in progress.
//
// A step holds the figure as it was before a change (on the undo stack) or
// before an undo (on the redo stack).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "document/snapshot.h"
#include "physics/figure.h"

namespace tumbla {

class blockStore;
struct snapshotReaders;

struct historyStep {
    figureSnapshot figure;
    // Restoring a step of a Play run also sets the mode: Draw when the run is
    // undone, the mode it was undone in when it is redone.
    bool play = false;
    figureMode mode = figureMode::draw;
    // Only a step that changed the file name ("Open", "New Level") takes the
    // name back, so a later Save never writes one file's figure over another.
    bool changesFileName = false;
    std::uint64_t version = 0;  // the version of the figure it holds
};

// Controls that change the figure in every frame they are held: a hold of
// one of them, however many frames it lasts, is one step.
enum heldControl : int {
    heldAnchorKeys,      // Control + A
    heldReleaseKeys,     // Control + R
    heldDamagingKeys,    // Control + D
    heldNormalKeys,      // Control + N
    heldBackgroundKeys,  // Control + B
    heldResizeRow,
    heldLinkWidthRow,
    heldBallMassRow,
    heldBallSizeRow,
    heldAngleRow,
    heldMoveDrag,  // Shift + drag on a ball
};

// The stacks and the bookkeeping of the frame in progress. The editor
// (editing/history.cpp) takes the snapshots and restores them.
class editHistory {
public:
    std::size_t byteLimit = std::size_t{256} << 20;

    // Which state of the figure this is: every change makes a new version,
    // an undo or redo returns to the version of the state it restores. A
    // save remembers the version it wrote, so the editor can tell whether
    // the figure still holds changes no file has.
    std::uint64_t version = 0;
    std::uint64_t versionsMade = 0;
    std::uint64_t savedVersion = 0;
    // Changes made otherwise than by the figure's own motion: every hook,
    // every limit put on values, every undo and redo.
    std::uint64_t editsMade = 0;
    void newVersion() { version = ++versionsMade; }
    std::size_t stepLimit = 1000;

    std::deque<historyStep> undoSteps;  // oldest first; back() is undone next
    std::deque<historyStep> redoSteps;  // back() is redone next

    // The figure as it was before the first change of the frame in progress.
    bool hasPending = false;
    historyStep pending;

    std::uint32_t heldNow = 0;   // held controls that changed the figure this frame
    std::uint32_t heldOpen = 0;  // held controls whose hold continues the last undo step
    bool playOpen = false;       // the last undo step is a Play run still going on
    bool fileNoted = false;      // a file command ran this frame
    std::string nameAtFileNote;  // the file name before it

    // The snapshot taken last, whose chunks the next one shares where they
    // are the same; whether no change can have touched its links, tensions
    // and virtual links since (they are then not read again); and, when they
    // are read, whether a change can have altered a field of a link (or
    // virtual link) or of a tension that was there then. Adding and
    // removing entities is found by the reading itself.
    figureSnapshot last;
    bool structureCurrent = false;
    bool linkValuesCurrent = false;
    bool tensionValuesCurrent = false;

    // Whose helpers read a large figure's snapshot and make the block
    // store's memory ready ahead; the program hands its runner.
    taskRunner* tasks = &inlineTasks();
    // The memory of the blocks, shared by the blocks' deleters. Blocks are
    // made on two threads at once.
    std::shared_ptr<blockStore> blocks;
    // The scratch memory of taking snapshots, kept between them.
    std::shared_ptr<snapshotReaders> readers;

    // Bytes held by every step, the pending one included, and the memory
    // kept for new blocks; a chunk that several steps share counts once.
    std::size_t bytes() const;
    // Drops steps farthest from the present, from the undo stack first (or
    // from the redo stack first), until the steps fit both limits with room
    // for one more step of extraBytes. False when even empty stacks leave no
    // room.
    bool makeRoom(std::size_t extraBytes, bool redoFirst);
    // The frame's pending step becomes the last undo step; redo steps go.
    void commitPending();
    void clear();
};

}  // namespace tumbla
