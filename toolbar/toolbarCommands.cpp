// SPDX-License-Identifier: MIT
// The toolbar's command step: presses of its buttons and the Delete keys
// become changes of the scene, the settings, the view and the mode; then
// every value is kept within its limits.
//
// The "+" and "-" buttons of the value rows act in every frame they are held.
// Every other button acts once per press: only while the left button was up
// at the end of the previous command step, so holding a button, or sliding
// onto it with the button down, does not repeat it. A button whose label
// names its command (mode, anchor, roll, delete) also waits for a new label
// to settle, so that the second click of a double click never gives the
// command the first click has just put there ("Delete Everything" after
// "Delete Selected Item").
#include <algorithm>
#include <initializer_list>
#include <optional>

#include "editing/commandTable.h"
#include "editing/editContext.h"
#include "editing/view.h"
#include "toolbar/toolbarPanel.h"

namespace tumbla {

namespace {

// One step of a value row: up multiplies by the step, down divides by it.
void stepValue(double& v, bool up) {
    if (up)
        v *= valueStep;
    else
        v /= valueStep;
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

void toolbarPanel::runCommands() {
    editContext& e = *editor;
    toolbarPanel& t = *this;
    // Asked only while a row is held: the answer walks the whole pick.
    std::optional<bool> everythingPicked;
    auto actsOnEverything = [&] {
        if (!everythingPicked) everythingPicked = e.pickIsEveryActiveItem();
        return *everythingPicked;
    };
    const bool linkRowOnAll =
        !e.picked.selectedLink ||
        (anyHeld({&t.linkWidthPlus, &t.linkWidthMinus}) && actsOnEverything());
    const bool ballRowsOnAll =
        !e.picked.selectedBall || (anyHeld({&t.ballMassPlus, &t.ballMassMinus, &t.ballSizePlus,
                                            &t.ballSizeMinus, &t.anglePlus, &t.angleMinus}) &&
                                   actsOnEverything());

    valueRow(t.resizePlus, t.resizeMinus, [&](bool up) {
        if (!e.fig.activeBalls.empty()) e.noteHeldChange(heldResizeRow);
        for (ball* b : e.fig.activeBalls) stepValue(b->radius, up);
        for (link* l : e.fig.activeLinks) {
            stepValue(l->restLength, up);
            stepValue(l->width, up);
        }
        for (tension* s : e.fig.activeTensions) stepValue(s->strength, up);
    });

    if (linkRowOnAll)
        valueRow(t.linkWidthPlus, t.linkWidthMinus, [&](bool up) {
            if (!e.fig.activeLinks.empty()) e.noteHeldChange(heldLinkWidthRow);
            for (link* l : e.fig.activeLinks) stepValue(l->width, up);
            stepValue(e.newLinkWidth, up);
        });

    if (ballRowsOnAll) {
        valueRow(t.ballMassPlus, t.ballMassMinus, [&](bool up) {
            if (!e.fig.activeBalls.empty()) e.noteHeldChange(heldBallMassRow);
            for (ball* b : e.fig.activeBalls) stepValue(b->mass, up);
            stepValue(e.newBallMass, up);
        });
        valueRow(t.ballSizePlus, t.ballSizeMinus, [&](bool up) {
            if (!e.fig.activeBalls.empty()) e.noteHeldChange(heldBallSizeRow);
            for (ball* b : e.fig.activeBalls) stepValue(b->radius, up);
            stepValue(e.newBallSize, up);
        });
        valueRow(t.anglePlus, t.angleMinus, [&](bool up) {
            if (!e.fig.activeBalls.empty()) e.noteHeldChange(heldAngleRow);
            for (ball* b : e.fig.activeBalls) stepValue(b->angleStrength, up);
            for (tension* s : e.fig.activeTensions) stepValue(s->strength, up);
            stepValue(e.newAngleStrength, up);
        });
    }

    // With a ball selected the rows act on every picked ball, and the link
    // width row on every picked link; a pick of everything in view is
    // nothing less than everything, and takes the steps above.
    if (!ballRowsOnAll) {
        valueRow(t.anglePlus, t.angleMinus, [&](bool up) {
            e.noteHeldChange(heldAngleRow);
            e.picked.forEachBall([&](ball* b) { stepValue(b->angleStrength, up); });
            e.rebuildTensionsOf(e.pickedBalls());  // the tensions take the new strength
            stepValue(e.newAngleStrength, up);
        });
        valueRow(t.ballSizePlus, t.ballSizeMinus, [&](bool up) {
            e.noteHeldChange(heldBallSizeRow);
            e.picked.forEachBall([&](ball* b) { stepValue(b->radius, up); });
            stepValue(e.newBallSize, up);
        });
        valueRow(t.ballMassPlus, t.ballMassMinus, [&](bool up) {
            e.noteHeldChange(heldBallMassRow);
            e.picked.forEachBall([&](ball* b) { stepValue(b->mass, up); });
            stepValue(e.newBallMass, up);
        });
    }

    if (!linkRowOnAll)
        valueRow(t.linkWidthPlus, t.linkWidthMinus, [&](bool up) {
            e.noteHeldChange(heldLinkWidthRow);
            e.picked.forEachLink([&](link* l) { stepValue(l->width, up); });
            stepValue(e.newLinkWidth, up);
        });

    if (leftUpAtLastStep &&
        anyHeld({&t.ballSizePlus, &t.ballSizeMinus, &t.ballMassPlus, &t.ballMassMinus}))
        e.sayMainBallKeepsSizeAndMass();

    valueRow(t.zoomPlus, t.zoomMinus, [&](bool up) { stepValue(e.zoom, up); });
    // The gravity row's "+" and "-" have no action: gravity is a constant.

    if (leftUpAtLastStep) {
        // The kind, anchor and roll buttons are placed only while something
        // is selected; out of that state they keep an old placement and must
        // not act. What the selected ball or link becomes, every picked one
        // of its kind becomes, as the button's label promised.
        const bool kindPressed = !e.picked.empty() && t.kindButton.held(mouseLeft);
        if (kindPressed) e.noteChange();
        if (kindPressed && e.picked.selectedBall) {
            const entityKind next = nextBallKind(e.picked.selectedBall->kind);
            e.picked.forEachBall([&](ball* b) { b->kind = next; });
        }
        if (kindPressed && e.picked.selectedLink) {
            const entityKind next = nextLinkKind(e.picked.selectedLink->kind);
            e.picked.forEachLink([&](link* l) {
                if (l->kind != entityKind::virtualLink && next != entityKind::virtualLink)
                    l->kind = next;
            });
        }
        if (e.picked.selectedBall) {
            const bool anchorPressed = t.anchorButton.heldOnSettledLabel(mouseLeft);
            if (anchorPressed) {
                e.noteBallChange();
                const bool release = e.picked.selectedBall->anchored == anchoring::anchored;
                e.picked.forEachBall([&](ball* b) {
                    if (release) {
                        b->anchored = anchoring::free;
                    } else {
                        b->anchored = anchoring::anchored;
                        b->anchorX = b->x;
                        b->anchorY = b->y;
                    }
                });
            }
            // Everything picked leaves the setting as no pick would, until
            // an anchor press says what new balls should be.
            const anchoring anchored = e.picked.selectedBall->anchored;
            if (anchorPressed || e.newBallAnchored == anchored || !actsOnEverything())
                e.newBallAnchored = anchored;
        }
        if (e.picked.selectedBall && t.rollButton.heldOnSettledLabel(mouseLeft)) {
            e.noteBallChange();
            const rolling rolls = e.picked.selectedBall->rolls == rolling::rolls ? rolling::friction : rolling::rolls;
            e.picked.forEachBall([&](ball* b) { b->rolls = rolls; });
        }
        if (t.modeButton.heldOnSettledLabel(mouseLeft)) e.toggleMode();

        if (e.io.keyDown(keyDelete) || e.io.keyDown(keyBackspace)) e.deleteSelection();
        if (t.deleteButton.heldOnSettledLabel(mouseLeft)) {
            if (e.picked.empty())
                e.deleteEveryActiveBall();
            else
                e.deleteSelection();
        }
        if (t.selectButton.held(mouseLeft)) e.pickEveryActiveItem();
        openValueFieldOnDoubleClick();
        for (const command& c : commandTable())
            if (c.file != fileCommand::none && buttonOf(c.file).held(mouseLeft))
                e.runFileCommand(c.file);
    }

    leftUpAtLastStep = !e.io.mouseDown(mouseLeft);
    e.enforceDrawWhenEmpty();
    e.clampValues();
}

}  // namespace tumbla
