// SPDX-License-Identifier: MIT
// The command step as a user meets it: value rows held down, once-per-press
// buttons behind the latch, deletion, kinds, anchoring, rolling, the mode,
// New Level, Quit and the limits.
#include <algorithm>
#include <functional>

#include "tests/scenario/editing_harness.h"

using namespace tumbla;

namespace {

// The factor one held frame of a value row multiplies or divides by; the tests below compare
// against it exactly rather than against rounded constants.
constexpr double f = valueStep;

// Applies n single steps one at a time, up multiplying and down dividing by f, so each
// intermediate result rounds the same way a frame-by-frame change does; the results are compared
// with EXPECT_EQ, where a single power could differ in the last bit. stepped(20.0, true, 5) is
// what five held frames of a plus row should leave on a radius of 20.
double stepped(double v, bool up, int n) {
    for (int i = 0; i < n; ++i) v = up ? v * f : v / f;
    return v;
}

// A main ball apart and a chain a-b-c (one tension at b), all in view even
// at twice the zoom; nothing selected.
struct commands : editingHarness {
    // Filled by SetUp from the figure's lists in the order the drags create them: main is ball 0,
    // the chain a, b, c is balls 1 to 3, and ab and bc are links 0 and 1.
    ball *main = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
    tumbla::link *ab = nullptr, *bc = nullptr;

    // Each drag starts on an existing ball, or on empty space for the first, and ends at a new
    // ball linked to it, so two drags give the chain a-b-c; the size asserts guard the index
    // lookups that follow.
    void SetUp() override {
        editingHarness::SetUp();
        main = placeMainBall(300, 200);
        dragFromTo(300, 350, 400, 350);
        dragFromTo(400, 350, 450, 450);
        ASSERT_EQ(editor.fig.allBalls.size(), 4u);
        ASSERT_EQ(editor.fig.allLinks.size(), 2u);
        ASSERT_EQ(editor.fig.allTensions.size(), 1u);
        a = editor.fig.allBalls[1];
        b = editor.fig.allBalls[2];
        c = editor.fig.allBalls[3];
        ab = editor.fig.allLinks[0];
        bc = editor.fig.allLinks[1];
        pickNothing();
        ASSERT_EQ(editor.picked.selectedBall, nullptr);
        moveTo(900, 315);  // grey space between the toolbar's rows
    }

    // After the click the pointer goes back to the grey space, so the next held toolbar button is
    // the only thing under a press.
    void selectBall(int x, int y) {
        clickAt(x, y);
        moveTo(900, 315);
    }
};

// Values a row is seen to change, and values it must leave alone.
struct valueRow {
    const char* name;
    // A pointer to a toolbar member, so one table can name plus and minus buttons and checkRows
    // reaches the live button through the editor's toolbar.
    toolbarButton toolbarPanel::*button;
    bool up;
    // Returns the addresses to watch from the fixture passed at check time, so the values are read
    // after SetUp and after earlier rows have run.
    std::function<std::vector<double*>(commands&)> changed;
    std::function<std::vector<double*>(commands&)> unchanged;
};

// Rows run in sequence on the same figure: each row takes its own snapshot, holds its button n
// frames, runs one released frame to show the change stops, then expects every changed value to
// equal stepped(before, up, n) and every kept value to be unchanged. A plus row is therefore
// undone by its minus row only through the values the plus row left.
void checkRows(commands& t, const std::vector<valueRow>& rows, int n) {
    for (const valueRow& row : rows) {
        std::vector<double*> changed = row.changed(t), unchanged = row.unchanged(t);
        std::vector<double> before, kept;
        for (double* v : changed) before.push_back(*v);
        for (double* v : unchanged) kept.push_back(*v);
        // The toolbar is held by a smart pointer, so get() yields the object the member pointer
        // ->* is applied to.
        t.hold(t.editor.toolbar.get()->*row.button, n);
        t.frames(1);  // released: no further change
        for (std::size_t i = 0; i < changed.size(); ++i)
            EXPECT_EQ(*changed[i], stepped(before[i], row.up, n)) << row.name << " value " << i;
        for (std::size_t i = 0; i < unchanged.size(); ++i)
            EXPECT_EQ(*unchanged[i], kept[i]) << row.name << " kept " << i;
    }
}

}  // namespace

