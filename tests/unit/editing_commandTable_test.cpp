// SPDX-License-Identifier: MIT
// The command table: the keys it runs at their own step of the frame, as
// their presses ask, and the toolbar's file column it lays out.
#include <gtest/gtest.h>

#include <set>

#include "app/editorState.h"
#include "editing/commandTable.h"
#include "platform/headless/headlessPlatform.h"
#include "tools/runner.h"

using namespace tumbla;

// Each row starts in Play mode and presses and releases its key the given number of times before
// runKeyCommands runs the given step. The row says only whether the watched state differs
// afterwards. So two presses of F1 or G leave it unchanged, three presses of P leave it changed,
// Control + G leaves snap alone, and F1 read at the view step does nothing.
TEST(commandTable, keyCommandsActAtTheirStepAsTheirPressesAsk) {
    struct row {
        const char* name;
        keyCode key;
        int presses;
        bool withControl;
        keyStep readAt;
        bool switches;
        bool (*state)(const editorState&);
    };
    auto help = [](const editorState& e) { return e.showHelp; };
    auto fullScreen = [](const editorState& e) { return e.fullScreen; };
    auto snap = [](const editorState& e) { return e.snapOn; };
    auto draw = [](const editorState& e) { return e.mode == figureMode::draw; };
    for (const row& r : {
             row{"F1 once", keyF1, 1, false, keyStep::display, true, help},
             row{"F1 twice within a frame", keyF1, 2, false, keyStep::display, false, help},
             row{"F1 read at another step", keyF1, 1, false, keyStep::view, false, help},
             row{"F11 once", keyF11, 1, false, keyStep::display, true, fullScreen},
             row{"G once", keyG, 1, false, keyStep::selectionKeys, true, snap},
             row{"G twice", keyG, 2, false, keyStep::selectionKeys, false, snap},
             row{"Control + G", keyG, 1, true, keyStep::selectionKeys, false, snap},
             row{"P three times: once", keyP, 3, false, keyStep::editKeys, true, draw},
         }) {
        // A fresh platform and editor for each row, so no key state or setting carries over
        // between rows.
        headlessPlatform io;
        editorState ed{io};
        prepareHeadlessEditor(ed, io, 1);
        ed.mode = figureMode::play;
        if (r.withControl) io.pressKey(keyLeftControl);
        for (int i = 0; i < r.presses; ++i) {
            io.pressKey(r.key);
            io.releaseKey(r.key);
        }
        const bool before = r.state(ed);
        runKeyCommands(ed, r.readAt);
        EXPECT_EQ(r.state(ed) != before, r.switches) << r.name;
    }
}

TEST(commandTable, everyFileCommandHasAButtonOfItsOwnInTableOrder) {
    headlessPlatform io;
    editorState ed{io};
    prepareHeadlessEditor(ed, io, 1);
    toolbarPanel& t = *ed.toolbar;
    // update lays out the column before the buttons' positions are read.
    t.update();
    std::set<const toolbarButton*> seen;
    const toolbarButton* last = nullptr;
    for (const command& c : commandTable()) {
        if (c.file == fileCommand::none) continue;
        const toolbarButton& b = t.buttonOf(c.file);
        // The set catches two file commands that share one button.
        EXPECT_TRUE(seen.insert(&b).second) << c.name;
        EXPECT_EQ(b.label, c.name);
        if (last) {
            // Buttons are stacked with no gap: each starts where the one before ends, in the order
            // of commandTable.
            EXPECT_EQ(b.y, last->y + last->height) << c.name;
        }
        last = &b;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->y + last->height, t.displayHeight);  // the column ends at the bottom edge
}
