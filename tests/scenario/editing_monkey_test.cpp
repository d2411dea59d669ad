// SPDX-License-Identifier: MIT
// Random input for a long run: pointer anywhere in or out of the window, both
// buttons, the editing keys (Shift picking and moving, the clipboard, mirror
// and snap among them), undo and redo, every toolbar button and typed values.
// Nothing may crash or hang, and no value may become non-finite. File
// dialogs answer cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>

#include "app/editorState.h"
#include "tools/runner.h"

using namespace tumbla;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int defaultFrames = 30000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int defaultFrames = 30000;
#else
constexpr int defaultFrames = 100000;
#endif
#else
constexpr int defaultFrames = 100000;
#endif

int monkeyFrames() {
    const char* text = std::getenv("TUMBLA_MONKEY_FRAMES");
    return text ? std::atoi(text) : defaultFrames;
}

// Another seed explores other paths in a longer run by hand.
unsigned monkeySeed() {
    const char* text = std::getenv("TUMBLA_MONKEY_SEED");
    return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20240601u;
}

bool finite(double v) { return std::isfinite(v); }

// Every value the editor keeps finite; a message names the first that is not.
std::string firstNonFinite(const editorState& e) {
    for (double v : {e.zoom, e.viewCentreX, e.viewCentreY, e.viewLeft, e.viewRight, e.viewTop, e.viewBottom,
                     e.newBallSize, e.newBallMass, e.newAngleStrength, e.newLinkWidth})
        if (!finite(v)) return "a view value or setting";
    for (const ball* b : e.fig.allBalls)
        for (double v : {b->x, b->y, b->vx, b->vy, b->radius, b->mass, b->angleStrength})
            if (!finite(v)) return "a ball";
    for (const tumbla::link* l : e.fig.allLinks)
        if (!finite(l->restLength) || !finite(l->width)) return "a link";
    for (const tension* t : e.fig.allTensions)
        if (!finite(t->strength) || !finite(t->restAngle)) return "a tension";
    return "";
}

}  // namespace

