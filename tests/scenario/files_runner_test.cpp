// SPDX-License-Identifier: MIT
// tumbla-run's --open and --save: a figure opened and saved with no frame
// between is the same file to the byte.
#include <cstdlib>

#include "tests/unit/files_testing.h"
#include "tools/runner.h"

namespace tumbla::fixtures {
namespace {

TEST(filesRunner, openThenSaveReproducesTheFile) {
    scratchFolder folder;
    for (const char* name : {"twoBalls.tumbla", "everyKind.tumbla"}) {
        const std::string out = folder / name;
        EXPECT_EQ(runRunner({"--open", fixturePath(name), "--frames", "0", "--save", out}), 0);
        EXPECT_EQ(slurp(out), slurp(fixturePath(name))) << name;
    }
}

TEST(filesRunner, theProgramItself) {
    scratchFolder folder;
    const std::string command = std::string(TUMBLA_BINARY_DIR) + "/tumbla-run --open '" +
                                fixturePath("everyKind.tumbla") + "' --frames 0 --save '" +
                                (folder / "out.tumbla") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(slurp(folder / "out.tumbla"), slurp(fixturePath("everyKind.tumbla")));
}

TEST(filesRunner, unreadableOrUnwritableFiguresFail) {
    scratchFolder folder;
    spill(folder / "notes.txt", "not a figure\n");
    EXPECT_EQ(runRunner({"--open", folder / "notes.txt", "--frames", "0"}), 2);
    EXPECT_EQ(runRunner({"--open", folder / "missing.tumbla", "--frames", "0"}), 2);
    EXPECT_EQ(runRunner({"--frames", "0", "--save", folder / "notes.txt/x.tumbla"}), 1);
    EXPECT_EQ(slurp(folder / "notes.txt"), "not a figure\n");
}

// A disk that fails part-way through a figure ("Open" of a large file): the
// file is refused, and the figure and its name stay, so the "Save" that
// follows writes the figure to its own file and leaves the other whole.
TEST(filesRunner, aReadThatFailsPartWayRefusesTheFile) {
    scratchFolder folder;
    const std::string failing = folder / "failing.fig";
    const std::string grid = slurp(std::string(TUMBLA_SOURCE_DIR) + "/figures/turned-grid-100.tumbla");
    spill(failing, grid);
    const std::string mine = folder / "mine.fig";
    spill(mine, slurp(fixturePath("everyKind.tumbla")));
    // Open (window y 537) answered with the failing file, then Save (y 597).
    spill(folder / "script", "0 dialog " + failing +
                                 "\n1 mouse-move 900 537\n1 button-down 1\n2 button-up 1\n2 mouse-move 20 650\n"
                                 "4 mouse-move 900 597\n4 button-down 1\n5 button-up 1\n5 mouse-move 20 650\n");
    const std::string runner = std::string(TUMBLA_BINARY_DIR) + "/tumbla-run";
    const std::string failingDisk = std::string("LD_PRELOAD='") + TUMBLA_BINARY_DIR +
                                    "/libtumbla_failing_read.so' TUMBLA_FAILING_FILE=/failing.fig "
                                    "TUMBLA_FAIL_AFTER=100000 ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 ";
    ASSERT_EQ(std::system((failingDisk + runner + " --open '" + mine + "' --script '" + (folder / "script") +
                           "' --frames 8 --save '" + (folder / "out.fig") + "'")
                              .c_str()),
              0);
    spill(folder / "untouched.fig", slurp(fixturePath("everyKind.tumbla")));
    ASSERT_EQ(runRunner({"--open", folder / "untouched.fig", "--frames", "8", "--save", folder / "reference.fig"}), 0);
    EXPECT_TRUE(slurp(failing) == grid) << "the failing file was written over";
    EXPECT_TRUE(slurp(folder / "out.fig") == slurp(folder / "reference.fig")) << "the figure changed";
    EXPECT_EQ(slurp(mine).substr(0, 3), "2\r\n");
}

// With a recovery folder, --open sets the last session's unsaved work aside,
// as the editor does for a file on its command line, and reads the file.
TEST(filesRunner, openWithARecoveryFolderSetsUnsavedWorkAside) {
    scratchFolder state, folder;
    spill(folder / "place-and-quit", "1 mouse-move 100 300\n1 button-down 1\n2 button-up 1\n5 quit\n");
    ASSERT_EQ(runRunner({"--recovery-folder", state.path, "--script", folder / "place-and-quit", "--frames", "10"}), 0);
    ASSERT_EQ(state.entries(), 1);  // the runner's own recovery file, its lock gone with it
    const std::string kept = slurp(std::filesystem::directory_iterator(state.path)->path());
    ASSERT_FALSE(kept.empty());
    const std::string out = folder / "out.tumbla";
    EXPECT_EQ(runRunner({"--recovery-folder", state.path, "--open", fixturePath("twoBalls.tumbla"), "--frames", "0",
                         "--save", out}),
              0);
    EXPECT_EQ(slurp(out), slurp(fixturePath("twoBalls.tumbla")));
    ASSERT_EQ(state.entries(), 1);
    const auto aside = std::filesystem::directory_iterator(state.path)->path();
    EXPECT_TRUE(aside.filename().string().starts_with("recovery-set-aside-")) << aside;
    EXPECT_EQ(slurp(aside), kept);
}

}  // namespace
}  // namespace tumbla::fixtures
