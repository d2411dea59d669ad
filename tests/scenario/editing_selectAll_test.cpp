// SPDX-License-Identifier: MIT
// "Select All" as a user meets it: it picks every ball and link in view, so
// that copying takes them, and the rows and Delete give to the bit what they
// give with nothing picked. Edits the main ball rules undo say so on the
// status line, as does a deletion that makes another ball the main ball.
#include <functional>
#include <string>

#include "tests/scenario/editing_harness.h"
#include "tests/unit/files_testing.h"

namespace tumbla::fixtures {
namespace {

// An editor of its own, for comparing two histories of the same figure.
struct session : editingHarness {
    void TestBody() override {}
};

// Steps the user takes in an editor.
using userSteps = std::function<void(editingHarness&)>;

// A main ball apart; a chain a-b-c with its tension at b, a free and the
// others anchored, then resized so that the tension's strength is no longer
// b's angle strength; a virtual link from c to d; and a ball far out of view.
void buildFigure(editingHarness& s) {
    s.placeMainBall(300, 200);
    s.dragFromTo(300, 350, 400, 350);
    s.dragFromTo(400, 350, 450, 450);
    s.keyDown(keyV);
    s.dragFromTo(450, 450, 600, 450);
    s.keyUp(keyV);
    s.clickAt(300, 350);
    s.press(s.editor.toolbar->anchorButton);  // a free
    s.clickAt(400, 350);                      // b: new balls anchored again
    s.hold(s.editor.toolbar->resizePlus, 3);
    ball* far = s.placeAt(700, 650);
    far->x = far->anchorX = 100000.0;  // out of view from the next frame on
    s.frames(1);
}

void selectAll(editingHarness& s) { s.press(s.editor.toolbar->selectButton); }

void restOffTheButtons(editingHarness& s) { s.moveTo(900, 315); }

std::string saved(editorState& e, const scratchFolder& folder) {
    const std::string path = folder / "figure.tumbla";
    e.numberBalls();
    EXPECT_TRUE(e.writeFigureFile(path, figurePart::everything, headerStyle::spaced));
    return slurp(path);
}

struct selectAllTest : editingHarness {
    scratchFolder folder;
};

struct sameAsNothingPicked {
    const char* name;
    userSteps withNothingPicked;
    userSteps withEverythingPicked;
};

userSteps holdRow(toolbarButton toolbarPanel::*button, int n) {
    return [=](editingHarness& s) {
        s.hold(s.editor.toolbar.get()->*button, n);
        s.frames(1);
    };
}

userSteps typeRow(toolbarButton toolbarPanel::*field, std::string text) {
    return [=](editingHarness& s) {
        s.pauseBeyondADoubleClick();
        s.typeIntoRow(s.editor.toolbar.get()->*field, text);
        s.tapKey(keyReturn);
        s.frames(1);
    };
}

userSteps pressDelete = [](editingHarness& s) { s.press(s.editor.toolbar->deleteButton); };

// What each value row, typed value and Delete does with nothing picked, it
// does with everything in view picked: the same figure, byte for byte, the
// same settings and mode, and a ball placed afterwards is the same ball.
TEST_F(selectAllTest, theRowsAndDeleteActOnEverythingPickedAsOnNothingPicked) {
    const sameAsNothingPicked cases[] = {
        {"ball size +", holdRow(&toolbarPanel::ballSizePlus, 5), nullptr},
        {"ball size -", holdRow(&toolbarPanel::ballSizeMinus, 5), nullptr},
        {"ball mass +", holdRow(&toolbarPanel::ballMassPlus, 5), nullptr},
        {"angle +", holdRow(&toolbarPanel::anglePlus, 5), nullptr},
        {"angle -", holdRow(&toolbarPanel::angleMinus, 5), nullptr},
        {"link width +", holdRow(&toolbarPanel::linkWidthPlus, 5), nullptr},
        {"link width -", holdRow(&toolbarPanel::linkWidthMinus, 5), nullptr},
        {"typed ball size", typeRow(&toolbarPanel::ballSizeField, "33"), nullptr},
        {"typed ball mass", typeRow(&toolbarPanel::ballMassField, "2.5"), nullptr},
        {"typed angle", typeRow(&toolbarPanel::angleField, "123"), nullptr},
        {"typed link width", typeRow(&toolbarPanel::linkWidthField, "9"), nullptr},
        {"a ball placed", [](editingHarness& s) { s.placeAt(150, 600); }, nullptr},
        {"Delete Everything", pressDelete, nullptr},
        // The Delete key deletes what is picked, and with nothing picked
        // nothing: picked so, everything goes as the button takes it.
        {"Delete key", pressDelete, [](editingHarness& s) { s.tapKey(keyDelete); }},
    };
    for (const sameAsNothingPicked& c : cases) {
        session none, all;
        for (session* s : {&none, &all}) {
            s->SetUp();
            buildFigure(*s);
        }
        none.pickNothing();
        selectAll(all);
        all.frames(1);  // as many frames as the rectangle took
        ASSERT_TRUE(none.editor.picked.empty()) << c.name;
        ASSERT_FALSE(all.editor.picked.empty()) << c.name;
        restOffTheButtons(none);
        restOffTheButtons(all);
        c.withNothingPicked(none);
        (c.withEverythingPicked ? c.withEverythingPicked : c.withNothingPicked)(all);

        EXPECT_TRUE(saved(all.editor, folder) == saved(none.editor, folder)) << c.name;
        EXPECT_EQ(all.editor.fig.allBalls.size(), none.editor.fig.allBalls.size()) << c.name;
        EXPECT_EQ(all.editor.newBallSize, none.editor.newBallSize) << c.name;
        EXPECT_EQ(all.editor.newBallMass, none.editor.newBallMass) << c.name;
        EXPECT_EQ(all.editor.newAngleStrength, none.editor.newAngleStrength) << c.name;
        EXPECT_EQ(all.editor.newLinkWidth, none.editor.newLinkWidth) << c.name;
        EXPECT_EQ(all.editor.newBallAnchored, none.editor.newBallAnchored) << c.name;
        EXPECT_EQ(all.editor.mode, none.editor.mode) << c.name;
    }
}

TEST_F(selectAllTest, everythingInViewIsPickedForCopyingAndTheKindButton) {
    buildFigure(*this);
    selectAll(*this);
    restOffTheButtons(*this);
    control(keyC);
    EXPECT_EQ(editor.statusMessage, "Copied 5 balls")
        << "the main ball, a, b, c and d; not the far one";
    EXPECT_NE(io.clipboard.find("New Ball"), std::string::npos);

    press(editor.toolbar->kindButton);
    std::size_t background = 0;
    for (const ball* b : editor.fig.allBalls)
        background += b->kind == entityKind::background ? 1 : 0;
    EXPECT_EQ(background, 4u) << "every ball in view but the main ball, which stays normal";
    EXPECT_EQ(editor.fig.allBalls.back()->kind, entityKind::normal) << "the far ball";
    for (const link* l : editor.fig.allLinks) EXPECT_EQ(l->kind, entityKind::background);
    EXPECT_EQ(editor.fig.virtualLinks[0]->kind, entityKind::virtualLink);
}

// One item in view, picked by a click or by "Select All", is what one item
// always was: the main ball picked alone makes the next ball free; "Select
// All" leaves nothing picked, so that Delete keeps the main ball.
TEST_F(selectAllTest, aLoneItemInViewIsThePlainSelection) {
    placeAt(300, 200);
    const ball* second = placeAt(400, 300);
    EXPECT_EQ(second->anchored, anchoring::free) << "the main ball, picked, made new balls free";

    session alone;
    alone.SetUp();
    alone.placeMainBall(300, 200);
    selectAll(alone);
    EXPECT_TRUE(alone.editor.picked.empty());
    restOffTheButtons(alone);
    pressDelete(alone);
    alone.frames(1);
    EXPECT_EQ(alone.editor.fig.allBalls.size(), 1u) << "Delete Everything keeps the main ball";
}

// A main ball, then a perch ball anchored with size 8, which becomes the
// main ball once the first goes.
struct newMainBall : selectAllTest {
    ball* perch = nullptr;

