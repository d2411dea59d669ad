// SPDX-License-Identifier: MIT
// A file dialog answered some frames after its button was pressed: the
// frames keep returning while it is open, the figure and the window hold,
// and the answer finishes the command exactly as an answer given at once.
#include <algorithm>
#include <filesystem>

#include "tests/scenario/editing_harness.h"
#include "tests/unit/files_testing.h"

namespace tumbla::fixtures {
namespace {

// One user's session, run once with the answer at once and once with it
// some frames later.
struct choiceSession : editingHarness {
    void TestBody() override {}
    toolbarPanel& bar() { return *editor.toolbar; }

    std::string figureText() {
        std::vector<ball*> all = editor.fig.allBalls;
        std::sort(all.begin(), all.end());  // as a part is given
        return editor.figureTextOf(all);
    }

    // A free main ball falling in Play and an anchored ball beside it.
    void playFigure() {
        placeMainBall(300, 300);
        placeAt(420, 300);
        press(bar().modeButton);
        frames(3);
    }

    // Presses the button; its dialog answers `path` ("" cancels) after
    // `waitFrames` frames, which must hold the figure and the window.
    void pressAnsweredAfter(const toolbarButton& b, const std::string& path, int waitFrames) {
        moveTo(centreX(b), centreY(b));
        if (!path.empty()) io.dialogAnswers.push_back(path);
        io.answersWait = waitFrames > 0;
        down();
        frames(1);
        if (waitFrames > 0) {
            ASSERT_TRUE(editor.choosingFile());
            const std::string held = figureText();
            const int presents = io.presents;
            const std::string title = io.currentTitle;
            frames(waitFrames);
            EXPECT_TRUE(editor.choosingFile());
            EXPECT_EQ(figureText(), held);
            EXPECT_EQ(io.presents, presents);  // the last frame stays shown
            EXPECT_EQ(io.currentTitle, title);
            io.answersWait = false;
            frames(1);  // the answer is in: the held frame goes on
        }
        EXPECT_FALSE(editor.choosingFile());
        up();
        frames(1);
    }
};

// What a user can see and keep of the session.
struct sessionRecord {
    std::string figure, fileName, title, saved, undone;
};

struct fileChoiceCase {
    const char* name;
    toolbarButton toolbarPanel::*button;
    enum { figureFile, savedFile, cancel } answer;
};

void PrintTo(const fileChoiceCase& c, std::ostream* os) { *os << c.name; }

class fileChoice : public ::testing::TestWithParam<fileChoiceCase> {
protected:
    scratchFolder folder;