TEST_F(commands, valueRowsWithNothingSelectedActOnEveryVisibleObject) {
    // The only tension, at b; the lambdas below capture it by reference.
    tension* t = editor.fig.allTensions[0];
    // An empty list: the row checks no value on that side.
    auto none = [](commands&) { return std::vector<double*>{}; };
    std::vector<valueRow> rows;
    for (bool up : {true, false}) {
        // Resize acts on a, c, the links and the tension but must not touch the new-ball size
        // setting; b's radius is left to the size row.
        rows.push_back({"resize", up ? &toolbarPanel::resizePlus : &toolbarPanel::resizeMinus, up,
                        [&](commands& s) {
                            return std::vector<double*>{&s.a->radius, &s.c->radius, &s.ab->restLength,
                                                        &s.bc->width, &t->strength};
                        },
                        [](commands& s) { return std::vector<double*>{&s.editor.newBallSize}; }});
        rows.push_back({"size", up ? &toolbarPanel::ballSizePlus : &toolbarPanel::ballSizeMinus, up,
                        [](commands& s) { return std::vector<double*>{&s.b->radius, &s.editor.newBallSize}; },
                        none});
        rows.push_back({"mass", up ? &toolbarPanel::ballMassPlus : &toolbarPanel::ballMassMinus, up,
                        [](commands& s) { return std::vector<double*>{&s.c->mass, &s.editor.newBallMass}; },
                        none});
        rows.push_back({"angle", up ? &toolbarPanel::anglePlus : &toolbarPanel::angleMinus, up,
                        [&](commands& s) {
                            return std::vector<double*>{&s.a->angleStrength, &t->strength,
                                                        &s.editor.newAngleStrength};
                        },
                        none});
        rows.push_back({"width", up ? &toolbarPanel::linkWidthPlus : &toolbarPanel::linkWidthMinus, up,
                        [](commands& s) { return std::vector<double*>{&s.ab->width, &s.editor.newLinkWidth}; },
                        none});
        // Gravity is held like the others, but only checked for leaving ball size, zoom and the
        // setting alone.
        rows.push_back({"gravity", up ? &toolbarPanel::gravityPlus : &toolbarPanel::gravityMinus, up, none,
                        [](commands& s) {
                            return std::vector<double*>{&s.b->radius, &s.editor.zoom, &s.editor.newBallSize};
                        }});
    }
    // Each row of the table runs plus first for all six, then minus, 35 frames each.
    checkRows(*this, rows, 35);
    // Holding for 35 frames doubles; the main ball's own values are forced.
    EXPECT_EQ(main->radius, 20.0);
    EXPECT_EQ(main->mass, 1.0);
}

TEST_F(commands, thirtyFiveFramesDoubleVisibleBallsAndTheSetting) {
    // Placed in view, then moved far off; selecting all after that shows an out-of-view ball is
    // left at radius 20.
    ball* far = placeAt(700, 650);
    far->x = far->anchorX = 100000.0;  // out of view from the next frame on
    press(editor.toolbar->selectButton);
    hold(editor.toolbar->ballSizePlus, 35);
    // After 35 steps the value is near double, not exactly double, so a tolerance is used.
    EXPECT_NEAR(editor.newBallSize / 20.0, 2.0, 1e-3);
    EXPECT_NEAR(b->radius / 20.0, 2.0, 1e-3);
    EXPECT_EQ(far->radius, 20.0);
}