    void SetUp() override {
        selectAllTest::SetUp();
        placeMainBall(300, 200);
        perch = placeAt(200, 300);
        typeIntoRow(editor.toolbar->ballSizeField, "8");
        tapKey(keyReturn);
        frames(1);
        ASSERT_EQ(perch->radius, 8.0);
        ASSERT_EQ(perch->anchored, anchoring::anchored);
        placeAt(500, 400);
    }
};

TEST_F(newMainBall, deletingAPickThatHoldsTheMainBallNamesTheNewOneAndOneUndoBringsBothBack) {
    const std::string before = saved(editor, folder);
    const struct {
        const char* name;
        userSteps remove;
    } cases[] = {
        {"Delete Selected Items", pressDelete},
        {"Delete key", [](editingHarness& s) { s.tapKey(keyDelete); }},
        {"cut", [](editingHarness& s) { s.control(keyX); }},
    };
    for (const auto& c : cases) {
        clickAt(300, 200);  // the main ball
        shiftClickAt(500, 400);
        restOffTheButtons(*this);
        c.remove(*this);
        frames(2);
        ASSERT_EQ(editor.fig.allBalls.size(), 1u) << c.name;
        ball* main = editor.fig.allBalls.front();
        EXPECT_EQ(main->anchored, anchoring::free) << c.name;
        EXPECT_EQ(main->radius, 20.0) << c.name;
        EXPECT_NE(editor.statusMessage.find("The ball at (-190, 300) is now the main ball"),
                  std::string::npos)
            << c.name << ": " << editor.statusMessage;

        control(keyZ);
        frames(1);
        EXPECT_EQ(saved(editor, folder), before) << c.name;
        ASSERT_EQ(editor.fig.allBalls.size(), 3u) << c.name;
        EXPECT_EQ(editor.fig.allBalls[1]->anchored, anchoring::anchored) << c.name;
        EXPECT_EQ(editor.fig.allBalls[1]->radius, 8.0) << c.name;
    }
}

TEST_F(newMainBall, aDeletionThatKeepsTheMainBallNamesNone) {
    clickAt(500, 400);
    press(editor.toolbar->deleteButton);
    EXPECT_EQ(editor.statusMessage.find("main ball"), std::string::npos) << editor.statusMessage;
    EXPECT_EQ(perch->radius, 8.0);
}

// The main ball rules put its size and mass back in the same frame, so the
// rows seem to do nothing on it: the status line says why, once a press.
TEST_F(newMainBall, theRowsSayWhyTheMainBallKeepsItsSizeAndMass) {
    const std::string why = "The main ball keeps its size 20 and mass 1";
    const struct {
        const char* name;
        userSteps act;
    } cases[] = {
        {"ball size +", holdRow(&toolbarPanel::ballSizePlus, 3)},
        {"ball size -", holdRow(&toolbarPanel::ballSizeMinus, 3)},
        {"ball mass +", holdRow(&toolbarPanel::ballMassPlus, 3)},
        {"ball mass -", holdRow(&toolbarPanel::ballMassMinus, 3)},
        {"typed ball size", typeRow(&toolbarPanel::ballSizeField, "40")},
        {"typed ball mass", typeRow(&toolbarPanel::ballMassField, "3")},
    };
    for (const auto& c : cases) {
        clickAt(300, 200);
        restOffTheButtons(*this);
        editor.statusMessage.clear();
        c.act(*this);
        EXPECT_EQ(editor.statusMessage, why) << c.name;
        EXPECT_EQ(editor.fig.allBalls.front()->radius, 20.0) << c.name;

        clickAt(500, 400);  // any other ball changes, and nothing is said
        restOffTheButtons(*this);
        editor.statusMessage.clear();
        c.act(*this);
        EXPECT_EQ(editor.statusMessage, "") << c.name;
    }

    // Said at the press, not in every frame the button is held: a message
    // given meanwhile stays.
    clickAt(300, 200);
    moveTo(centreX(editor.toolbar->ballSizePlus), centreY(editor.toolbar->ballSizePlus));
    down();
    frames(2);
    EXPECT_EQ(editor.statusMessage, why);
    tapKey(keyG);
    tapKey(keyG);  // snapping on and off: "Snap to grid off"
    const std::string snapping = editor.statusMessage;
    EXPECT_NE(snapping, why);
    frames(3);
    up();
    frames(1);
    EXPECT_EQ(editor.statusMessage, snapping);
}

// Escape closes what is open before it quits; with nothing open it quits at
// once, in the frame it is down at the end of.
struct escape : editingHarness {
    // Presses Escape before the next frame: true when that frame ends the
    // program.
    bool escapeEndsTheNextFrame() {
        io.pressKey(keyEscape);
        io.clock += 16;
        return editor.runFrame();
    }

