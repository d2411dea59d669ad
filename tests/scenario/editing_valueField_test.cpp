// SPDX-License-Identifier: MIT
// Typing a value as a user does it: a double click on a value row's label
// opens a field; Return sets the number as the row's buttons would, within
// the same limits; text that is not a number is refused; Escape closes the
// field and does not end the program; while it is open no key reaches the
// editor.
#include <functional>

#include "tests/scenario/editing_harness.h"

namespace tumbla {
namespace {

// Two anchored balls linked (a tension needs three: a third hangs on b),
// the main ball apart; b selected, or nothing.
struct typing : editingHarness {
    ball* a = nullptr;
    ball* b = nullptr;

    // Builds four balls: the main ball at (100, 100), a and b from the drag along y = 300, and a
    // third from the drag out of b at (400, 300). allBalls holds the main ball first, so a and b
    // sit at indices 1 and 2. Nothing is left picked, so cases that need b pick it at (400, 300).
    void SetUp() override {
        editingHarness::SetUp();
        placeMainBall(100, 100);
        dragFromTo(300, 300, 400, 300);
        dragFromTo(400, 300, 450, 380);
        a = editor.fig.allBalls[1];
        b = editor.fig.allBalls[2];
        pickNothing();
        rest();
    }

    // Parks the pointer at (900, 315), right of every ball placed in SetUp, after each click or
    // Return.
    void rest() { moveTo(900, 315); }
    void pick(int x, int y) {
        clickAt(x, y);
        rest();
    }