TEST_F(commands, valueRowsWithASelectionActOnItAlone) {
    // (400, 350) is b; every row below must then change only b and the matching setting, while a
    // and c stay as they were.
    selectBall(400, 350);
    ASSERT_EQ(editor.picked.selectedBall, b);
    auto others = [](commands& s) {
        return std::vector<double*>{&s.a->radius, &s.a->mass, &s.a->angleStrength, &s.c->radius};
    };
    std::vector<valueRow> rows;
    for (bool up : {true, false}) {
        rows.push_back({"size", up ? &toolbarPanel::ballSizePlus : &toolbarPanel::ballSizeMinus, up,
                        [](commands& s) { return std::vector<double*>{&s.b->radius, &s.editor.newBallSize}; },
                        others});
        rows.push_back({"mass", up ? &toolbarPanel::ballMassPlus : &toolbarPanel::ballMassMinus, up,
                        [](commands& s) { return std::vector<double*>{&s.b->mass, &s.editor.newBallMass}; },
                        others});
        rows.push_back({"angle", up ? &toolbarPanel::anglePlus : &toolbarPanel::angleMinus, up,
                        [](commands& s) {
                            return std::vector<double*>{&s.b->angleStrength, &s.editor.newAngleStrength};
                        },
                        others});
    }
    checkRows(*this, rows, 10);
    // The angle row regenerates the tensions of the ball's body.
    ASSERT_EQ(editor.fig.allTensions.size(), 1u);
    // The single tension is rebuilt from b's angle strength, so it matches b exactly after the
    // rows.
    EXPECT_EQ(editor.fig.allTensions[0]->strength, b->angleStrength);

    // (350, 350) is the midpoint of the link from a at (300, 350) to b at (400, 350).
    clickAt(350, 350);  // the link a-b
    moveTo(900, 315);
    ASSERT_EQ(editor.picked.selectedLink, ab);
    checkRows(*this,
              {{"link width", &toolbarPanel::linkWidthPlus, true,
                [](commands& s) { return std::vector<double*>{&s.ab->width, &s.editor.newLinkWidth}; },
                [](commands& s) { return std::vector<double*>{&s.bc->width}; }}},
              10);
}

// The main ball's radius stays at 20 under the size row; only the setting steps, five times.
TEST_F(commands, theMainBallSelectedGrowsOnlyTheSetting) {
    selectBall(300, 200);
    ASSERT_EQ(editor.picked.selectedBall, main);
    hold(editor.toolbar->ballSizePlus, 5);
    EXPECT_EQ(main->radius, 20.0);
    EXPECT_EQ(editor.newBallSize, stepped(20.0, true, 5));
}

// Resize grows the selected ball but, unlike the size row, leaves the new-ball setting at 20.
TEST_F(commands, resizeGrowsTheSelectedBallToo) {
    selectBall(400, 350);
    hold(editor.toolbar->resizePlus, 3);
    EXPECT_EQ(b->radius, stepped(20.0, true, 3));
    EXPECT_EQ(editor.newBallSize, 20.0);
}

TEST_F(commands, zoomPassesOneHundredOnFrame233AndIsClampedInTheNext) {
    moveTo(centreX(editor.toolbar->zoomPlus), centreY(editor.toolbar->zoomPlus));
    down();
    frames(1);
    EXPECT_EQ(editor.toolbar->zoomField.label, "Zoom= 1.0199");
    frames(231);
    EXPECT_LT(editor.zoom, 100.0);
    frames(1);
    EXPECT_GT(editor.zoom, 100.0);
    EXPECT_NEAR(editor.zoom, 100.89, 0.01);
    frames(1);
    EXPECT_EQ(editor.zoom, 100.0 * f);
    EXPECT_EQ(editor.toolbar->zoomField.label, "Zoom= 101.99");
    up();
    frames(1);
    EXPECT_EQ(editor.zoom, 100.0);
    EXPECT_EQ(editor.toolbar->zoomField.label, "Zoom= 100.00");
}