    // Escape let go and pressed again.
    bool escapeAgainQuits() {
        io.releaseKey(keyEscape);
        frames(1);
        return escapeEndsTheNextFrame();
    }
};

TEST_F(escape, itClosesTheHelpOrAValueFieldBeforeItQuits) {
    const struct {
        const char* name;
        userSteps open;
        std::function<bool(editorState&)> stillOpen;
    } cases[] = {
        {"help", [](editingHarness& s) { s.tapKey(keyF1); },
         [](editorState& e) { return e.showHelp; }},
        {"value field",
         [](editingHarness& s) { s.typeIntoRow(s.editor.toolbar->ballSizeField, "30"); },
         [](editorState& e) { return e.typing.open(); }},
        // Return has closed the field, and the Escape meant for it comes
        // a frame later.
        {"value field just closed by Return",
         [](editingHarness& s) {
             s.typeIntoRow(s.editor.toolbar->ballSizeField, "30");
             s.tapKey(keyReturn);
         },
         [](editorState& e) { return e.typing.open(); }},
    };
    for (const auto& c : cases) {
        c.open(*this);
        EXPECT_FALSE(escapeEndsTheNextFrame()) << c.name;
        EXPECT_FALSE(c.stillOpen(editor)) << c.name;
        io.clock += 16;
        EXPECT_FALSE(editor.runFrame()) << c.name << ": nor while it stays down";
        EXPECT_TRUE(escapeAgainQuits()) << c.name << ": pressed again with nothing open";
        io.releaseKey(keyEscape);
        frames(1);
    }
}

TEST_F(escape, withNothingOpenItQuitsAtOnce) { EXPECT_TRUE(escapeEndsTheNextFrame()); }

}  // namespace
}  // namespace tumbla::fixtures
