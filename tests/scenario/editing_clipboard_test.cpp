// SPDX-License-Identifier: MIT
// Copy, cut and paste as a user meets them: the picked part goes to the
// clipboard as figure text and comes back at the pointer, in the same
// editor or another, from a text editor too; what is not a figure is
// refused and changes nothing, and so is one that cannot be read whole.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "document/numberText.h"
#include "tests/scenario/editing_harness.h"
#include "tests/support/sanitizers.h"
#include "tests/unit/files_testing.h"

namespace tumbla::fixtures {
namespace {

// The text with every ball's position and anchor moved by (dx, dy), each
// coordinate as a real read, added to and written again.
std::string movedBy(const std::string& text, double dx, double dy) {
    std::istringstream in(text);
    std::string out, line;
    int afterBallHeader = -1;  // lines since "New Ball ", while in a ball record
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (afterBallHeader >= 0) ++afterBallHeader;
        if (line == "New Ball ") afterBallHeader = 0;
        const int field = afterBallHeader;  // 3 x, 4 y, 7 anchor x, 8 anchor y
        if (field == 3 || field == 7) line = realText(realFromText(line) + dx);
        if (field == 4 || field == 8) line = realText(realFromText(line) + dy);
        if (field == 14) afterBallHeader = -1;
        out += line + "\r\n";
    }
    return out;
}

// A main ball apart, a chain a-b-c with a tension at b (b free, the others
// anchored), and d joined to c by a virtual link.
struct clipboard : editingHarness {
    scratchFolder folder;

    void SetUp() override {
        editingHarness::SetUp();
        placeMainBall(300, 200);
        dragFromTo(300, 350, 400, 350);
        dragFromTo(400, 350, 450, 450);
        keyDown(keyV);
        dragFromTo(450, 450, 600, 450);
        keyUp(keyV);
        clickAt(400, 350);
        press(editor.toolbar->anchorButton);  // b free
        pickNothing();
        ASSERT_EQ(editor.fig.allBalls.size(), 5u);
        ASSERT_EQ(editor.fig.allTensions.size(), 1u);
        ASSERT_EQ(editor.fig.allBalls[2]->anchored, anchoring::free);
    }

    void pickTheChain() { shiftDragFromTo(250, 300, 650, 500); }

    std::string saved(editorState& e) {
        const std::string path = folder / "figure.fig";
        e.numberBalls();
        EXPECT_TRUE(e.writeFigureFile(path, figurePart::everything, headerStyle::spaced));
        return slurp(path);
    }

