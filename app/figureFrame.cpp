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

void editorState::activateBodies() {
    fig.activateBodies(visibleWorld());
    playback.pending.activeView = visibleWorld();
}

void editorState::collectGarbage() {
    namedBalls.clear();
    namedLinks.clear();
    namedBalls.insert(namedBalls.end(), {mainBall, heldBall, linkEnds[0], linkEnds[1]});
    picked.forgetRemoved();
    picked.addNamed(namedBalls, namedLinks);
    drag.addNamed(namedBalls, namedLinks);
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

void editorState::removeStrayBalls() {
    // A paused run holds still: what fell out of the world in the last step
    // goes when the next step begins, as it would have.
    if (playHoldsStill()) return;
    const std::size_t before = fig.allBalls.size();
    fig.removeStrayBalls(mainBall);
    if (fig.allBalls.size() != before) noteMotion();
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
    viewCentreX = 0.0;
    viewCentreY = 350.0;
    zoom = 1.0;
    newLinkWidth = 6.0;
    newAngleStrength = 300.0;
    newBallAnchored = 1;
    newBallSize = 20.0;
    newBallMass = 1.0;
    currentFileName = "";
}

stepInput editorState::frameInput() {
    stepInput in;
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

void editorState::applyMainBallRules() {
    // A paused frame takes no step, so neither the arrows nor Space act;
    // but an edit made while paused must not leave the main ball as no
    // running frame could (a save would write it so).
    if (playHoldsStill()) {
        if (mainBall) fig.keepMainBallAsItIs(*mainBall);
        return;
    }
    fig.applyMainBallRules(frameInput());
}

void editorState::physicsStep() {
    if (playHoldsStill()) {
        moveHeldBallWhilePaused();
        return;
    }
    const stepInput in = frameInput();
    fig.physicsStep(in);
    if (mode == figureMode::play) notePlayStep(in);
    if (mode == figureMode::play && !fig.allBalls.empty()) noteMotion();
}

}  // namespace tumbla