// Each row is held 800 frames from wherever the previous row left, with nothing selected, so b is
// changed as a visible ball. The setting and object limits differ in two rows: size down stops the
// setting at 1 but a ball at 0.5, mass up stops the setting at 9999 but a ball at 100. The long
// decimals are the single-precision values nearest 0.01 and 0.1 read as doubles.
TEST_F(commands, limitsHoldForSettingsAndObjects) {
    struct row {
        const char* name;
        toolbarButton toolbarPanel::*button;
        double editorState::*setting;
        double settingLimit;
        double ball::*field;
        double objectLimit;
    };
    const row rows[] = {
        {"size-", &toolbarPanel::ballSizeMinus, &editorState::newBallSize, 1.0, &ball::radius, 0.5},
        {"size+", &toolbarPanel::ballSizePlus, &editorState::newBallSize, 1000.0, &ball::radius, 1000.0},
        {"mass-", &toolbarPanel::ballMassMinus, &editorState::newBallMass, 0.009999999776482582, &ball::mass,
         0.009999999776482582},
        {"mass+", &toolbarPanel::ballMassPlus, &editorState::newBallMass, 9999.0, &ball::mass, 100.0},
        {"angle-", &toolbarPanel::angleMinus, &editorState::newAngleStrength, 0.10000000149011612,
         &ball::angleStrength, 0.10000000149011612},
        {"angle+", &toolbarPanel::anglePlus, &editorState::newAngleStrength, 3000.0, &ball::angleStrength,
         3000.0},
    };
    for (const row& r : rows) {
        hold(editor.toolbar.get()->*r.button, 800);  // enough from either limit to the other
        EXPECT_EQ(editor.*r.setting, r.settingLimit) << r.name;
        EXPECT_EQ(b->*r.field, r.objectLimit) << r.name;
        // With nothing selected the size field keeps its all-balls label rather than showing a
        // value.
        EXPECT_EQ(editor.toolbar->ballSizeField.label, "All Balls Size") << r.name;
    }
    // The last angle row held up left the tension at the angle limit too.
    EXPECT_EQ(editor.fig.allTensions[0]->strength, 3000.0);
    struct widthRow {
        toolbarButton toolbarPanel::*button;
        double setting, object;
    };
    // Link width runs the same way on link ab: the setting stops at 1 and 1000, the link at 0.5
    // and 1000.
    for (widthRow r : {widthRow{&toolbarPanel::linkWidthMinus, 1.0, 0.5},
                       widthRow{&toolbarPanel::linkWidthPlus, 1000.0, 1000.0}}) {
        hold(editor.toolbar.get()->*r.button, 800);
        EXPECT_EQ(editor.newLinkWidth, r.setting);
        EXPECT_EQ(ab->width, r.object);
    }
}

// The setting may reach 9999, so a ball placed with it starts at 9999; the released frame after
// brings it down to the object limit of 100, and the mass field shows that value.
TEST_F(commands, aBallPlacedWithTooLargeAMassIsBroughtDownNextFrame) {
    hold(editor.toolbar->ballMassPlus, 500);
    ASSERT_EQ(editor.newBallMass, 9999.0);
    moveTo(200, 600);
    down();
    frames(1);
    ball* heavy = editor.fig.allBalls.back();
    EXPECT_EQ(heavy->mass, 9999.0);
    up();
    frames(1);
    EXPECT_EQ(heavy->mass, 100.0);
    EXPECT_EQ(editor.toolbar->ballMassField.label, "Ball Mass= 100.00");
}

TEST_F(commands, aSelectedVirtualLinkKeepsTheWidthItIsDrawnWith) {
    // Code 86 is 'V'; holding it while dragging makes the new link virtual instead of real.
    keyDown(86);
    dragFromTo(450, 450, 300, 350);  // c to a, virtual
    keyUp(86);
    ASSERT_EQ(editor.fig.virtualLinks.size(), 1u);
    tumbla::link* v = editor.fig.virtualLinks[0];
    clickAt(375, 400);  // the middle of the virtual link, off the real ones
    ASSERT_EQ(editor.picked.selectedLink, v);
    // Selecting a link copies its width to the setting; for a virtual link that is the width it is
    // drawn with, 7.
    EXPECT_EQ(editor.newLinkWidth, 7.0);  // copied from the width the drawing gives it
    // The row divides the link's width without limit, but drawing the
    // virtual links later in the frame sets it back; only the setting stops.
    hold(editor.toolbar->linkWidthMinus, 300);
    frames(1);
    EXPECT_EQ(v->width, 7.0);
    EXPECT_EQ(editor.newLinkWidth, 1.0);
    EXPECT_EQ(editor.toolbar->linkWidthField.label, "Link Width= 7.0000");
}