    // The text of a figure's balls from `first` on, as a copy writes it.
    static std::string partFrom(const editorState& e, std::size_t first) {
        std::vector<ball*> part(e.fig.allBalls.begin() + static_cast<long>(first), e.fig.allBalls.end());
        std::sort(part.begin(), part.end());
        return e.figureTextOf(part);
    }
};

TEST_F(clipboard, aPastedAndSavedPartIsTheCopiedOneMovedByThePasteOffsetToTheBit) {
    pickTheChain();
    control(keyC);
    const std::string copied = io.clipboard;
    ASSERT_EQ(copied.rfind("2\r\nNew Ball \r\n1\r\n", 0), 0u) << copied.substr(0, 40);
    EXPECT_EQ(editor.statusMessage, "Copied 4 balls");
    double left = 1e300, top = 1e300;
    for (std::size_t i = 1; i < 5; ++i) {
        left = std::min(left, editor.fig.allBalls[i]->x);
        top = std::min(top, editor.fig.allBalls[i]->y);
    }

    // Zoomed in a little, so the pointer's world point and the offset are
    // no whole numbers and every sum rounds.
    hold(editor.toolbar->zoomPlus, 3);
    frames(1);
    moveTo(113, 611);
    const double pointerX = editor.pointerWorldX(), pointerY = editor.pointerWorldY();
    ASSERT_NE(pointerX, std::floor(pointerX));
    control(keyV);
    ASSERT_EQ(editor.fig.allBalls.size(), 9u);
    EXPECT_EQ(editor.fig.allLinks.size(), 4u);
    EXPECT_EQ(editor.fig.allTensions.size(), 2u);
    EXPECT_EQ(editor.fig.virtualLinks.size(), 2u);
    for (std::size_t i = 5; i < 9; ++i) EXPECT_TRUE(editor.picked.holds(editor.fig.allBalls[i])) << i;

    headlessPlatform otherIo;
    editorState reread(otherIo);
    const std::string path = folder / "pasted.fig";
    editor.numberBalls();
    ASSERT_TRUE(editor.writeFigureFile(path, figurePart::everything, headerStyle::spaced));
    ASSERT_TRUE(reread.readFigureFile(readMode::replace, path));
    EXPECT_EQ(partFrom(reread, 5), movedBy(copied, pointerX - left, pointerY - top));
    EXPECT_EQ(reread.fig.allBalls[6]->anchored, anchoring::free) << "anchors come as they were";
    EXPECT_EQ(reread.fig.allBalls[5]->anchored, anchoring::anchored);
}

TEST_F(clipboard, aPartCopiedInOneEditorPastesInAnother) {
    pickTheChain();
    control(keyC);
    headlessPlatform otherIo;
    editorState other(otherIo);
    prepareHeadlessEditor(other, otherIo, 3);
    other.runFrame();
    otherIo.clipboard = io.clipboard;  // the system clipboard both windows share
    otherIo.movePointer(400, 300);
    otherIo.pressKey(keyRightControl);
    otherIo.pressKey(keyV);
    other.runFrame();
    EXPECT_EQ(other.fig.allBalls.size(), 4u);
    EXPECT_EQ(other.fig.allLinks.size(), 2u);
    EXPECT_EQ(other.fig.allTensions.size(), 1u);
    EXPECT_EQ(other.fig.virtualLinks.size(), 1u);
    EXPECT_EQ(other.fig.allBalls[0]->x, 10.0) << "the part's left edge at the pointer";
}

TEST_F(clipboard, aFigureFileCopiedFromATextEditorPastes) {
    std::string text = slurp(fixturePath("twoBalls.tumbla"));
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    io.clipboard = text;
    moveTo(600, 600);
    control(keyV);
    EXPECT_EQ(editor.fig.allBalls.size(), 7u);
    EXPECT_EQ(editor.fig.allLinks.size(), 3u);
    EXPECT_EQ(editor.statusMessage, "Pasted 2 balls");
}

// A clipboard whose owner fails to hand it over is told apart from one that
// holds no figure.
TEST_F(clipboard, textThatIsNotAFigureIsRefusedAndChangesNothing) {
    const std::string before = saved(editor);
    const std::size_t steps = editor.history.undoSteps.size();
    const std::uint64_t version = editor.history.version;
    const std::string noFigure = "The clipboard holds no figure: nothing pasted";
    const struct {
        std::string text;
        bool unreadable;
        std::string message;
    } cases[] = {
        {"", false, noFigure},
        {"hello\r\n", false, noFigure},
        {"2", false, noFigure},
        {"2\r\n\r\nNew Link \r\n1\r\n2\r\n", false, noFigure},
        {"3\r\nNew Ball \r\n1\r\n", false, noFigure},
        {slurp(fixturePath("twoBalls.tumbla")), true,
         "The clipboard could not be read: nothing pasted"},
    };
    for (const auto& [text, unreadable, message] : cases) {
        io.clipboard = text;
        io.clipboardUnreadable = unreadable;
        moveTo(600, 600);
        control(keyV);
        EXPECT_EQ(saved(editor), before) << text;
        EXPECT_EQ(editor.statusMessage, message) << text;
        frames(1);
        const std::vector<std::string> shown = drawnTexts();
        EXPECT_NE(std::find(shown.begin(), shown.end(), editor.statusMessage), shown.end()) << "on the status line";
    }
    EXPECT_EQ(editor.history.undoSteps.size(), steps);
    EXPECT_EQ(editor.history.version, version);
}

TEST_F(clipboard, cutTakesThePickedPartAwayAndAPasteBringsItBackWhereThePointerIs) {
    shiftDragFromTo(250, 300, 420, 400);  // a and b, and the link between them
    control(keyX);
    EXPECT_EQ(editor.fig.allBalls.size(), 3u);
    EXPECT_TRUE(editor.fig.allTensions.empty());
    EXPECT_TRUE(editor.picked.empty());
    moveTo(113, 611);
    control(keyV);
    ASSERT_EQ(editor.fig.allBalls.size(), 5u);
    EXPECT_EQ(editor.fig.allBalls[3]->x, -277.0);
    EXPECT_EQ(editor.fig.allBalls[3]->y, 611.0);
    EXPECT_EQ(editor.fig.allBalls[4]->x, -177.0);
    EXPECT_EQ(linkBetween(editor.fig.allBalls[3], editor.fig.allBalls[4], editor.fig.allLinks)->restLength, 100.0);
}

TEST_F(clipboard, theRunnersScriptSetsTheClipboard) {
    const std::string out = folder / "out.fig";
    const std::string script = folder / "paste.txt";
    spill(script, "0 clipboard-file " + fixturePath("twoBalls.tumbla") +
                      "\n0 mouse-move 200 300\n1 key-down 162\n1 key-down 86\n2 key-up 86\n"
                      "3 clipboard not a figure\\nat all\n4 key-down 86\n5 key-up 86\n5 key-up 162\n");
    ASSERT_EQ(runRunner({"--script", script, "--frames", "7", "--save", out}), 0);
    const std::string figure = slurp(out);
    std::size_t balls = 0;
    for (std::size_t at = figure.find("New Ball "); at != std::string::npos; at = figure.find("New Ball ", at + 1)) ++balls;
    EXPECT_EQ(balls, 2u) << "one paste of the file; the text after it is no figure";

    spill(script, "0 clipboard-file " + (folder / "missing.fig") + "\n");
    EXPECT_EQ(runRunner({"--script", script, "--frames", "1"}), 2);
}

// A paste that cannot be read whole, a figure beyond the memory a read may
// spend or a long read the user cancels with Escape while its progress
// shows, leaves the figure and its undo steps as they were, says why, and
// the Escape does not also quit. A long paste read to its end shows its
// progress, then what it does while the figure takes it in.
TEST(longPaste, whatCannotBeReadWholeChangesNothingAndSaysWhy) {
    struct pasteCase {
        const char* what;
        std::size_t budget;  // the memory a read may spend; 0: the machine's share
        int escapeAfterPresents;
        const char* status;
        const char* shownLast;  // the progress shown last; "" when none was
        std::size_t ballsAfter;
    };
    const pasteCase cases[] = {
        {"beyond the memory share", 4096, -1, "Nothing pasted: the figure is too large for this machine's memory", "", 3},
        {"cancelled", 0, 3, "Nothing pasted: cancelled", "Reading the clipboard: ", 3},
        {"read to its end", 0, -1, "Pasted 20000 balls", "Adding 20000 balls from the clipboard", 20003},
    };
    scratchFolder folder;
    spill(folder / "three.fig", figureOfBalls(3, 3, 100));  // apart and anchored: they hold still
    const std::string text = figureOfBalls(20000);
    for (const pasteCase& c : cases) {
        SCOPED_TRACE(c.what);
        hurriedPlatform io;
        editorState editor(io);
        prepareHeadlessEditor(editor, io, 1);
        editor.runFrame();  // the first frame enters Draw mode
        ASSERT_TRUE(editor.readFigureFile(readMode::replace, folder / "three.fig"));
        editor.runFrame();
        auto saved = [&] {
            editor.numberBalls();
            EXPECT_TRUE(editor.writeFigureFile(folder / "figure.fig", figurePart::everything, headerStyle::spaced));
            return slurp(folder / "figure.fig");
        };
        const std::string before = saved();
        const std::size_t steps = editor.history.undoSteps.size();
        const std::uint64_t version = editor.history.version;

        editor.readBudget = c.budget;
        io.clipboard = text;
        io.movePointer(200, 300);
        io.pressKey(keyLeftControl);
        io.pressKey(keyV);
        io.presents = 0;
        io.escapeAfterPresents = c.escapeAfterPresents;
        EXPECT_FALSE(editor.runFrame());
        io.releaseKey(keyV);
        io.releaseKey(keyLeftControl);
        EXPECT_EQ(editor.statusMessage, c.status);
        ASSERT_EQ(editor.fig.allBalls.size(), c.ballsAfter);
        std::string shown;
        for (const drawCall& call : io.calls)
            if (call.text.starts_with("Reading ") || call.text.starts_with("Adding ")) shown = call.text;
        EXPECT_TRUE(shown.starts_with(c.shownLast) && shown.empty() == (*c.shownLast == 0)) << shown;
        if (c.ballsAfter == 3) {
            EXPECT_EQ(saved(), before);
            EXPECT_EQ(editor.history.undoSteps.size(), steps) << "no undo step left behind";
            EXPECT_EQ(editor.history.version, version);
        }

        // An Escape still held from the cancel does not quit; the next does.
        EXPECT_FALSE(editor.runFrame());
        io.releaseKey(keyEscape);
        EXPECT_FALSE(editor.runFrame());
        io.pressKey(keyEscape);
        EXPECT_TRUE(editor.runFrame());
    }
}

// The runner under a process memory limit, as on a machine with little
// memory: a paste too large for it is refused, the program goes on, and the
// figure saved after it is the one before it.
TEST(longPaste, aPasteBeyondAProcessMemoryLimitIsRefused) {
#if defined(TUMBLA_UNDER_ASAN)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    scratchFolder folder;
    spill(folder / "big.fig", figureOfBalls(200000));
    spill(folder / "script", "0 clipboard-file " + (folder / "big.fig") +
                                 "\n0 mouse-move 200 300\n1 key-down 162\n1 key-down 86\n2 key-up 86\n2 key-up 162\n");
    const std::string command = "ulimit -v 200000 && exec '" + std::string(TUMBLA_BINARY_DIR) + "/tumbla-run' --open '" +
                                fixturePath("twoBalls.tumbla") + "' --script '" + (folder / "script") +
                                "' --frames 4 --save '" + (folder / "out.fig") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(runRunner({"--open", fixturePath("twoBalls.tumbla"), "--frames", "4", "--save", folder / "reference.fig"}), 0);
    EXPECT_EQ(slurp(folder / "out.fig"), slurp(folder / "reference.fig"));
}

}  // namespace
}  // namespace tumbla::fixtures
