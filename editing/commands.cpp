// SPDX-License-Identifier: MIT
// The command step: toolbar presses and the Delete keys become changes of the
// scene, the settings, the view and the mode; then every value is kept
// within its limits.
//
// The "+" and "-" buttons of the value rows act in every frame they are held.
// Every other button acts once per press: only while mouseReleased says the
// left button was up at the end of the previous command step, so holding a
// button, or sliding onto it with the button down, does not repeat it. A
// button whose label names its command (mode, anchor, roll, delete) also
// waits for a new label to settle, so that the second click of a double
// click never gives the command the first click has just put there ("Delete
// Everything" after "Delete Selected Item").
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/editorState.h"
#include "editing/view.h"
#include "physics/valueLimits.h"

namespace tumbla {

namespace {

// One step of a value row: up multiplies by the step, down divides by it.
void stepValue(double& v, bool up) {
    if (up)
        v *= valueStep;
    else
        v /= valueStep;
}

// Highest limit first, then lowest. True when the value changed.
bool limit(double& v, valueRange range) {
    const double was = v;
    if (v > range.highest) v = range.highest;
    if (v < range.lowest) v = range.lowest;
    return !(v == was || (v != v && was != was));
}

entityKind nextBallKind(entityKind k) {
    switch (k) {
        case entityKind::normal: return entityKind::background;
        case entityKind::background: return entityKind::damaging;
        case entityKind::damaging: return entityKind::normal;
        default: return k;
    }
}

entityKind nextLinkKind(entityKind k) {
    switch (k) {
        case entityKind::normal: return entityKind::background;
        case entityKind::background: return entityKind::damaging;
        case entityKind::damaging: return entityKind::stop;
        case entityKind::stop: return entityKind::normal;
        default: return k;  // a virtual link stays virtual
    }
}

// The "+" and "-" of one row: calls act(true) while "+" is held and
// act(false) while "-" is held, "+" first.
template <typename Act>
void valueRow(toolbarButton& plus, toolbarButton& minus, Act act) {
    if (plus.held(mouseLeft)) act(true);
    if (minus.held(mouseLeft)) act(false);
}

bool anyHeld(std::initializer_list<toolbarButton*> buttons) {
    return std::any_of(buttons.begin(), buttons.end(),
                       [](toolbarButton* b) { return b->held(mouseLeft); });
}

}  // namespace

void editorState::toggleMode() {
    if (mode == figureMode::draw) notePlay();
    if (mode == figureMode::draw) picked.selectedBall = nullptr;
    picked.selectedLink = nullptr;
    picked.clearMore();
    if (mode == figureMode::draw) fig.regroup();
    mode = mode == figureMode::draw ? figureMode::play : figureMode::draw;
}

void editorState::handleToolbarCommands() {
    toolbarPanel& t = *toolbar;
    // Asked only while a row is held: the answer walks the whole pick.
    std::optional<bool> everythingPicked;
    auto actsOnEverything = [&] {
        if (!everythingPicked) everythingPicked = pickIsEveryActiveItem();
        return *everythingPicked;
    };
    const bool linkRowOnAll =
        !picked.selectedLink ||
        (anyHeld({&t.linkWidthPlus, &t.linkWidthMinus}) && actsOnEverything());
    const bool ballRowsOnAll =
        !picked.selectedBall || (anyHeld({&t.ballMassPlus, &t.ballMassMinus, &t.ballSizePlus,
                                          &t.ballSizeMinus, &t.anglePlus, &t.angleMinus}) &&
                                 actsOnEverything());

    valueRow(t.resizePlus, t.resizeMinus, [&](bool up) {
        if (!fig.activeBalls.empty()) noteHeldChange(heldResizeRow);
        for (ball* b : fig.activeBalls) stepValue(b->radius, up);
        for (link* l : fig.activeLinks) {
            stepValue(l->restLength, up);
            stepValue(l->width, up);
        }
        for (tension* s : fig.activeTensions) stepValue(s->strength, up);
    });

    if (linkRowOnAll)
        valueRow(t.linkWidthPlus, t.linkWidthMinus, [&](bool up) {
            if (!fig.activeLinks.empty()) noteHeldChange(heldLinkWidthRow);
            for (link* l : fig.activeLinks) stepValue(l->width, up);
            stepValue(newLinkWidth, up);
        });

    if (ballRowsOnAll) {
        valueRow(t.ballMassPlus, t.ballMassMinus, [&](bool up) {
            if (!fig.activeBalls.empty()) noteHeldChange(heldBallMassRow);
            for (ball* b : fig.activeBalls) stepValue(b->mass, up);
            stepValue(newBallMass, up);
        });
        valueRow(t.ballSizePlus, t.ballSizeMinus, [&](bool up) {
            if (!fig.activeBalls.empty()) noteHeldChange(heldBallSizeRow);
            for (ball* b : fig.activeBalls) stepValue(b->radius, up);
            stepValue(newBallSize, up);
        });
        valueRow(t.anglePlus, t.angleMinus, [&](bool up) {
            if (!fig.activeBalls.empty()) noteHeldChange(heldAngleRow);
            for (ball* b : fig.activeBalls) stepValue(b->angleStrength, up);
            for (tension* s : fig.activeTensions) stepValue(s->strength, up);
            stepValue(newAngleStrength, up);
        });
    }

    // With a ball selected the rows act on every picked ball, and the link
    // width row on every picked link; a pick of everything in view is
    // nothing less than everything, and takes the steps above.
    if (!ballRowsOnAll) {
        valueRow(t.anglePlus, t.angleMinus, [&](bool up) {
            noteHeldChange(heldAngleRow);
            picked.forEachBall([&](ball* b) { stepValue(b->angleStrength, up); });
            rebuildTensionsOf(pickedBalls());  // the tensions take the new strength
            stepValue(newAngleStrength, up);
        });
        valueRow(t.ballSizePlus, t.ballSizeMinus, [&](bool up) {
            noteHeldChange(heldBallSizeRow);
            picked.forEachBall([&](ball* b) { stepValue(b->radius, up); });
            stepValue(newBallSize, up);
        });
        valueRow(t.ballMassPlus, t.ballMassMinus, [&](bool up) {
            noteHeldChange(heldBallMassRow);
            picked.forEachBall([&](ball* b) { stepValue(b->mass, up); });
            stepValue(newBallMass, up);
        });
    }

    if (!linkRowOnAll)
        valueRow(t.linkWidthPlus, t.linkWidthMinus, [&](bool up) {
            noteHeldChange(heldLinkWidthRow);
            picked.forEachLink([&](link* l) { stepValue(l->width, up); });
            stepValue(newLinkWidth, up);
        });

    if (mouseReleased &&
        anyHeld({&t.ballSizePlus, &t.ballSizeMinus, &t.ballMassPlus, &t.ballMassMinus}))
        sayMainBallKeepsSizeAndMass();

    valueRow(t.zoomPlus, t.zoomMinus, [&](bool up) { stepValue(zoom, up); });
    // The gravity row's "+" and "-" have no action: gravity is a constant.

    if (mouseReleased) {
        // The kind, anchor and roll buttons are placed only while something
        // is selected; out of that state they keep an old placement and must
        // not act. What the selected ball or link becomes, every picked one
        // of its kind becomes, as the button's label promised.
        const bool kindPressed = !picked.empty() && t.kindButton.held(mouseLeft);
        if (kindPressed) noteChange();
        if (kindPressed && picked.selectedBall) {
            const entityKind next = nextBallKind(picked.selectedBall->kind);
            picked.forEachBall([&](ball* b) { b->kind = next; });
        }
        if (kindPressed && picked.selectedLink) {
            const entityKind next = nextLinkKind(picked.selectedLink->kind);
            picked.forEachLink([&](link* l) {
                if (l->kind != entityKind::virtualLink && next != entityKind::virtualLink) l->kind = next;
            });
        }
        if (picked.selectedBall) {
            const bool anchorPressed = t.anchorButton.heldOnSettledLabel(mouseLeft);
            if (anchorPressed) {
                noteBallChange();
                const bool release = picked.selectedBall->anchored == 1;
                picked.forEachBall([&](ball* b) {
                    if (release) {
                        b->anchored = 0;
                    } else {
                        b->anchored = 1;
                        b->anchorX = b->x;
                        b->anchorY = b->y;
                    }
                });
            }
            // Everything picked leaves the setting as no pick would, until
            // an anchor press says what new balls should be.
            const int anchored = picked.selectedBall->anchored;
            if (anchorPressed || newBallAnchored == anchored || !actsOnEverything())
                newBallAnchored = anchored;
        }
        if (picked.selectedBall && t.rollButton.heldOnSettledLabel(mouseLeft)) {
            noteBallChange();
            const int rolls = picked.selectedBall->rolls == 1 ? 0 : 1;
            picked.forEachBall([&](ball* b) { b->rolls = rolls; });
        }
        if (t.modeButton.heldOnSettledLabel(mouseLeft)) toggleMode();

        if (io.keyDown(keyDelete) || io.keyDown(keyBackspace)) deleteSelection();
        if (t.deleteButton.heldOnSettledLabel(mouseLeft)) {
            if (picked.empty())
                deleteEveryActiveBall();
            else
                deleteSelection();
        }
        if (t.selectButton.held(mouseLeft)) pickEveryActiveItem();
        openValueFieldOnDoubleClick();
        // A file command that reads nothing, or changes nothing, leaves no step.
        auto fileCommand = [&](auto command) {
            noteFileChange();
            command();
            dropUnchangedStep();
        };
        if (t.newLevelButton.held(mouseLeft)) fileCommand([&] { clearScene(); });
        if (t.revertButton.held(mouseLeft)) fileCommand([&] { revertToSaved(); });
        if (t.openButton.held(mouseLeft)) fileCommand([&] { openFigure(); });
        if (t.addObjectButton.held(mouseLeft)) fileCommand([&] { readFigureFile(readMode::add, ""); });
        if (t.saveButton.held(mouseLeft)) saveFile();
        if (t.saveAsButton.held(mouseLeft)) saveFileAs();
        if (t.saveOnScreenButton.held(mouseLeft)) saveOnScreen();
        if (t.quitButton.held(mouseLeft)) {
            keepWorkOnQuit();
            io.exitProcess(0);
        }
    }

    mouseReleased = !io.mouseDown(mouseLeft);
    enforceDrawWhenEmpty();
    clampValues();
}

void editorState::deleteEveryActiveBall() {
    if (!fig.activeBalls.empty()) noteChange();
    fig.deleteVisible(mainBall);
    mode = figureMode::draw;
}

void editorState::deleteSelection() {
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

void editorState::pickEveryActiveItem() {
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

bool editorState::pickIsEveryActiveItem() const {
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

void editorState::sayMainBallKeepsSizeAndMass() {
    if (mainBall && picked.holds(mainBall))
        showStatus("The main ball keeps its size 20 and mass 1");
}

std::string editorState::newMainBallNote(const ball* mainBefore) const {
    if (!mainBefore || !mainBefore->dead || fig.allBalls.empty()) return "";
    const ball* next = fig.allBalls.front();
    return "The ball at (" + std::to_string(std::lround(next->x)) + ", " +
           std::to_string(std::lround(next->y)) +
           ") is now the main ball: free, rolling, size 20, mass 1";
}

void editorState::sayWhichBallIsMain(const ball* mainBefore) {
    const std::string note = newMainBallNote(mainBefore);
    if (!note.empty()) showStatus(note);
}

std::vector<ball*> editorState::pickedBalls() const {
    std::vector<ball*> balls;
    picked.forEachBall([&](ball* b) { balls.push_back(b); });
    return balls;
}

void editorState::rebuildTensionsOf(const std::vector<ball*>& balls) {
    // Body by body in number order, so the tensions' order in the figure
    // does not hang on the order the balls were picked in.
    std::vector<int> bodies;
    for (const ball* b : balls) bodies.push_back(b->bodyNumber);
    std::sort(bodies.begin(), bodies.end());
    bodies.erase(std::unique(bodies.begin(), bodies.end()), bodies.end());
    for (int number : bodies) fig.rebuildTensions(number);
}

void editorState::clampValues() {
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
