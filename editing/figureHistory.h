// SPDX-License-Identifier: MIT
// The undo history as the editor drives it: the hooks that run just before
// a change to the figure, undo and redo, and the snapshots they take and
// restore. It works on what it is handed (the figure and its session, the
// stacks, the name of the file the figure belongs to) and keeps nothing of
// its own, so the editor makes one wherever it needs it.
//
// All changes of one frame are one step; so is one hold of a held control,
// and a Play run from entering Play until the next change back in Draw mode.
#pragma once

#include <string>

#include "document/snapshot.h"
#include "editing/history.h"

namespace tumbla {

class editContext;

class figureHistory {
public:
    figureHistory(editContext& edit, editHistory& history, std::string& fileName)
        : e(edit), h(history), fileName(fileName) {}

    void noteChange();
    void noteBallChange();  // a change that leaves links, tensions and virtual links alone
    void noteValueChange();  // a typed value: any field of a ball, link or tension
    void noteHeldChange(heldControl control);
    void noteFileChange();  // a file command, which may change the file name
    void noteValuesLimited(bool links, bool tensions);  // values put back within their limits: no step
    void dropUnchangedStep();  // after a file command: no step when it changed nothing
    void notePlay();           // entering Play mode
    void noteMotion();         // the figure moved without a step (Play, stray balls)
    void endFrame();           // the frame's step joins the undo stack
    void endStepWithinFrame();
    bool undo();
    bool redo();
    void captureFigure(figureSnapshot& snapshot);
    void restoreFigure(const figureSnapshot& snapshot);

    // Changes made otherwise than by the figure's own motion, so far.
    std::uint64_t editsMade() const { return h.editsMade; }

private:
    void recordChange(unsigned touched);
    bool travel(std::deque<historyStep>& from, std::deque<historyStep>& to, bool forward);
    bool structureReusable() const;
    std::size_t snapshotBytes() const;

    editContext& e;
    editHistory& h;
    std::string& fileName;
};

}  // namespace tumbla
