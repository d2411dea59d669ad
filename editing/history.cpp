// SPDX-License-Identifier: MIT
// Undo and redo of changes to the figure.
//
// Every operation that changes the balls, links, tensions or virtual links
// calls a hook just before it does. The first hook of a frame takes a
// snapshot of the figure; at the end of the frame that snapshot becomes an
// undo step, so all changes of one frame go back together. A control that
// acts in every frame it is held ("+" and "-", the Control edits) continues
// the step its hold began. Entering Play opens a step that everything done
// in Play mode joins, so one undo takes the figure back to where the run
// started.
//
// Links, tensions and virtual links change only through the hooked edits,
// the limits put on values (which say so) and the removal of stray balls
// (which changes their counts), so a snapshot reads them again only when
// one of those may have touched them (document/snapshotReaders.h). The
// entities an undo replaces are retired, as a file read retires them.
#include <algorithm>

#include "document/snapshotReaders.h"
#include "editing/blockStore.h"
#include "editing/editContext.h"
#include "editing/figureHistory.h"

namespace tumbla {

namespace {

blockStore& storeOf(editHistory& h) {
    if (!h.blocks) h.blocks = std::make_shared<blockStore>(*h.tasks);
    return *h.blocks;
}

std::size_t keptBytesOf(const editHistory& h) { return h.blocks ? h.blocks->keptBytes.load() : 0; }

// Keeps no more freed memory than one snapshot may need, nor more than
// leaves the history within its bound, and has that much ready for the
// next snapshot. Called wherever blocks may have been freed.
void trimKept(editHistory& h) {
    if (!h.blocks) return;
    const std::size_t live = h.bytes() - keptBytesOf(h);
    const std::size_t most = live < h.byteLimit ? std::min(h.blocks->keepAtMost, h.byteLimit - live) : 0;
    h.blocks->keepNoMoreThan(most);
    h.blocks->prepareUpTo(most);
}

// Kept memory that cannot be freed, in a region of which a block is still
// in use, counts against the bound as well: steps farthest from the present
// go until the history fits, as long as each stack keeps its newest step.
void keepWithinBound(editHistory& h) {
    trimKept(h);
    for (std::deque<historyStep>* steps : {&h.undoSteps, &h.redoSteps})
        while (steps->size() > 1 && h.bytes() > h.byteLimit) {
            steps->pop_front();
            trimKept(h);
        }
}

}  // namespace

namespace {

// What a change may touch besides balls.
enum touches : unsigned {
    touchesBallsOnly = 0,
    touchesLists = 1,         // adds or removes links, tensions or virtual links
    touchesLinkValues = 2,    // a field of a link or virtual link
    touchesTensionValues = 4  // a field of a tension
};

// Makes the next snapshot read again what the change may touch.
void noteTouched(editHistory& h, unsigned touched) {
    ++h.editsMade;
    if (touched != touchesBallsOnly) h.structureCurrent = false;
    if (touched & touchesLinkValues) h.linkValuesCurrent = false;
    if (touched & touchesTensionValues) h.tensionValuesCurrent = false;
}

}  // namespace

// Whether the links, tensions and virtual links the last snapshot read still
// describe the figure. Removing stray balls takes links and tensions without
// a hook; it always shortens a list.
bool figureHistory::structureReusable() const {
    const figureSnapshot& last = h.last;
    return h.structureCurrent && last.links.size() == e.fig.allLinks.size() &&
           last.tensions.size() == e.fig.allTensions.size() && last.virtualLinks.size() == e.fig.virtualLinks.size();
}

// The most a snapshot of the figure as it is now adds to the history.
std::size_t figureHistory::snapshotBytes() const {
    return sizeof(historyStep) +
           figureSnapshot::bytesFor(e.fig.allBalls.size(), e.fig.allLinks.size(), e.fig.allTensions.size(), e.fig.virtualLinks.size());
}

// Takes the figure before a change: once per frame, and not while a Play
// run gathers everything done in it.
void figureHistory::recordChange(unsigned touched) {
    const bool partOfRun = e.mode == figureMode::play && h.playOpen;
    if (!partOfRun) h.playOpen = false;
    if (!partOfRun && !h.hasPending) {
        const std::size_t most = snapshotBytes();
        storeOf(h).keepAtMost = most;
        // Redo steps are dropped first: the change is about to make them void.
        if (h.makeRoom(most, true)) {
            h.pending.mode = e.mode;
            h.pending.version = h.version;
            captureFigure(h.pending.figure);
            h.hasPending = true;
        } else {
            h.clear();  // a figure larger than the whole budget has no history
        }
    }
    noteTouched(h, touched);
    h.newVersion();
}

// Moves one step from one stack to the other: the figure as it is now goes
// onto the other stack, the step's figure is restored.
bool figureHistory::travel(std::deque<historyStep>& from, std::deque<historyStep>& to, bool forward) {
    if (h.hasPending) endFrame();
    if (from.empty()) return false;
    historyStep step = std::move(from.back());
    from.pop_back();
    ++h.editsMade;

    historyStep now;
    now.play = step.play;
    now.changesFileName = step.changesFileName;
    now.mode = e.mode;
    now.version = h.version;
    const std::size_t most = snapshotBytes();
    storeOf(h).keepAtMost = most;
    const bool kept = h.makeRoom(most, false);
    if (kept) captureFigure(now.figure);

    restoreFigure(step.figure);
    if (step.changesFileName) fileName = step.figure.fileName;
    if (step.play) e.mode = step.mode;
    h.version = step.version;
    if (kept) to.push_back(std::move(now));
    keepWithinBound(h);
    h.heldOpen = 0;
    // A run redone into Play mode goes on: what is done in it joins it.
    h.playOpen = forward && step.play && e.mode == figureMode::play;
    return true;
}

std::size_t figureSnapshot::bytesFor(std::size_t balls, std::size_t links, std::size_t tensions,
                                     std::size_t virtualLinks) {
    // Every chunk but the last of a list holds chunkMinimum records or more.
    auto chunksOf = [](std::size_t n) { return n / chunkMinimum + 1; };
    // Each chunk: its place in the list, and two blocks, each with its shared
    // count, the identity with two allocations of records and the values
    // with one.
    constexpr std::size_t perChunk = sizeof(ballRecords::chunk) + 2 * sharedCountCost + 5 * allocationCost +
                                     sizeof(identityBlock<ballFixed>) + sizeof(blockVector<ballValues>);
    auto bytesOf = [&](std::size_t n, std::size_t recordBytes) { return n * recordBytes + chunksOf(n) * perChunk; };
    constexpr std::size_t serialBytes = sizeof(std::uint64_t);
    return bytesOf(balls, serialBytes + sizeof(ballFixed) + sizeof(ballValues)) +
           bytesOf(links, serialBytes + sizeof(linkFixed) + sizeof(linkValues)) +
           bytesOf(virtualLinks, serialBytes + sizeof(linkFixed) + sizeof(linkValues)) +
           bytesOf(tensions, serialBytes + sizeof(tensionFixed) + sizeof(tensionValues));
}

std::size_t editHistory::bytes() const {
    std::size_t total = (blocks ? blocks->bytes.load() : 0) + keptBytesOf(*this) + last.listBytes();
    if (hasPending) total += sizeof(historyStep) + pending.figure.listBytes();
    for (const historyStep& s : undoSteps) total += sizeof(historyStep) + s.figure.listBytes();
    for (const historyStep& s : redoSteps) total += sizeof(historyStep) + s.figure.listBytes();
    return total;
}

bool editHistory::makeRoom(std::size_t extraBytes, bool redoFirst) {
    // The memory kept from freed blocks is left out: the new step reuses it,
    // and what it does not is freed after it.
    auto fits = [&] {
        const std::size_t steps = undoSteps.size() + redoSteps.size() + (hasPending ? 1 : 0);
        return bytes() - keptBytesOf(*this) + extraBytes <= byteLimit && steps + 1 <= stepLimit;
    };
    std::deque<historyStep>& first = redoFirst ? redoSteps : undoSteps;
    std::deque<historyStep>& second = redoFirst ? undoSteps : redoSteps;
    while (!fits()) {
        // The front of each stack is the step farthest from the present.
        if (!first.empty()) {
            first.pop_front();
        } else if (!second.empty()) {
            second.pop_front();
        } else if (last.balls.size() || last.links.size() || last.tensions.size() || last.virtualLinks.size()) {
            last = figureSnapshot{};  // kept only for sharing
            structureCurrent = false;
        } else {
            return false;
        }
    }
    return true;
}

void editHistory::commitPending() {
    if (!hasPending) return;
    redoSteps.clear();
    undoSteps.push_back(std::move(pending));
    pending = historyStep{};
    hasPending = false;
    while (undoSteps.size() > 1 && (undoSteps.size() > stepLimit || bytes() - keptBytesOf(*this) > byteLimit))
        undoSteps.pop_front();
    keepWithinBound(*this);
}

void editHistory::clear() {
    undoSteps.clear();
    redoSteps.clear();
    pending = historyStep{};
    hasPending = false;
    heldNow = heldOpen = 0;
    playOpen = false;
    last = figureSnapshot{};
    structureCurrent = false;
    if (blocks) blocks->keepNoMoreThan(0);
}

// Placing, linking, deleting, the kind of a ball or a link, the file
// commands: of the entities already there, only a link's kind changes;
// whatever else they do adds or removes entities.
void figureHistory::noteChange() { recordChange(touchesLists | touchesLinkValues); }

void figureHistory::noteBallChange() { recordChange(touchesBallsOnly); }

void figureHistory::noteValueChange() {
    // The angle row makes tensions anew for picked balls, and sets the
    // strength of every visible tension otherwise.
    recordChange(touchesLists | touchesLinkValues | touchesTensionValues);
}

void figureHistory::noteHeldChange(heldControl control) {
    const std::uint32_t bit = std::uint32_t{1} << control;
    unsigned touched = touchesBallsOnly;
    switch (control) {
        case heldResizeRow: touched = touchesLinkValues | touchesTensionValues; break;
        case heldLinkWidthRow:
        case heldDamagingKeys:
        case heldNormalKeys:
        case heldBackgroundKeys: touched = touchesLinkValues; break;
        // The row of every ball steps the tensions' strength; that of the
        // selected ball makes its body's tensions anew.
        case heldAngleRow: touched = touchesLists | touchesTensionValues; break;
        // Links take new rest lengths, bodies new tensions.
        case heldMoveDrag: touched = touchesLists | touchesLinkValues; break;
        default: break;
    }
    h.heldNow |= bit;
    if (h.heldOpen & bit) {
        // The hold goes on: same step.
        noteTouched(h, touched);
        h.newVersion();
        return;
    }
    recordChange(touched);
}

void figureHistory::noteValuesLimited(bool links, bool tensions) {
    noteTouched(h, (links ? touchesLinkValues : touchesBallsOnly) | (tensions ? touchesTensionValues : touchesBallsOnly));
}

void figureHistory::noteFileChange() {
    if (!h.fileNoted) {
        h.fileNoted = true;
        h.nameAtFileNote = fileName;
    }
    noteChange();
}

void figureHistory::dropUnchangedStep() {
    if (!h.hasPending || h.pending.play) return;
    figureSnapshot now;
    captureFigure(now);
    if (!(now == h.pending.figure)) return;
    // The figure is as it was: so is its version, saved or not.
    if (h.savedVersion == h.version) h.savedVersion = h.pending.version;
    h.version = h.pending.version;
    h.pending = historyStep{};
    h.hasPending = false;
    trimKept(h);
}

void figureHistory::noteMotion() { h.newVersion(); }

void figureHistory::notePlay() {
    // Entering Play regroups but changes no link, tension or virtual link.
    noteBallChange();
    if (!h.hasPending) return;
    h.pending.play = true;
    h.playOpen = true;
}

void figureHistory::endFrame() {
    const bool nameChanged = h.fileNoted && fileName != h.nameAtFileNote;
    if (h.hasPending) {
        if (nameChanged) h.pending.changesFileName = true;
        h.commitPending();
        h.heldOpen = h.heldNow;
    } else {
        // A file read during a run changes the run's step.
        if (nameChanged && h.playOpen && !h.undoSteps.empty()) h.undoSteps.back().changesFileName = true;
        h.heldOpen &= h.heldNow;
    }
    h.heldNow = 0;
    h.fileNoted = false;
}

void figureHistory::endStepWithinFrame() {
    // A change taken as a step of its own, as each of several presses read
    // in one frame is: the next change of the frame starts a new step.
    h.commitPending();
}

bool figureHistory::undo() { return travel(h.undoSteps, h.redoSteps, false); }

bool figureHistory::redo() { return travel(h.redoSteps, h.undoSteps, true); }

void figureHistory::captureFigure(figureSnapshot& s) {
    storeOf(h);
    if (!h.readers) h.readers = makeSnapshotReaders();
    knownSince known;
    known.structure = structureReusable();
    known.linkValuesCurrent = h.linkValuesCurrent;
    known.tensionValuesCurrent = h.tensionValuesCurrent;
    readSnapshot(*h.readers, *h.tasks, e.fig, e.circles, h.last, known, h.blocks, s);
    if (!known.structure) h.structureCurrent = h.linkValuesCurrent = h.tensionValuesCurrent = true;
    s.fileName = fileName;
    h.last = s;
    trimKept(h);
}

void figureHistory::restoreFigure(const figureSnapshot& s) {
    const selection::serials pickedBefore = e.picked.serialsPicked();
    e.fig.retireFigure();

    if (!h.readers) h.readers = makeSnapshotReaders();
    restoreSnapshot(*h.readers, e.fig, s, &e.circles);
    // The entities are new but have the serial numbers and fields of the
    // snapshot, which the next snapshot therefore shares whole.
    h.last = s;
    trimKept(h);
    h.structureCurrent = h.linkValuesCurrent = h.tensionValuesCurrent = true;
    // Nothing may name the entities just replaced: the pick goes over to
    // the new entities that carry its items' serial numbers, where there are
    // such.
    e.picked.clear();
    if (!pickedBefore.empty())
        e.picked.pickSerials(pickedBefore, e.fig.allBalls, {&e.fig.allLinks, &e.fig.virtualLinks});
    e.heldBall = nullptr;
    e.tools.forgetFigure();
    e.mainBall = e.fig.allBalls.empty() ? nullptr : e.fig.allBalls.front();
    e.fig.regroup();
}

}  // namespace tumbla