// Balls cycle normal, background, damaging and back to normal; links have stop as an extra step
// before normal.
TEST_F(commands, kindCyclesOfBallsAndLinks) {
    selectBall(400, 350);
    const entityKind ballCycle[] = {entityKind::background, entityKind::damaging, entityKind::normal};
    for (entityKind k : ballCycle) {
        press(editor.toolbar->kindButton);
        EXPECT_EQ(b->kind, k);
        EXPECT_EQ(editor.toolbar->kindButton.label, std::string("Kind= ") + kindName(k));
    }
    clickAt(350, 350);
    ASSERT_EQ(editor.picked.selectedLink, ab);
    const entityKind linkCycle[] = {entityKind::background, entityKind::damaging, entityKind::stop,
                                    entityKind::normal};
    for (entityKind k : linkCycle) {
        press(editor.toolbar->kindButton);
        EXPECT_EQ(ab->kind, k);
    }
    // One more press puts ab on background, so the combined press below starts from two different
    // kinds.
    press(editor.toolbar->kindButton);
    ASSERT_EQ(ab->kind, entityKind::background);
    // With a ball and a link selected one press changes both.
    ball* d = placeAt(200, 600);
    ASSERT_EQ(editor.picked.selectedLink, ab);
    ASSERT_EQ(editor.picked.selectedBall, d);
    press(editor.toolbar->kindButton);
    EXPECT_EQ(d->kind, entityKind::background);
    EXPECT_EQ(ab->kind, entityKind::damaging);
    EXPECT_EQ(editor.toolbar->kindButton.label, "Kind= damaging");  // the link's kind is shown
}

// A virtual link shows its kind but the kind button leaves it virtual.
TEST_F(commands, kindLeavesAVirtualLinkAlone) {
    keyDown(86);
    dragFromTo(450, 450, 300, 350);
    keyUp(86);
    clickAt(375, 400);
    ASSERT_EQ(editor.picked.selectedLink, editor.fig.virtualLinks[0]);
    EXPECT_EQ(editor.toolbar->kindButton.label, "Kind= virtual");
    press(editor.toolbar->kindButton);
    EXPECT_EQ(editor.fig.virtualLinks[0]->kind, entityKind::virtualLink);
}

TEST_F(commands, aHeldButtonActsOnceAndSlidingOntoItDoesNotAct) {
    selectBall(400, 350);
    // Ten frames held act once, normal to background; the following frame is released.
    hold(editor.toolbar->kindButton, 10);
    EXPECT_EQ(b->kind, entityKind::background);
    frames(1);
    // Pressed on grey space, then slid onto the button.
    moveTo(900, 315);
    down();
    frames(1);
    moveTo(centreX(editor.toolbar->kindButton), centreY(editor.toolbar->kindButton));
    frames(5);
    up();
    frames(1);
    EXPECT_EQ(b->kind, entityKind::background);
    press(editor.toolbar->kindButton);
    EXPECT_EQ(b->kind, entityKind::damaging);
}

// b is selected first so the anchor, kind and roll buttons are placed; then the selection is
// cleared and each stale button is pressed and released in turn.
TEST_F(commands, conditionalButtonsDoNotActWithoutASelection) {
    selectBall(400, 350);
    const toolbarButton& anchor = editor.toolbar->anchorButton;
    pickNothing();
    ASSERT_EQ(editor.picked.selectedBall, nullptr);
    // The anchor, kind and roll rows keep their last placement but are not live.
    const toolbarButton* stale[] = {&anchor, &editor.toolbar->kindButton, &editor.toolbar->rollButton};
    for (const toolbarButton* button : stale) {
        moveTo(centreX(*button), centreY(*button));
        down();
        frames(1);
        up();
        frames(1);
    }
    EXPECT_EQ(b->anchored, anchoring::anchored);
    EXPECT_EQ(b->kind, entityKind::normal);
    EXPECT_EQ(b->rolls, rolling::friction);
    EXPECT_EQ(editor.newBallAnchored, anchoring::anchored);
    // 218 is the y the anchor button was placed at while b was selected.
    EXPECT_EQ(anchor.y, 218.0);  // still placed where it was last drawn
}