TEST(editingMonkey, randomInputNeverCrashesHangsOrLeavesNonFiniteValues) {
    const int total = monkeyFrames();
    std::mt19937 rng(monkeySeed());
    auto chance = [&](int inN) { return std::uniform_int_distribution<int>(0, inN - 1)(rng) == 0; };
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    const int keys[] = {keyLeftControl, keyRightControl, 'A', 'R', 'D', 'N', 'B', 'P', 'V', 'W', 'S',
                        'Z', 'Y', keyShift, keyDelete, keyBackspace, keyLeft, keyRight, keySpace,
                        keyTab, keyPause, keyPeriod, keyComma, keyHome, keyF1, keyF3, keyF11,
                        'C', 'X', 'M', 'G', keyReturn, keyEscape};
    const char* const typed[] = {"12", "0.5", "-3", "1e9", "abc", "7", ""};

    auto io = std::make_unique<headlessPlatform>();
    auto editor = std::make_unique<editorState>(*io);
    io->recordCalls = false;
    prepareHeadlessEditor(*editor, *io, 7);
    int restarts = 0;
    std::size_t mostBalls = 0;
    for (int frame = 0; frame < total; ++frame) {
        if (chance(12)) io->movePointer(pick(-40, 1100), pick(-40, 760));
        else if (chance(6)) io->movePointer(pick(0, 779), pick(0, 699));
        else if (chance(3)) io->movePointer(io->pointerX + pick(-25, 25), io->pointerY + pick(-25, 25));
        else if (chance(8) && !editor->fig.activeBalls.empty()) {
            // Onto a ball, to start drags, select and hold.
            const ball* b = editor->fig.activeBalls[pick(0, static_cast<int>(editor->fig.activeBalls.size()) - 1)];
            const screenCircle c = editor->screenOf(*b);
            if (std::isfinite(c.x) && std::isfinite(c.y) && std::fabs(c.x) < 1e6 && std::fabs(c.y) < 1e6)
                io->movePointer(static_cast<int>(c.x), static_cast<int>(c.y));
        }
        if (chance(10)) {
            // Aim at a toolbar button: the whole column, Quit and the dialogs included.
            toolbarPanel& t = *editor->toolbar;
            const toolbarButton* buttons[] = {&t.modeButton, &t.zoomPlus, &t.zoomMinus, &t.selectButton,
                                              &t.zoomField, &t.ballSizeField, &t.ballMassField,
                                              &t.linkWidthField, &t.angleField, &t.gravityField,
                                              &t.deleteButton, &t.resizePlus, &t.resizeMinus, &t.anchorButton,
                                              &t.kindButton, &t.rollButton, &t.ballSizePlus, &t.ballSizeMinus,
                                              &t.ballMassPlus, &t.ballMassMinus, &t.linkWidthPlus,
                                              &t.linkWidthMinus, &t.anglePlus, &t.angleMinus, &t.gravityPlus, &t.gravityMinus,
                                              &t.newLevelButton, &t.revertButton, &t.openButton,
                                              &t.addObjectButton, &t.saveButton, &t.saveAsButton,
                                              &t.saveOnScreenButton, &t.quitButton};
            const toolbarButton* b = buttons[pick(0, static_cast<int>(std::size(buttons)) - 1)];
            // The buttons that empty the scene rarely, so figures get the time to grow.
            if ((b == &t.quitButton || b == &t.newLevelButton || b == &t.deleteButton) && !chance(40))
                b = &t.selectButton;
            io->movePointer(static_cast<int>(b->x + b->width / 2), static_cast<int>(b->y + b->height / 2));
        }
        if (chance(20)) io->turnWheel(pick(-3, 3));
        if (chance(500)) io->resizeWindow(pick(300, 2000), pick(200, 1400));
        for (int button : {1, 2, 3})
            if (chance(5)) {
                if (io->buttons[button]) io->releaseButton(button);
                else io->pressButton(button);
            }
        if (chance(20)) io->typeText(typed[pick(0, static_cast<int>(std::size(typed)) - 1)]);
        if (chance(3)) {
            const int key = keys[pick(0, static_cast<int>(std::size(keys)) - 1)];
            if (io->keys[key]) io->releaseKey(key);
            else io->pressKey(key);
        }
        io->clock += 16;
        try {
            editor->runFrame();
        } catch (const processExit& exit) {
            ASSERT_EQ(exit.status, 0);
            ++restarts;
            editor.reset();
            io = std::make_unique<headlessPlatform>();
            io->recordCalls = false;
            editor = std::make_unique<editorState>(*io);
            prepareHeadlessEditor(*editor, *io, 7 + restarts);
        }
        mostBalls = std::max(mostBalls, editor->fig.allBalls.size());
        const std::string bad = firstNonFinite(*editor);
        ASSERT_EQ(bad, "") << "frame " << frame;
    }
    // The run did build figures, not only press buttons.
    if (total >= 10000) {
        EXPECT_GT(mostBalls, 10u);
    }
    // What the run left behind is a figure that reads back whole.
    const std::string path = ::testing::TempDir() + "tumbla_monkey_figure.txt";
    editor->numberBalls();
    ASSERT_TRUE(editor->writeFigureFile(path, figurePart::everything, headerStyle::spaced));
    headlessPlatform readerIo;
    editorState reader(readerIo);
    ASSERT_TRUE(reader.readFigureFile(readMode::replace, path));
    EXPECT_EQ(reader.fig.allBalls.size(), editor->fig.allBalls.size());
    EXPECT_EQ(reader.fig.allLinks.size(), editor->fig.allLinks.size());
    EXPECT_EQ(reader.fig.virtualLinks.size(), editor->fig.virtualLinks.size());
    EXPECT_EQ(reader.fig.allTensions.size(), editor->fig.allTensions.size());
    std::remove(path.c_str());
    std::cout << "monkey: " << total << " frames, " << restarts << " restarts, at most " << mostBalls
              << " balls\n";
}