    // Types the text into the row's field and confirms it with Return, as a user would.
    void enter(const toolbarButton& field, const std::string& text) {
        typeIntoRow(field, text);
        tapKey(keyReturn);
        rest();
    }
};

struct typedCase {
    const char* name;
    bool pickB;  // else nothing is picked: the "All" rows
    // Pointer to the toolbar member for the row; the test body resolves it against editor.toolbar
    // of the running fixture.
    toolbarButton toolbarPanel::*field;
    const char* text;
    // Runs after the field has closed and one more frame has passed.
    std::function<void(typing&)> check;
};

// What a typed value below the mass limit becomes, for the balls and the setting alike; the checks
// compare it exactly, so it must match to the last digit.
const double massLowest = 0.009999999776482582;

const typedCase typedCases[] = {
    {"ballSizeOfThePicked", true, &toolbarPanel::ballSizeField, "33",
     [](typing& t) {
         EXPECT_EQ(t.b->radius, 33.0);
         // a was not picked, so it keeps the size it was placed with.
         EXPECT_EQ(t.a->radius, 20.0);
         EXPECT_EQ(t.editor.newBallSize, 33.0);
     }},
    {"ballSizeBeyondItsLimit", true, &toolbarPanel::ballSizeField, "1e6",
     [](typing& t) {
         // A typed 1e6 is clamped to 1000 for both the ball and the setting.
         EXPECT_EQ(t.b->radius, 1000.0);
         EXPECT_EQ(t.editor.newBallSize, 1000.0);
     }},
    {"ballMassAboveTheBallsLimitButNotTheSettings", true, &toolbarPanel::ballMassField, "500",
     [](typing& t) {
         // The ball's mass stops at 100 while the setting keeps 500, so the two have separate
         // upper limits.
         EXPECT_EQ(t.b->mass, 100.0);
         EXPECT_EQ(t.editor.newBallMass, 500.0);
     }},
    {"allBallsMassBelowTheLimit", false, &toolbarPanel::ballMassField, "-3",
     [](typing& t) {
         EXPECT_EQ(t.a->mass, massLowest);
         EXPECT_EQ(t.b->mass, massLowest);
         EXPECT_EQ(t.editor.newBallMass, massLowest);
     }},
    {"allLinksWidth", false, &toolbarPanel::linkWidthField, "0.1",
     [](typing& t) {
         // A typed 0.1 leaves the links at 0.5 but the setting at 1.0, so their lower limits
         // differ.
         for (const tumbla::link* l : t.editor.fig.allLinks) EXPECT_EQ(l->width, 0.5);
         EXPECT_EQ(t.editor.newLinkWidth, 1.0);
     }},
    {"allAngleStrength", false, &toolbarPanel::angleField, "5000",
     [](typing& t) {
         // 5000 is clamped to 3000 for the ball, every tension and the setting.
         EXPECT_EQ(t.b->angleStrength, 3000.0);
         for (const tension* s : t.editor.fig.allTensions) EXPECT_EQ(s->strength, 3000.0);
         EXPECT_EQ(t.editor.newAngleStrength, 3000.0);
     }},
    {"angleStrengthOfThePickedMakesItsTensionsAnew", true, &toolbarPanel::angleField, " 150 ",
     [](typing& t) {
         EXPECT_EQ(t.b->angleStrength, 150.0);
         // Guards the loop below, which would otherwise pass with no tensions at all; blanks
         // around " 150 " are accepted.
         ASSERT_FALSE(t.editor.fig.allTensions.empty());
         for (const tension* s : t.editor.fig.allTensions) EXPECT_EQ(s->strength, 150.0);
     }},
    {"aDecimalComma", true, &toolbarPanel::ballSizeField, "12,5", [](typing& t) { EXPECT_EQ(t.b->radius, 12.5); }},
    {"aDecimalCommaWithASignAndNoWholePart", true, &toolbarPanel::ballMassField, " +,5 ",
     [](typing& t) { EXPECT_EQ(t.b->mass, 0.5); }},
    {"zoomBeyondItsLimit", false, &toolbarPanel::zoomField, "+1000", [](typing& t) { EXPECT_EQ(t.editor.zoom, 100.0); }},
    {"gravityIsAConstant", false, &toolbarPanel::gravityField, "1",
     [](typing& t) { EXPECT_EQ(t.editor.statusMessage, "Gravity is a constant of the physics: 0.2 a frame"); }},
};

// Joins the harness scene with a gtest parameter, giving one test for each typedCase.
struct eachTypedValue : typing, ::testing::WithParamInterface<typedCase> {};

TEST_P(eachTypedValue, isSetAsTheRowsButtonsWouldSetItWithinTheirLimits) {
    const typedCase& c = GetParam();
    // For the "All" cases nothing is picked, as SetUp left it.
    if (c.pickB) pick(400, 300);
    const toolbarButton& field = (*editor.toolbar).*c.field;
    typeIntoRow(field, c.text);
    // The field must be open before Return, or the cases would pass without anything having been
    // typed.
    EXPECT_TRUE(editor.typing.open());
    tapKey(keyReturn);
    rest();
    EXPECT_FALSE(editor.typing.open());
    // One frame runs after the field closes, before the check reads the state.
    frames(1);
    c.check(*this);
}

// Names each instance after typedCase::name.
INSTANTIATE_TEST_SUITE_P(valueField, eachTypedValue, ::testing::ValuesIn(typedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(typing, theFieldShowsTheRowsValueAndWhatIsTypedReplacesIt) {
    pick(400, 300);
    // Opened with nothing typed, the field shows the row's current value, 20, followed by the
    // cursor mark "_".
    typeIntoRow(editor.toolbar->ballSizeField, "");
    frames(1);
    std::vector<std::string> shown = drawnTexts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Ball Size: 20_"), shown.end());
    // The first typed character replaces the shown value instead of adding to it: 4, 5, Backspace,
    // 2 leaves "42".
    io.typeText("4");
    frames(1);
    io.typeText("5");
    frames(1);
    tapKey(keyBackspace);
    io.typeText("2");
    frames(1);
    shown = drawnTexts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Ball Size: 42_"), shown.end());
    tapKey(keyEscape);

    // Each row's field is named as its label names it.
    const std::pair<toolbarButton toolbarPanel::*, const char*> rows[] = {
        {&toolbarPanel::zoomField, "Zoom: 1_"},           {&toolbarPanel::gravityField, "Gravity: 0.2_"},
        {&toolbarPanel::ballMassField, "Ball Mass: 1_"},  {&toolbarPanel::linkWidthField, "Link Width: 6_"},
        {&toolbarPanel::angleField, "Angle Str.: 300_"},
    };
    // Each field, opened with nothing typed, shows its row's value; Escape closes it before the
    // next one opens.
    for (const auto& [field, text] : rows) {
        typeIntoRow((*editor.toolbar).*field, "");
        frames(1);
        shown = drawnTexts();
        EXPECT_NE(std::find(shown.begin(), shown.end(), text), shown.end()) << text;
        tapKey(keyEscape);
    }
}

TEST_F(typing, textThatIsNotANumberIsRefusedAndTheFieldStaysOpen) {
    pick(400, 300);
    // Each of these is refused, among them "nan", "inf", more than one comma, and a thousands
    // separator.
    for (const char* text : {"abc", "1.2.3", "nan", "12px", "", "inf", "1,2,3", "1,234.5", ","}) {
        typeIntoRow(editor.toolbar->ballSizeField, text);
        // For the empty case, two Backspaces remove the shown 20, so Return meets an empty field.
        if (std::string(text).empty()) {
            tapKey(keyBackspace);  // the value shown, 20, goes
            tapKey(keyBackspace);
        }
        tapKey(keyReturn);
        EXPECT_TRUE(editor.typing.open()) << text;
        // The refusal quotes the field's current text.
        EXPECT_EQ(editor.statusMessage, "Not a number: " + editor.typing.text) << text;
        EXPECT_EQ(b->radius, 20.0) << text;
        tapKey(keyEscape);
    }
    typeIntoRow(editor.toolbar->ballSizeField, "abc");
    tapKey(keyReturn);
    // After a refusal the field still holds "abc"; three Backspaces clear it before 12.5 is typed.
    for (int i = 0; i < 3; ++i) tapKey(keyBackspace);
    io.typeText("12.5");
    tapKey(keyReturn);
    EXPECT_FALSE(editor.typing.open());
    EXPECT_EQ(b->radius, 12.5);
    EXPECT_EQ(editor.statusMessage, "") << "the refusal goes once a value is set";

    // A message of the value set stays: the main ball keeps its size.
    pick(100, 100);
    typeIntoRow(editor.toolbar->ballSizeField, "x");
    tapKey(keyReturn);
    // One Backspace removes the refused "x".
    tapKey(keyBackspace);
    io.typeText("30");
    tapKey(keyReturn);
    EXPECT_FALSE(editor.typing.open());
    EXPECT_FALSE(editor.statusMessage.empty());
    EXPECT_FALSE(editor.statusMessage.starts_with("Not a number")) << editor.statusMessage;
}

TEST_F(typing, escapeClosesTheFieldWithoutQuittingAndChangesNothing) {
    pick(400, 300);
    typeIntoRow(editor.toolbar->ballSizeField, "99");
    // Escape is pressed and frames are run by hand, moving the clock 16 per frame, so that the
    // result of runFrame, true when the program is to end, can be read for each frame.
    io.pressKey(keyEscape);
    io.clock += 16;
    EXPECT_FALSE(editor.runFrame()) << "the frame does not end the program";
    EXPECT_FALSE(editor.typing.open());
    EXPECT_EQ(b->radius, 20.0);
    io.clock += 16;
    EXPECT_FALSE(editor.runFrame()) << "nor does the next, with Escape still down";
    io.releaseKey(keyEscape);
    frames(1);
    io.pressKey(keyEscape);
    io.clock += 16;
    EXPECT_TRUE(editor.runFrame()) << "with the field closed Escape quits, as ever";
}

TEST_F(typing, whileTheFieldIsOpenNoKeyReachesTheEditor) {
    pick(400, 300);
    typeIntoRow(editor.toolbar->ballMassField, "");
    const double centreX = editor.viewCentreX;
    // P, D, Delete, M and G are each held for two frames. D pans the view when no field is open,
    // which is why the view centre is compared below.
    for (int key : {int{'P'}, int{'D'}, int{keyDelete}, int{'M'}, int{'G'}}) {
        keyDown(key);
        frames(2);
        keyUp(key);
    }
    // Ctrl+Z must not undo anything either: the four balls of SetUp remain.
    control('Z');
    EXPECT_EQ(editor.mode, figureMode::draw);
    EXPECT_EQ(editor.viewCentreX, centreX);
    EXPECT_EQ(editor.picked.selectedBall, b);
    EXPECT_FALSE(editor.snapOn);
    EXPECT_EQ(editor.fig.allBalls.size(), 4u);
    EXPECT_TRUE(editor.typing.open());
}

TEST_F(typing, onlyADoubleClickOnTheLabelOpensTheField) {
    toolbarPanel& t = *editor.toolbar;
    // Two clicks on the zoom + button, which lies beside the label.
    for (int i = 0; i < 2; ++i) clickAt(centreX(t.zoomPlus), centreY(t.zoomPlus));
    EXPECT_FALSE(editor.typing.open()) << "the + is not the label";
    clickAt(centreX(t.zoomField), centreY(t.zoomField));
    // 40 frames between the two clicks on the zoom label is too long for a double click.
    frames(40);
    clickAt(centreX(t.zoomField), centreY(t.zoomField));
    EXPECT_FALSE(editor.typing.open()) << "two clicks too far apart";
    // This click starts a new pair, and the next click on the same label, with no frames between,
    // opens the field.
    clickAt(centreX(t.ballSizeField), centreY(t.ballSizeField));
    EXPECT_FALSE(editor.typing.open()) << "two clicks on two labels";
    clickAt(centreX(t.ballSizeField), centreY(t.ballSizeField));
    EXPECT_TRUE(editor.typing.open());
    // A click in the drawing area closes the field and still adds a ball, making five.
    clickAt(400, 500);
    EXPECT_FALSE(editor.typing.open()) << "a press elsewhere closes it";
    EXPECT_EQ(editor.fig.allBalls.size(), 5u) << "and does what it always did";
}

}  // namespace
}  // namespace tumbla
