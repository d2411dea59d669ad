// SPDX-License-Identifier: MIT
// The status texts over the figure, as a user meets them: drawn after the
// balls and links on a dark band, so a ball under them no longer hides
// them, and a file name they hold shown whole, or shortened in the middle
// only when the drawing area cannot hold it.
#include <algorithm>
#include <string>

#include "tests/scenario/editing_harness.h"

namespace tumbla {
namespace {

constexpr double statusScale = 0.6000000238418579;

struct statusBand : editingHarness {
    // The last drawn text that begins with `start`, or "".
    std::string textStarting(const std::string& start) const {
        std::string found;
        for (const drawCall& c : io.calls)
            if (c.kind == drawCall::textCall && c.text.rfind(start, 0) == 0) found = c.text;
        return found;
    }

    std::size_t indexOf(const std::string& text) const {
        for (std::size_t i = 0; i < io.calls.size(); ++i)
            if (io.calls[i].kind == drawCall::textCall && io.calls[i].text == text) return i;
        return io.calls.size();
    }

    // The drawn width of a status text, in window pixels.
    double widthOf(const std::string& text) { return io.textWidth(text) * statusScale; }

    // A name of `length` bytes in a folder that does not exist.
    static std::string missingFile(std::size_t length) {
        const std::string start = "/no/such/folder/";
        const std::string end = "-end.tumbla";
        return start + std::string(length - start.size() - end.size(), 'n') + end;
    }

    void openFile(const std::string& path) {
        io.dialogAnswers.push_back(path);
        press(editor.toolbar->openButton);
        moveTo(900, 315);
        frames(1);
    }
};

TEST_F(statusBand, theTextsAreDrawnOverTheFigureOnADarkBand) {
    placeMainBall(700, 600);
    placeAt(60, 40);  // a white ball under the file and view lines
    moveTo(900, 315);
    openFile(missingFile(40));
    const std::size_t ballImage = [&] {
        std::size_t last = 0;
        for (std::size_t i = 0; i < io.calls.size(); ++i)
            if (io.calls[i].kind == drawCall::imageCall && io.calls[i].x1 == 60 &&
                io.calls[i].y1 == 40)
                last = i;
        return last;
    }();
    ASSERT_GT(ballImage, 0u) << "the ball is drawn";
    std::size_t band = io.calls.size();
    for (std::size_t i = ballImage; i < io.calls.size(); ++i) {
        const drawCall& c = io.calls[i];
        if (c.kind == drawCall::rectCall && c.red == 0 && c.green == 0 && c.blue == 0 &&
            c.alpha < 1) {
            band = i;
            break;
        }
    }
    ASSERT_LT(band, io.calls.size()) << "a dark band is drawn after the figure";
    const drawCall& b = io.calls[band];
    EXPECT_GE(b.alpha, 0.5) << "dark enough to read white text over a white ball";
    const std::string message = textStarting("Cannot open ");
    ASSERT_FALSE(message.empty());
    for (const std::string& text : {std::string("Current File: "), std::string("x=0"),
                                    std::string("y=350"), std::string("Mode: Draw"), message}) {
        const std::size_t at = indexOf(text);
        ASSERT_LT(at, io.calls.size()) << text;
        EXPECT_GT(at, band) << text << " is drawn over the band";
        const drawCall& t = io.calls[at];
        EXPECT_GE(t.x1, b.x1);
        EXPECT_LE(t.x1 + widthOf(text), b.x1 + b.x2) << text << " lies on the band";
        EXPECT_LE(t.y1 + 15, b.y1 + b.y2) << text << " lies on the band";
    }
    EXPECT_LE(b.x1 + b.x2, editor.drawAreaWidth) << "the band stays off the toolbar";
}

// The file name in "Current File" and in a message that names it, at the
// window's widest and narrowest: whole while the drawing area holds it,
// else shortened in the middle, its start and end kept. A message too long
// for one line goes on after the name on the next, so the reason is never
// lost under the toolbar.
TEST_F(statusBand, aFileNameIsShownWholeOrShortenedInTheMiddleOnlyToFit) {
    struct fitCase {
        int windowWidth;
        std::size_t nameLength;
        bool whole;
    };
    const fitCase cases[] = {
        {1600, 100, true},   // a long name in a wide window
        {1024, 40, true},    // the usual window: it fits
        {1024, 70, true},    // the message takes two lines, the name whole
        {1024, 150, false},  // wider than the drawing area
        {640, 60, false},    // the narrowest window
    };
    for (const fitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowWidth) + " pixels, a name of " +
                     std::to_string(c.nameLength));
        io.resizeWindow(c.windowWidth, 700);
        frames(1);  // the toolbar goes to the new right edge
        const std::string name = missingFile(c.nameLength);
        editor.currentFileName = name;
        openFile(name);
        for (const drawCall& t : io.calls) {
            if (t.kind == drawCall::textCall && t.x1 == 20) {
                EXPECT_LE(20 + widthOf(t.text), editor.drawAreaWidth) << t.text;
            }
        }
        for (const std::string& start :
             {std::string("Current File: "), std::string("Cannot open ")}) {
            const std::string line = textStarting(start);
            ASSERT_FALSE(line.empty()) << start;
            EXPECT_EQ(line.find(name) != std::string::npos, c.whole) << line;
            if (c.whole) continue;
            const std::size_t dots = line.find("...");
            ASSERT_NE(dots, std::string::npos) << line;
            EXPECT_EQ(line.substr(0, dots), start + name.substr(0, dots - start.size()))
                << "the name's start is kept";
            EXPECT_NE(line.find("n-end.tumbla"), std::string::npos) << "and its end: " << line;
        }
        const std::vector<std::string> texts = drawnTexts();
        const bool reasonShown = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
            return t.size() >= 25 && t.compare(t.size() - 25, 25, "No such file or directory") == 0;
        });
        EXPECT_TRUE(reasonShown) << "the reason follows the name";
    }
}

}  // namespace
}  // namespace tumbla
