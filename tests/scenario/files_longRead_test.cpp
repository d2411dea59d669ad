// SPDX-License-Identifier: MIT
// A long read keeps the window alive: past half a second it shows how far
// it is, and Escape cancels it, leaving the figure as it was and the program
// running.
#include "tests/scenario/editing_harness.h"
#include "tests/unit/files_testing.h"

namespace tumbla::fixtures {
namespace {

TEST(longRead, showsItsProgressAndEscapeCancelsIt) {
    scratchFolder folder;
    spill(folder / "big.fig", figureOfBalls(20000));
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "read to the end");
        hurriedPlatform io;
        editorState editor(io);
        prepareHeadlessEditor(editor, io, 1);
        ASSERT_TRUE(editor.readFigureFile(readMode::replace, fixturePath("twoBalls.tumbla")));
        io.presents = 0;
        io.escapeAfterPresents = cancel ? 3 : -1;
        EXPECT_EQ(editor.readFigureFile(readMode::replace, folder / "big.fig"), !cancel);
        EXPECT_GE(io.presents, 3) << "no progress shown";
        bool shown = false;
        for (const drawCall& c : io.calls) shown |= c.text.starts_with("Reading " + (folder / "big.fig"));
        EXPECT_TRUE(shown);
        if (cancel) {
            EXPECT_EQ(editor.fig.allBalls.size(), 2u);
            EXPECT_EQ(editor.currentFileName, fixturePath("twoBalls.tumbla"));
            EXPECT_NE(editor.statusMessage.find("cancelled"), std::string::npos);
            // Escape is still down: the frame after the cancel does not quit,
            // the first Escape after it does.
            io.pressKey(keyEscape);
            EXPECT_FALSE(editor.runFrame());
            io.releaseKey(keyEscape);
            EXPECT_FALSE(editor.runFrame());
            io.pressKey(keyEscape);
            EXPECT_TRUE(editor.runFrame());
        } else {
            EXPECT_EQ(editor.fig.allBalls.size(), 20000u);
        }
    }
}

// Splitting a file into lines searches each byte a bounded number of times
// whatever ends its lines, so a file of NUL-ended lines reads as fast as one
// of line feeds: the work grows with the file, never with lines times block.
TEST(longRead, everyLineEndCostsWorkInProportionToTheFile) {
    scratchFolder folder;
    const std::string crlf = figureOfBalls(20000);
    for (const std::string_view end : {std::string_view("\r\n"), std::string_view("\n"),
                                       std::string_view("\0", 1), std::string_view("\r\0", 2)}) {
        std::string text;
        for (std::size_t from = 0, at; (at = crlf.find("\r\n", from)) != std::string::npos; from = at + 2)
            text.append(crlf, from, at - from).append(end);
        const std::string path = folder / "lines.tumbla";
        spill(path, text);
        headlessPlatform io;
        editorState editor(io);
        prepareHeadlessEditor(editor, io, 1);
        const std::uint64_t before = lineSearchWork();
        ASSERT_TRUE(editor.readFigureFile(readMode::replace, path));
        const std::uint64_t work = lineSearchWork() - before;
        EXPECT_EQ(editor.fig.allBalls.size(), 20000u);
        EXPECT_LE(work, 3 * text.size()) << "line end of " << end.size() << " bytes";
    }
}

}  // namespace
}  // namespace tumbla::fixtures
