// SPDX-License-Identifier: MIT
// Where the editor meets its figure each frame: what the view shows is what
// the figure simulates, what the editor names is what the figure keeps, and
// the pointer, the keys and the mode become the input of the figure's step.
#include <algorithm>

#include "app/editorState.h"

namespace tumbla {

ball* editorState::newBall() {
    ball* b = new ball;
    b->prevX = io.randomInt(0, 800);
    b->prevY = io.randomInt(0, 600);
    b->x = b->prevX;
    b->y = b->prevY;
    for (int& c : b->colour) c = io.randomInt(0, 255);
    return b;
}

link* editorState::newLink() {
    link* l = new link;
    for (int& c : l->colour) c = io.randomInt(0, 255);
    return l;
}

namespace {

// The editor in the middle of its figure's step: its own work there, and
// after each part the input as the editor then has it (a tool may change
// the mode, an undo the main ball, a grab the held ball).
class editorStepHooks final : public stepHooks {
public:
    editorStepHooks(editorState& e, editorState::stepParts& between) : e(e), between(between) {}

    void simulatedSetReady(stepInput& in) override {
        between.look(e);
        e.takeStepState(in);
    }
    afterHook beforeMotion(stepInput& in, std::size_t removed) override {
        if (removed > 0) e.noteMotion();
        between.edit(e);
        return e.readyForMotion(in);
    }
    void beforeHeldBallCarried(const stepInput&) override {
        e.noteBallChange();  // joins the run's undo step
    }

private:
    editorState& e;
    editorState::stepParts& between;
};

}  // namespace

void editorState::stepFigure(stepParts& between) {
    gatherNamed();
    stepInput in;
    in.activeView = visibleWorld();
    in.namedBalls = namedBalls;
    in.namedLinks = namedLinks;
    in.heldAtStart = heldBall;
    takeStepState(in);
    playback.pending.input.activeView = in.activeView;
    playback.pending.heldAtMasses = placeInFigure(heldBall);
    editorStepHooks hooks(*this, between);
    in.hooks = &hooks;
    const stepEnd end = fig.step(in);
    motionStep.hooks = nullptr;  // they end with this call
    if (end == stepEnd::held) return;
    afterFigureStep(motionStep);
}

void editorState::resumeHeldStep(stepParts& rest) {
    rest.edit(*this);
    if (readyForMotion(motionStep) == afterHook::hold) return;
    editorStepHooks hooks(*this, rest);
    motionStep.hooks = &hooks;  // the held step's hooks were the held frame's
    fig.resumeStep(motionStep);
    motionStep.hooks = nullptr;
    afterFigureStep(motionStep);
}

// A file choice still open holds the step here, where a modal dialog would
// have held it: the figure does not move until its answer resumes the frame.
afterHook editorState::readyForMotion(stepInput& in) {
    if (!choosingFile()) takeStepState(in);
    motionStep = in;
    return choosingFile() ? afterHook::hold : afterHook::goOn;
}

void editorState::afterFigureStep(const stepInput& taken) {
    if (taken.holdStill) return;
    const motionInput& moved = taken.motion;
    if (moved.mode == figureMode::play) notePlayStep(taken);
    if (moved.mode == figureMode::play && !fig.allBalls.empty()) noteMotion();
}

void editorState::takeStepState(stepInput& in) {
    in.holdStill = playHoldsStill();
    in.motion = frameInput();
}

void editorState::activateBodies() {
    fig.activateBodies(visibleWorld());
    playback.pending.input.activeView = visibleWorld();
}

void editorState::gatherNamed() {
    namedBalls.clear();
    namedLinks.clear();
    namedBalls.insert(namedBalls.end(), {mainBall, heldBall});
    tools.link.addNamed(namedBalls, namedLinks);
    picked.forgetRemoved();
    picked.addNamed(namedBalls, namedLinks);
    tools.drag.addNamed(namedBalls, namedLinks);
}

void editorState::collectGarbage() {
    gatherNamed();
    fig.collectGarbage(namedBalls, namedLinks);
}

void editorState::updateEffectiveMasses() {
    fig.updateEffectiveMasses(heldBall);
    playback.pending.heldAtMasses = placeInFigure(heldBall);
}

int editorState::placeInFigure(const ball* b) const {
    if (!b) return -1;
    const auto found = std::find(fig.allBalls.begin(), fig.allBalls.end(), b);
    return found == fig.allBalls.end() ? -1 : static_cast<int>(found - fig.allBalls.begin());
}

editorState::fallenBalls editorState::fallenOutOf(const std::vector<ball*>& balls) const {
    // The main ball the next frame has is the figure's first ball.
    const ball* main = fig.allBalls.empty() ? nullptr : fig.allBalls.front();
    fallenBalls fallen;
    bool allBelowFloor = true;
    for (const ball* b : balls) {
        if (!figure::isStray(*b, main)) continue;
        ++fallen.count;
        allBelowFloor = allBelowFloor && b->y > worldFloor;
    }
    fallen.where = allBelowFloor ? "below the floor" : "out of the world";
    return fallen;
}

void editorState::clearScene() {
    fig.clearScene();
    forgetCirclesOfGoneBalls();
    viewCentreX = 0.0;
    viewCentreY = 350.0;
    zoom = 1.0;
    newLinkWidth = 6.0;
    newAngleStrength = 300.0;
    newBallAnchored = anchoring::anchored;
    newBallSize = 20.0;
    newBallMass = 1.0;
    currentFileName = "";
}

motionInput editorState::frameInput() {
    motionInput in;
    in.mode = mode;
    in.timeStep = timeStep;
    in.heldBall = heldBall;
    if (heldBall) {
        in.targetX = pointerWorldX();
        in.targetY = pointerWorldY();
    }
    in.mainBall = mainBall;
    in.pushLeft = io.keyDown(keyLeft);
    in.pushRight = io.keyDown(keyRight);
    in.jump = io.keyDown(keySpace);
    // The sides from the centre and zoom as they are now (the zoom row may
    // have changed them since the view step); top and bottom as it left them.
    in.view.right = viewCentreX + (drawAreaWidth / 2.0) / zoom;
    in.view.left = viewCentreX - (drawAreaWidth / 2.0) / zoom;
    in.view.top = viewTop;
    in.view.bottom = viewBottom;
    return in;
}

}  // namespace tumbla