TEST_F(commands, anchorReleaseAndRoll) {
    selectBall(400, 350);
    toolbarPanel& t = *editor.toolbar;
    EXPECT_EQ(t.anchorButton.label, "Release Ball");
    EXPECT_EQ(t.rollButton.label, "Make Ball Roll");
    press(t.anchorButton);
    EXPECT_EQ(b->anchored, anchoring::free);
    EXPECT_EQ(editor.newBallAnchored, anchoring::free);
    EXPECT_EQ(t.anchorButton.label, "Anchor Ball");
    ball* free = placeAt(200, 600);
    EXPECT_EQ(free->anchored, anchoring::free);  // the following new balls are free
    selectBall(400, 350);
    // Without this pause the next click would fall within the double-click interval after the
    // anchor button relabelled, and would not be taken.
    pauseBeyondADoubleClick();
    // b is moved before the press, so anchorX must equal its position at the press, not the
    // earlier one.
    b->x += 3;  // pinned where it stands at the press
    const double pressedAt = b->x;
    press(t.anchorButton);
    EXPECT_EQ(b->anchored, anchoring::anchored);
    EXPECT_EQ(b->anchorX, pressedAt);
    EXPECT_EQ(editor.newBallAnchored, anchoring::anchored);
    press(t.rollButton);
    EXPECT_EQ(b->rolls, rolling::rolls);
    EXPECT_EQ(t.rollButton.label, "Make Ball Friction");
    pauseBeyondADoubleClick();
    press(t.rollButton);
    EXPECT_EQ(b->rolls, rolling::friction);
}

// For each of the two delete key codes, a fresh ball is placed and selected, then the mouse button
// is held on grey space while the key goes down.
TEST_F(commands, deleteKeysRemoveTheSelectionButNotWhileTheButtonIsDown) {
    for (int key : {46, 8}) {
        ball* victim = placeAt(200, 600);
        moveTo(900, 315);
        down();
        frames(1);
        keyDown(key);
        frames(3);
        EXPECT_EQ(editor.fig.allBalls.back(), victim) << key;
        EXPECT_EQ(editor.picked.selectedBall, victim) << key;
        up();
        frames(1);  // the latch reads the button as down until this frame's end
        EXPECT_EQ(editor.fig.allBalls.back(), victim) << key;
        frames(1);
        keyUp(key);
        // Only the victim is removed, leaving the four balls from SetUp, and the selection is
        // cleared.
        EXPECT_EQ(editor.fig.allBalls.size(), 4u) << key;
        EXPECT_EQ(editor.picked.selectedBall, nullptr) << key;
    }
}

// The link ab is selected, then d is placed and selected alongside it; one press removes both.
TEST_F(commands, deleteSelectedItemRemovesTheBallAndTheLink) {
    clickAt(350, 350);
    ball* d = placeAt(200, 600);
    ASSERT_EQ(editor.picked.selectedLink, ab);
    EXPECT_EQ(editor.toolbar->deleteButton.label, "Delete Selected Item");
    press(editor.toolbar->deleteButton);
    EXPECT_EQ(editor.picked.selectedBall, nullptr);
    EXPECT_EQ(editor.picked.selectedLink, nullptr);
    EXPECT_EQ(std::count(editor.fig.allBalls.begin(), editor.fig.allBalls.end(), d), 0);
    ASSERT_EQ(editor.fig.allLinks.size(), 1u);
    EXPECT_EQ(editor.fig.allLinks[0], bc);
    // With ab gone b joins only one link, and the tension at b goes with it.
    EXPECT_TRUE(editor.fig.allTensions.empty());
    EXPECT_EQ(editor.toolbar->deleteButton.label, "Delete Everything");
}

