// SPDX-License-Identifier: MIT
// The file commands as a user meets them: toolbar presses answered through
// the dialog queue, the title, the Save label and the files on disk.
#include <signal.h>
#include <sys/resource.h>

#include "tests/scenario/editing_harness.h"
#include "tests/unit/files_testing.h"

namespace tumbla::fixtures {
namespace {

struct fileCommands : editingHarness {
    scratchFolder folder;
    toolbarPanel& bar() { return *editor.toolbar; }
    const std::string twoBalls = fixturePath("twoBalls.tumbla");

    void answer(const std::string& path) { io.dialogAnswers.push_back(path); }

    void open(const std::string& path) {
        answer(path);
        press(bar().openButton);
    }

    const headlessPlatform::dialogRequest& lastDialog() { return io.dialogs.back(); }
};

TEST_F(fileCommands, openThenSaveAsNamesTheFigure) {
    open(twoBalls);
    EXPECT_EQ(lastDialog().prompt, "Open file:");
    EXPECT_EQ(editor.currentFileName, twoBalls);
    EXPECT_EQ(io.currentTitle, "Tumbla Editor 55 - " + twoBalls);
    ASSERT_EQ(editor.fig.allBalls.size(), 2u);

    answer(folder / "copy.tumbla");
    press(bar().saveAsButton);
    EXPECT_EQ(lastDialog().prompt, "Save as:");
    EXPECT_TRUE(lastDialog().save);
    EXPECT_EQ(lastDialog().initialPath, twoBalls);
    EXPECT_EQ(editor.currentFileName, folder / "copy.tumbla");
    EXPECT_EQ(io.currentTitle, "Tumbla Editor 55 - " + folder / "copy.tumbla");
    ASSERT_TRUE(editor.writeFigureFile(folder / "expected.tumbla", figurePart::everything, headerStyle::spaced));
    EXPECT_EQ(slurp(folder / "copy.tumbla"), slurp(folder / "expected.tumbla"));
    EXPECT_EQ(bar().saveLabel, "Save");  // Save As shows no "Saved!"

    // Revert reads the new name back, without a dialog.
    editor.fig.allBalls[1]->x = 500.0;
    const std::size_t dialogs = io.dialogs.size();
    press(bar().revertButton);
    EXPECT_EQ(io.dialogs.size(), dialogs);
    ASSERT_EQ(editor.fig.allBalls.size(), 2u);
    EXPECT_EQ(editor.fig.allBalls[1]->anchorX, 150.0);
}

TEST_F(fileCommands, saveWithoutANameIsSaveAsWithoutSaved) {
    answer(twoBalls);
    press(bar().addObjectButton);
    EXPECT_EQ(editor.currentFileName, "");
    answer(folder / "new.tumbla");
    press(bar().saveButton);
    EXPECT_EQ(lastDialog().prompt, "Save as:");
    // A new figure's name: in the folder of the file chosen last, with the
    // figure files' extension; the dialog offers figure files first.
    EXPECT_EQ(lastDialog().initialPath, std::filesystem::path(twoBalls).parent_path() / "untitled.tumbla");
    EXPECT_EQ(lastDialog().filter, "Figure files | *.tumbla");
    EXPECT_EQ(editor.currentFileName, folder / "new.tumbla");
    EXPECT_EQ(bar().saveLabel, "Save");
    EXPECT_TRUE(std::filesystem::exists(folder / "new.tumbla"));
}

// The program keeps the folder it was started in: before any file is chosen,
// "Open" starts there and "Save As" proposes untitled.tumbla there.
TEST(firstDialogs, startInTheWorkingFolder) {
    headlessPlatform io;
    io.workDir = "figures/";
    editorState editor(io);
    prepareHeadlessEditor(editor, io, 1);
    editor.openFigure();
    EXPECT_EQ(io.dialogs.back().initialPath, "figures/");
    editor.saveFileAs();
    EXPECT_EQ(io.dialogs.back().initialPath, "figures/untitled.tumbla");
}

TEST_F(fileCommands, saveShowsSavedAndHoldingRWritesPlainHeaders) {
    spill(folder / "mine.tumbla", slurp(twoBalls));
    open(folder / "mine.tumbla");
    keyDown(82);
    press(bar().saveButton);
    keyUp(82);
    EXPECT_EQ(bar().saveLabel, "Saved!");
    const std::string plain = slurp(folder / "mine.tumbla");
    EXPECT_EQ(plain.find("New Ball \r\n"), std::string::npos);
    EXPECT_NE(plain.find("New Link\r\n"), std::string::npos);
    // Saved again without R: the trailing blanks are back, and both forms
    // open as the same figure.
    press(bar().saveButton);
    const std::string spaced = slurp(folder / "mine.tumbla");
    EXPECT_NE(spaced.find("New Link \r\n"), std::string::npos);
    spill(folder / "plain.tumbla", plain);
    open(folder / "plain.tumbla");
    answer(folder / "again.tumbla");
    press(bar().saveAsButton);
    EXPECT_EQ(slurp(folder / "again.tumbla"), spaced);
}

TEST_F(fileCommands, cancelledDialogsKeepFigureAndName) {
    open(twoBalls);
    press(bar().openButton);  // no answer queued: cancelled
    EXPECT_EQ(editor.fig.allBalls.size(), 2u);
    EXPECT_EQ(editor.currentFileName, twoBalls);
    EXPECT_EQ(editor.lastFilePath, "");
    open(twoBalls);
    EXPECT_EQ(io.dialogs[2].initialPath, "");  // the dialog's own default place

    press(bar().saveAsButton);  // cancelled
    EXPECT_EQ(editor.currentFileName, twoBalls);
    press(bar().saveOnScreenButton);  // cancelled
    EXPECT_EQ(editor.currentFileName, twoBalls);
    EXPECT_EQ(bar().saveLabel, "Save");
}

TEST_F(fileCommands, revertAfterNewLevelDoesNothing) {
    open(twoBalls);
    press(bar().newLevelButton);
    EXPECT_EQ(editor.currentFileName, "");
    const std::size_t dialogs = io.dialogs.size();
    press(bar().revertButton);
    EXPECT_TRUE(editor.fig.allBalls.empty());
    EXPECT_EQ(io.dialogs.size(), dialogs);
}

TEST_F(fileCommands, openingAForeignFileChangesNothing) {
    open(twoBalls);
    spill(folder / "notes.txt", "shopping list\n");
    open(folder / "notes.txt");
    EXPECT_EQ(editor.fig.allBalls.size(), 2u);
    EXPECT_EQ(editor.currentFileName, twoBalls);
    EXPECT_EQ(editor.lastFilePath, folder / "notes.txt");
}

// Two bodies in view joined by a virtual link and one far off: only the
// bodies in view are written, with their whole-figure numbers, and no
// virtual link; added back, they sit at the view centre, anchored as they
// were.
TEST_F(fileCommands, saveObjectOnScreenWritesTheActiveSet) {
    ball* a = addBall(editor, -100, 300);
    ball* b = addBall(editor, -50, 300);
    ball* farA = addBall(editor, 90000, 300);
    ball* farB = addBall(editor, 90050, 300);
    ball* c = addBall(editor, 100, 250);
    ball* d = addBall(editor, 150, 250);
    // Links at rest, so that the anchored balls stay on their anchors.
    for (auto [p, q] : {std::pair{a, b}, std::pair{farA, farB}, std::pair{c, d}})
        addLink(editor, p, q)->restLength = 50.0;
    addLink(editor, b, c, 6.0, entityKind::virtualLink);
    editor.fig.regroup();
    editor.currentFileName = folder / "scene.tumbla";
    frames(1);

    answer(folder / "part.tumbla");
    press(bar().saveOnScreenButton);
    EXPECT_EQ(lastDialog().prompt, "Save (onscreen stuff only) as:");
    // Never the current file's name, which Enter would replace with a part.
    EXPECT_EQ(lastDialog().initialPath, folder / "scene-on-screen.tumbla");
    EXPECT_EQ(editor.currentFileName, folder / "scene.tumbla");
    EXPECT_EQ(io.currentTitle, "Tumbla Editor 55 - " + folder / "scene.tumbla");

    const std::string part = slurp(folder / "part.tumbla");
    EXPECT_EQ(part.find("New Virtual Link"), std::string::npos);
    EXPECT_EQ(part.find("90000."), std::string::npos);
    EXPECT_NE(part.find("New Link \r\n5\r\n6\r\n"), std::string::npos);  // whole-figure numbers

    press(bar().newLevelButton);
    editor.viewCentreX = 20.0;
    editor.viewCentreY = 400.0;
    answer(folder / "part.tumbla");
    press(bar().addObjectButton);
    ASSERT_EQ(editor.fig.allBalls.size(), 4u);
    EXPECT_TRUE(editor.fig.virtualLinks.empty());
    ASSERT_EQ(editor.fig.allLinks.size(), 2u);
    double minX = 1e9, minY = 1e9;
    for (ball* x : editor.fig.allBalls) {
        const bool savedFree = x == editor.fig.allBalls[0];  // the main ball
        EXPECT_EQ(x->anchored, savedFree ? anchoring::free : anchoring::anchored);
        minX = std::min(minX, x->x);
        minY = std::min(minY, x->y);
    }
    EXPECT_NEAR(minX, 20.0, 1e-6);
    EXPECT_NEAR(minY, 400.0, 1e-6);
}

// Saves that cannot complete say so on the Save button and leave the old
// file and the figure's name alone. A size limit on files stands in for a
// full disk (the tests may run as root, where permissions stop nothing).
TEST_F(fileCommands, failedSavesSaySoAndLoseNothing) {
    spill(folder / "file.txt", "a file, not a folder");
    std::filesystem::create_directory(folder / "dir");
    spill(folder / "old.tumbla", slurp(twoBalls));
    open(folder / "old.tumbla");
    editor.fig.allBalls[0]->anchorX = 1.0;

    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // A file size limit: the signal it sends would end the program, unless
    // the save itself keeps it from doing so.
    auto diskFull = [&](bool on) {
        struct rlimit small = saved;
        small.rlim_cur = 100;
        signal(SIGXFSZ, SIG_DFL);
        setrlimit(RLIMIT_FSIZE, on ? &small : &saved);
    };
    diskFull(true);
    press(bar().saveButton);
    diskFull(false);
    EXPECT_EQ(bar().saveLabel, "Save failed!");
    EXPECT_NE(editor.statusMessage.find("writing failed: File too large"), std::string::npos) << editor.statusMessage;
    EXPECT_EQ(slurp(folder / "old.tumbla"), slurp(twoBalls));
    EXPECT_EQ(editor.fig.allBalls[0]->anchorX, 1.0);
    frames(60);
    EXPECT_EQ(bar().saveLabel, "Save");

    for (const std::string& target : {folder / "file.txt/fig", folder / "dir"}) {
        answer(target);
        press(bar().saveAsButton);
        EXPECT_EQ(bar().saveLabel, "Save failed!") << target;
        EXPECT_EQ(editor.currentFileName, folder / "old.tumbla") << target;
        frames(60);
        answer(target);
        press(bar().saveOnScreenButton);
        EXPECT_EQ(bar().saveLabel, "Save failed!") << target;
        frames(60);
    }
    editor.currentFileName = folder / "dir";
    press(bar().saveButton);
    EXPECT_EQ(bar().saveLabel, "Save failed!");
    EXPECT_EQ(slurp(folder / "file.txt"), "a file, not a folder");
    EXPECT_EQ(folder.entries(), 3);  // no temporary file left behind
}

// A figure beyond the memory a read may spend is refused as a whole: the
// figure and its name stay, and the message says why.
TEST_F(fileCommands, aFigureBeyondTheMemoryShareIsRefused) {
    open(twoBalls);
    editor.readBudget = 4096;
    open(std::string(TUMBLA_SOURCE_DIR) + "/figures/jelly-square.tumbla");
    EXPECT_EQ(editor.fig.allBalls.size(), 2u);
    EXPECT_EQ(editor.currentFileName, twoBalls);
    EXPECT_NE(editor.statusMessage.find("too large"), std::string::npos) << editor.statusMessage;
}

// A file its owner made read-only is not replaced, whoever saves; the
// message says why.
TEST_F(fileCommands, aReadOnlyFileIsNotReplaced) {
    spill(folder / "kept.fig", "precious");
    chmod((folder / "kept.fig").c_str(), 0444);
    open(twoBalls);
    answer(folder / "kept.fig");
    press(bar().saveAsButton);
    EXPECT_EQ(bar().saveLabel, "Save failed!");
    EXPECT_NE(editor.statusMessage.find("read-only"), std::string::npos) << editor.statusMessage;
    EXPECT_EQ(slurp(folder / "kept.fig"), "precious");
    EXPECT_EQ(editor.currentFileName, twoBalls);
}

// Saves killed part-way leave temporary files named after their target; the
// next save of that target clears those whose process has ended, and no
// other file.
TEST_F(fileCommands, theNextSaveClearsLeftoversOfKilledSaves) {
    spill(folder / "mine.fig", slurp(twoBalls));
    open(folder / "mine.fig");
    const std::string dead = folder / ".mine.fig.2147483646-0.tumbla-save";
    const std::string alive = folder / (".mine.fig." + std::to_string(getpid()) + "-999.tumbla-save");
    const std::string other = folder / ".other.fig.2147483646-0.tumbla-save";
    for (const std::string& f : {dead, alive, other}) spill(f, "half a figure");
    press(bar().saveButton);
    EXPECT_EQ(bar().saveLabel, "Saved!");
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(alive));  // a save still running
    EXPECT_TRUE(std::filesystem::exists(other));  // another file's
}

}  // namespace
}  // namespace tumbla::fixtures
