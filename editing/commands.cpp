// SPDX-License-Identifier: MIT
// The edits the toolbar's buttons and the keys ask for (the mode, deleting,
// picking everything), what the status line says of the main ball, and the
// limits every value is kept within after each command step.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editing/editContext.h"
#include "physics/valueLimits.h"

namespace tumbla {

namespace {

// Highest limit first, then lowest. True when the value changed.
bool limit(double& v, valueRange range) {
    const double was = v;
    if (v > range.highest) v = range.highest;
    if (v < range.lowest) v = range.lowest;
    return !(v == was || (v != v && was != was));
}

}  // namespace

void editContext::toggleMode() {
    if (mode == figureMode::draw) notePlay();
    if (mode == figureMode::draw) picked.selectedBall = nullptr;
    picked.selectedLink = nullptr;
    picked.clearMore();
    if (mode == figureMode::draw) fig.regroup();
    mode = mode == figureMode::draw ? figureMode::play : figureMode::draw;
}

void editContext::deleteEveryActiveBall() {
    if (!fig.activeBalls.empty()) noteChange();
    fig.deleteVisible(mainBall);
    mode = figureMode::draw;
}

void editContext::deleteSelection() {
    if (pickIsEveryActiveItem()) {
        // Everything in view goes as "Delete Everything" takes it: the main
        // ball stays.
        deleteEveryActiveBall();
        picked.clearSelected();
        return;
    }
    if (!picked.empty()) noteChange();
    const ball* mainBefore = mainBall;
    if (picked.many()) {
        fig.deleteBalls(pickedBalls());
        picked.forEachLink([&](link* l) {
            if (!l->dead) fig.deleteLink(l);
        });
    } else {
        fig.deleteBall(picked.selectedBall, afterRemoval::regroup);
        fig.deleteLink(picked.selectedLink);
    }
    picked.clearSelected();
    sayWhichBallIsMain(mainBefore);
}

void editContext::pickEveryActiveItem() {
    std::vector<ball*> balls;
    std::vector<link*> links;
    // A ball or link deleted earlier in this frame is still in the active
    // lists until the next frame's rebuild.
    for (ball* b : fig.activeBalls)
        if (!b->dead) balls.push_back(b);
    for (link* l : fig.activeLinks)
        if (!l->dead) links.push_back(l);
    // The toolbar shows the first picked ball: one whose size and mass the
    // rows can change, when there is one.
    const auto shown =
        std::find_if(balls.begin(), balls.end(), [&](const ball* b) { return b != mainBall; });
    if (shown != balls.end()) std::iter_swap(balls.begin(), shown);
    // One item picked is the plain selection, which the rows, Delete and the
    // anchor setting treat otherwise than everything: with one item or none
    // in view, "Select All" leaves nothing picked, as it always did.
    if (balls.size() + links.size() < 2) {
        picked.clearSelected();
        return;
    }
    picked.pickAll(balls, links);
}

bool editContext::pickIsEveryActiveItem() const {
    // A lone picked item is the plain selection, even when it is all in view.
    if (!picked.many()) return false;
    std::size_t balls = 0;
    picked.forEachBall([&](const ball*) { ++balls; });
    if (balls != fig.activeBalls.size()) return false;  // the common answer, at once
    std::size_t links = 0;
    picked.forEachLink([&](const link* l) { links += l->kind == entityKind::virtualLink ? 0 : 1; });
    if (links != fig.activeLinks.size()) return false;
    return std::all_of(fig.activeBalls.begin(), fig.activeBalls.end(),
                       [&](const ball* b) { return picked.holds(b); }) &&
           std::all_of(fig.activeLinks.begin(), fig.activeLinks.end(),
                       [&](const link* l) { return picked.holds(l); });
}

void editContext::sayMainBallKeepsSizeAndMass() {
    if (mainBall && picked.holds(mainBall))
        showStatus("The main ball keeps its size 20 and mass 1");
}

std::string editContext::newMainBallNote(const ball* mainBefore) const {
    if (!mainBefore || !mainBefore->dead || fig.allBalls.empty()) return "";
    const ball* next = fig.allBalls.front();
    return "The ball at (" + std::to_string(std::lround(next->x)) + ", " +
           std::to_string(std::lround(next->y)) +
           ") is now the main ball: free, rolling, size 20, mass 1";
}

void editContext::sayWhichBallIsMain(const ball* mainBefore) {
    const std::string note = newMainBallNote(mainBefore);
    if (!note.empty()) showStatus(note);
}

std::vector<ball*> editContext::pickedBalls() const {
    std::vector<ball*> balls;
    picked.forEachBall([&](ball* b) { balls.push_back(b); });
    return balls;
}

void editContext::rebuildTensionsOf(const std::vector<ball*>& balls) {
    // Body by body in number order, so the tensions' order in the figure
    // does not hang on the order the balls were picked in.
    std::vector<int> bodies;
    for (const ball* b : balls) bodies.push_back(b->bodyNumber);
    std::sort(bodies.begin(), bodies.end());
    bodies.erase(std::unique(bodies.begin(), bodies.end()), bodies.end());
    for (int number : bodies) fig.rebuildTensions(number);
}

void editContext::clampValues() {
    limit(newAngleStrength, angleStrengthRange);
    limit(newBallSize, newSizeRange);
    limit(newLinkWidth, newSizeRange);
    limit(newBallMass, newMassRange);
    bool tensionsLimited = false;
    for (tension* s : fig.allTensions) tensionsLimited |= limit(s->strength, angleStrengthRange);
    for (ball* b : fig.allBalls) {
        limit(b->radius, ballRadiusRange);
        limit(b->angleStrength, angleStrengthRange);
        limit(b->mass, ballMassRange);
    }
    bool linksLimited = false;
    for (link* l : fig.allLinks) linksLimited |= limit(l->width, linkWidthRange);
    // Not a change of its own (it follows the change or the file that let
    // a value out of its limits), but the next snapshot must read it.
    if (linksLimited || tensionsLimited) noteValuesLimited(linksLimited, tensionsLimited);
}

}  // namespace tumbla