TEST_F(commands, deleteEverythingInPlayModeKeepsTheMainBallAndWhatIsOutOfView) {
    ball* far = placeAt(700, 650);
    // Moved out of view; Delete Everything keeps it.
    far->x = far->anchorX = 100000.0;
    press(editor.toolbar->selectButton);
    press(editor.toolbar->modeButton);
    ASSERT_EQ(editor.mode, figureMode::play);
    EXPECT_EQ(editor.toolbar->modeButton.label, "Draw");
    // Pressed with nothing selected, the delete button clears the scene and returns to Draw mode.
    press(editor.toolbar->deleteButton);
    EXPECT_EQ(editor.mode, figureMode::draw);
    ASSERT_EQ(editor.fig.allBalls.size(), 2u);
    EXPECT_EQ(editor.fig.allBalls[0], main);
    EXPECT_EQ(editor.fig.allBalls[1], far);
    EXPECT_TRUE(editor.fig.allLinks.empty());
    EXPECT_EQ(editor.toolbar->modeButton.label, "Play");
}

// The second click of a double click comes too soon after the first one
// relabelled its button to be meant for the new label, and is not taken:
// "Delete Selected Item" does not go on to "Delete Everything", nor "Play"
// back to "Draw", nor an anchor or roll toggle back. The kind button shows
// a value, not its command, and steps on with each click; and with the
// selection cleared by another button, "Delete Everything" is one click
// away, as "Draw" is once the double-click interval has passed.
TEST_F(commands, aDoubleClickOnAButtonItsFirstClickRelabelsActsOnce) {
    toolbarPanel& t = *editor.toolbar;
    // Two clicks of one frame down and three up, close enough to count as a double click, then the
    // pointer returns to the grey space.
    auto doubleClick = [&](const toolbarButton& button) {
        moveTo(centreX(button), centreY(button));
        for (int click = 0; click < 2; ++click) {
            down();
            frames(1);
            up();
            frames(3);
        }
        moveTo(900, 315);
    };
    selectBall(400, 350);
    // Only b is removed; the second click is not taken as Delete Everything, so three balls
    // remain.
    doubleClick(t.deleteButton);
    EXPECT_EQ(std::count(editor.fig.allBalls.begin(), editor.fig.allBalls.end(), b), 0);
    EXPECT_EQ(editor.fig.allBalls.size(), 3u);

    selectBall(450, 450);
    ASSERT_EQ(editor.picked.selectedBall, c);
    ASSERT_EQ(c->anchored, anchoring::anchored);
    doubleClick(t.anchorButton);
    EXPECT_EQ(c->anchored, anchoring::free);
    doubleClick(t.rollButton);
    EXPECT_EQ(c->rolls, rolling::rolls);
    // The kind button steps on each click: normal, background, damaging.
    doubleClick(t.kindButton);
    EXPECT_EQ(c->kind, entityKind::damaging);

    // Select all, then delete, leaves one ball.
    press(t.selectButton);
    press(t.deleteButton);
    ASSERT_EQ(editor.fig.allBalls.size(), 1u);

    // The double click enters Play once; after the interval a single press returns to Draw.
    doubleClick(t.modeButton);
    EXPECT_EQ(editor.mode, figureMode::play);
    pauseBeyondADoubleClick();
    press(t.modeButton);
    EXPECT_EQ(editor.mode, figureMode::draw);
}

TEST_F(commands, modeButtonClearsTheSelectionAndRegroups) {
    selectBall(400, 350);
    keyDown(86);
    // A virtual link from main to c does not by itself fill bodyPairs; entering Play does, with
    // one pair.
    dragFromTo(300, 200, 450, 450);  // main to c, virtual: no regroup yet
    keyUp(86);
    EXPECT_TRUE(editor.fig.bodyPairs.empty());
    press(editor.toolbar->modeButton);
    EXPECT_EQ(editor.mode, figureMode::play);
    EXPECT_EQ(editor.picked.selectedBall, nullptr);
    EXPECT_EQ(editor.fig.bodyPairs.size(), 1u);
    pauseBeyondADoubleClick();
    press(editor.toolbar->modeButton);
    EXPECT_EQ(editor.mode, figureMode::draw);
}