    sessionRecord run(int waitFrames) {
        choiceSession s;
        s.SetUp();
        s.playFigure();
        const fileChoiceCase& c = GetParam();
        const std::string saved = folder / "chosen.tumbla";
        const std::string path = c.answer == fileChoiceCase::figureFile ? fixturePath("twoBalls.tumbla")
                                 : c.answer == fileChoiceCase::savedFile ? saved
                                                                         : "";
        s.pressAnsweredAfter(s.bar().*c.button, path, waitFrames);
        s.frames(10);
        sessionRecord r{s.figureText(), s.editor.currentFileName, s.io.currentTitle, "", ""};
        if (std::filesystem::exists(saved)) {
            r.saved = slurp(saved);
            std::filesystem::remove(saved);
        }
        s.control(keyZ);
        r.undone = s.figureText();
        return r;
    }
};

TEST_P(fileChoice, answeredLaterEndsAsAnsweredAtOnce) {
    const sessionRecord atOnce = run(0);
    const sessionRecord later = run(7);
    EXPECT_EQ(later.figure, atOnce.figure);
    EXPECT_EQ(later.fileName, atOnce.fileName);
    EXPECT_EQ(later.title, atOnce.title);
    EXPECT_EQ(later.saved, atOnce.saved);
    EXPECT_EQ(later.undone, atOnce.undone);
    if (GetParam().answer == fileChoiceCase::cancel) {
        EXPECT_EQ(later.fileName, "");  // a cancel changes nothing
        EXPECT_EQ(later.saved, "");
    } else {
        EXPECT_NE(later.figure, later.undone);
    }
}

INSTANTIATE_TEST_SUITE_P(
    commands, fileChoice,
    ::testing::Values(fileChoiceCase{"open", &toolbarPanel::openButton, fileChoiceCase::figureFile},
                      fileChoiceCase{"addObject", &toolbarPanel::addObjectButton, fileChoiceCase::figureFile},
                      fileChoiceCase{"saveAs", &toolbarPanel::saveAsButton, fileChoiceCase::savedFile},
                      fileChoiceCase{"saveOnScreen", &toolbarPanel::saveOnScreenButton, fileChoiceCase::savedFile},
                      fileChoiceCase{"openCancelled", &toolbarPanel::openButton, fileChoiceCase::cancel},
                      fileChoiceCase{"saveAsCancelled", &toolbarPanel::saveAsButton, fileChoiceCase::cancel}),
    [](const ::testing::TestParamInfo<fileChoiceCase>& info) { return std::string(info.param.name); });

// In Play the view follows the falling main ball, and a free ball waits
// below the view: it joins the simulation in the first frame whose view
// (as the frame before left it) reaches it. A choice held in the frames
// round that one must give the figure an answer at once gives: the held
// frame goes on with its own active set, not with one its view has since
// moved to.
struct followedFall final : choiceSession {
    // The main ball, then a free ball far below the screen, panned to and
    // back in Draw mode.
    void fallFigure() {
        placeMainBall(300, 300);
        editor.newBallAnchored = anchoring::free;
        keyDown(keyS);
        frames(30);
        keyUp(keyS);
        placeAt(500, 650);
        keyDown(keyW);
        frames(30);
        keyUp(keyW);
        press(bar().modeButton);
    }
    ball* waiting() { return editor.fig.allBalls.back(); }
};

// Frames of the fall until the waiting ball joins the simulation.
int framesUntilTheWaitingBallJoins() {
    followedFall s;
    s.SetUp();
    s.fallFigure();
    for (int n = 1; n <= 300; ++n) {
        s.frames(1);
        if (s.waiting()->active) return n;
    }
    ADD_FAILURE() << "the waiting ball never joined";
    return 0;
}

std::string fallWithSaveAs(int framesBeforePress, int waitFrames) {
    scratchFolder folder;
    followedFall s;
    s.SetUp();
    s.fallFigure();
    EXPECT_FALSE(s.waiting()->active);
    s.frames(framesBeforePress);
    s.pressAnsweredAfter(s.bar().saveAsButton, folder / "fall.tumbla", waitFrames);
    s.frames(20);
    EXPECT_TRUE(s.waiting()->active);
    return s.figureText();
}

TEST(fileChoiceHeld, inPlayTheHeldFrameKeepsItsActiveSet) {
    const int joins = framesUntilTheWaitingBallJoins();
    ASSERT_GT(joins, 3);
    // The press lands in the frames just before, at and after the one whose
    // view reaches the ball.
    for (int before = joins - 3; before <= joins; ++before) {
        SCOPED_TRACE("pressed after " + std::to_string(before) + " frames of the fall");
        EXPECT_EQ(fallWithSaveAs(before, 7), fallWithSaveAs(before, 0));
    }
}

// The platform's loop calls the frame while the dialog is open: each call
// returns at once with nothing to show, until the answer finishes the frame.
TEST(fileChoiceLoop, framesReturnWhileTheDialogIsOpen) {
    choiceSession s;
    s.SetUp();
    s.editor.phase = editorState::editorPhase::editing;
    auto frame = [&] {
        s.io.clock += 16;
        return s.editor.nextFrame();
    };
    const toolbarButton& open = s.bar().openButton;
    s.moveTo(choiceSession::centreX(open), choiceSession::centreY(open));
    s.io.dialogAnswers.push_back(fixturePath("twoBalls.tumbla"));
    s.io.answersWait = true;
    s.down();
    EXPECT_EQ(frame(), frameOutcome::ran);
    const int presents = s.io.presents;
    for (int i = 0; i < 50; ++i) ASSERT_EQ(frame(), frameOutcome::notDue);
    EXPECT_TRUE(s.editor.fig.allBalls.empty());
    EXPECT_EQ(s.io.presents, presents);
    s.io.answersWait = false;
    EXPECT_EQ(frame(), frameOutcome::ran);
    EXPECT_EQ(s.io.presents, presents + 1);
    EXPECT_EQ(s.editor.fig.allBalls.size(), 2u);
    EXPECT_EQ(s.editor.currentFileName, fixturePath("twoBalls.tumbla"));
}

}  // namespace
}  // namespace tumbla::fixtures
