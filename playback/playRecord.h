// SPDX-License-Identifier: MIT
// A Play run kept so that it can run backwards.
//
// The step is deterministic, so a frame of the run is the frame of a key
// before it stepped on with the inputs recorded since. The record keeps
//   - key frames: every keyEvery frames, the motion of every ball (what a
//     step changes: position, velocity, the position before the step) and
//     the main ball's jump, and at each key the figure whose structure and
//     other values that motion belongs to (an epoch: the run's start, and
//     the figure after each change made otherwise than by the step);
//   - the input of every step since the first key;
//   - a ring of the frames just before the one shown, ready to show.
// Rewinding shows the ring's frames one a frame while a figure of its own
// re-runs the steps from the key before, one step a frame, into the frames
// the rewind reaches next: each earlier frame costs about one step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "document/sessionState.h"
#include "document/snapshot.h"
#include "physics/figure.h"

namespace tumbla {

struct snapshotReaders;

// What a step changes in a ball.
struct ballStepValues {
    double x, y, vx, vy, prevX, prevY;
};

// The main ball's values its rules set in every step, whatever a change
// made of them.
struct mainBallRules {
    entityKind kind = entityKind::normal;
    rolling rolls = rolling::friction;
    anchoring anchored = anchoring::free;
    double mass = 0.0, radius = 0.0;
};

// The figure's motion and the view at the end of one frame; the balls in
// the order of the figure's list.
struct frameMotion {
    std::vector<ballStepValues> balls;
    mainBallRules mainBall;
    int jumpState = 0;
    viewState view;
};

// What one frame's step took from the editor. The step's own input keeps
// its values; its pointers and spans are left empty, for they name balls of
// the live figure: the balls that matter are named by their place in the
// figure's list at that moment, -1 for none.
struct recordedStep {
    stepInput input;        // activeView: the rectangle the frame simulated last
    int heldAtMasses = -1;  // the held ball when the effective masses were set
    int heldAtStep = -1;    // the held ball the step carried
    viewState viewAfter;    // the view at the end of the frame
};

// The input with every pointer and span emptied: only its values are kept.
stepInput valuesOf(const stepInput& in);

void readMotion(const figure& f, frameMotion& m);
void applyMotion(figure& f, const frameMotion& m);
// One frame of a Play run, as the editor's frame runs it on its figure.
void replayStep(figure& f, const recordedStep& step);

class playRecord {
public:
    // Not copied: it holds a figure of its own.
    playRecord();
    ~playRecord();

    // Bounds: the frames kept (60 s at the frame pacing's 63 a second), and
    // the memory of the record; a large figure's run is kept for less time.
    int framesKept = 3780;
    std::size_t byteLimit = std::size_t{128} << 20;

    bool running() const { return !keys.empty(); }
    int frame() const { return current; }  // the frame the live figure shows
    int firstFrame() const { return keys.empty() ? 0 : keys.front().frame; }
    int lastFrame() const { return last; }
    int keySpacing() const { return keyEvery; }
    std::size_t bytes() const;

    // Frame 0 of a run: the live figure as it is, `now` a snapshot of it.
    void startRun(const figure& live, figureSnapshot now, const viewState& view);
    void clear();
    // The live figure took a step from the current frame; what followed the
    // current frame is replaced.
    void noteStep(const figure& live, const recordedStep& step);
    // The live figure changed otherwise at the current frame (an edit, a ball
    // fallen out of the world): `now` is a snapshot of it as it is.
    void noteEdit(const figure& live, figureSnapshot now, const viewState& view);
    // Whether the live figure still has the lists of the frame it shows.
    bool sameStructure(const figure& live) const;

    // The frame before the current one becomes current. The live figure is
    // to be restored from `restoreFirst` when that is not null, then take
    // `motion`.
    struct shownFrame {
        const frameMotion* motion;
        const figureSnapshot* restoreFirst;
    };
    shownFrame stepBack();
    // At most one step of the record's own figure toward the frames a
    // rewind shows next.
    void prepareEarlierFrames();

    // How often stepBack had to re-run a frame it needed at once (for the
    // benchmark: none, once a rewind is under way).
    int framesComputedOnDemand = 0;

private:
    struct epoch {
        figureSnapshot figure;
        std::size_t bytes = 0;
    };
    struct keyFrame {
        int frame = 0;
        std::shared_ptr<const epoch> structure;
        frameMotion motion;
    };
    struct ringSlot {
        int frame = -1;
        frameMotion motion;
    };

    std::size_t keyAtOrBefore(int frame) const;
    const recordedStep& stepInto(int frame) const;
    ringSlot& slotOf(int frame);
    bool ready(int frame) const;
    void truncateAfter(int frame);
    void addKey(int frame, std::shared_ptr<const epoch> structure, const frameMotion& motion);
    void dropOldKeys();
    void rebuildReplay(std::size_t key);
    void warmReplay(std::size_t key);
    void resetReplay(std::size_t key);
    void replayOnce();
    void computeNow(int frame);
    std::size_t motionBytes() const;

    std::deque<keyFrame> keys;       // by frame; the first is the earliest frame kept
    std::deque<recordedStep> steps;  // steps[i] makes frame firstFrame() + 1 + i
    std::vector<ringSlot> ring;      // frame f in ring[f % ring.size()]
    int current = 0, last = 0;
    int keyEvery = 32;
    std::size_t ballsAtStart = 0;
    std::shared_ptr<const epoch> liveEpoch;
    std::vector<std::vector<ballStepValues>> spare;  // the ball memory of dropped keys

    // The record's own figure, at replayFrame of replayEpoch (-1: none).
    figure replay;
    std::shared_ptr<snapshotReaders> readers;
    std::shared_ptr<const epoch> replayEpoch;
    int replayFrame = -1;
};

}  // namespace tumbla