// The virtual link and the out-of-view ball must stay out of the pick; the shown selection is a,
// the first ball in view after main.
TEST_F(commands, selectAllPicksEveryBallAndLinkInViewShowingOneThatIsNotTheMainBall) {
    ball* far = placeAt(700, 650);
    far->x = far->anchorX = 100000.0;  // out of view from the next frame on
    keyDown(86);
    dragFromTo(300, 200, 450, 450);  // main to c, virtual
    keyUp(86);
    press(editor.toolbar->selectButton);
    for (ball* x : {main, a, b, c}) EXPECT_TRUE(editor.picked.holds(x));
    EXPECT_FALSE(editor.picked.holds(far));
    EXPECT_TRUE(editor.picked.holds(ab));
    EXPECT_TRUE(editor.picked.holds(bc));
    EXPECT_FALSE(editor.picked.holds(editor.fig.virtualLinks[0])) << "not a link the rows act on";
    EXPECT_EQ(editor.picked.selectedBall, a) << "the first ball in view after the main ball";
    EXPECT_TRUE(editor.pickIsEveryActiveItem());
}

TEST_F(commands, newLevelEmptiesTheSceneAndRestoresTheSettings) {
    // Zoom, ball size and the file name are changed, and W is held three frames, before New Level;
    // it must restore zoom 1, view centre y 350, ball size 20, an empty file name and Draw mode.
    hold(editor.toolbar->zoomPlus, 5);
    hold(editor.toolbar->ballSizePlus, 5);
    editor.currentFileName = "somewhere.txt";
    keyDown('W');
    frames(3);
    keyUp('W');
    press(editor.toolbar->newLevelButton);
    EXPECT_TRUE(editor.fig.allBalls.empty());
    EXPECT_TRUE(editor.fig.allLinks.empty());
    EXPECT_TRUE(editor.fig.allTensions.empty());
    EXPECT_EQ(editor.zoom, 1.0);
    EXPECT_EQ(editor.viewCentreY, 350.0);
    EXPECT_EQ(editor.newBallSize, 20.0);
    EXPECT_EQ(editor.currentFileName, "");
    EXPECT_EQ(editor.mode, figureMode::draw);
}

// With no current file name, revert changes no ball and opens no dialog.
TEST_F(commands, revertWithoutAFileDoesNothing) {
    press(editor.toolbar->revertButton);
    EXPECT_EQ(editor.fig.allBalls.size(), 4u);
    EXPECT_TRUE(io.dialogs.empty());
}

// Quit surfaces in the harness as a thrown processExit, so the frame is run inside try and the
// exit status read from the exception.
TEST_F(commands, quitEndsAtOnceWithStatusZero) {
    moveTo(centreX(editor.toolbar->quitButton), centreY(editor.toolbar->quitButton));
    down();
    try {
        frames(1);
        FAIL() << "Quit did not end the program";
    } catch (const processExit& e) {
        EXPECT_EQ(e.status, 0);
    }
}

// Before the first frame no button has been placed, so Quit has zero width; the press at its
// future place must not act.
TEST(commandsFirstFrame, noButtonIsPlacedSoNoPressActs) {
    headlessPlatform io;
    editorState editor(io);
    prepareHeadlessEditor(editor, io, 1);
    EXPECT_EQ(editor.toolbar->quitButton.width, 0.0);
    io.movePointer(900, 685);  // where Quit will be
    io.pressButton(1);
    // The clock moves 16 between frames so each runFrame sees time pass.
    io.clock += 16;
    EXPECT_NO_THROW(editor.runFrame());
    // The first frame places Quit at y 670, under the pointer, yet does not act on the press
    // already down.
    EXPECT_EQ(editor.toolbar->quitButton.y, 670.0);
    // The button stays down: the latch keeps the next frames from acting too.
    io.clock += 16;
    EXPECT_NO_THROW(editor.runFrame());
}
