// SPDX-License-Identifier: MIT
// Every command of the editor in one table: how the user asks for it (a key,
// a mouse action, a toolbar button), what the help overlay says of it, and
// what it does where one row says it all: a key pressed once, or a button of
// the toolbar's file column. The help overlay lists the rows with an input
// in table order; the toolbar lays out and runs its file column from the
// rows with a file command, in table order; each step of the frame that
// reads keys runs the rows of its step, in table order. A new command is
// one row here.
#pragma once

#include <span>

#include "platform/platform.h"

namespace tumbla {

class editContext;

// Where a command applies, as the help names it.
enum class commandMode { draw, play, both };

// What the buttons of the toolbar's file column do; the editor around runs
// them (editContext::runFileCommand).
enum class fileCommand { none, newLevel, revert, open, addObject, save, saveAs, saveOnScreen, quit };

// The step of the frame that reads a key's presses: the place of a key's
// command in the frame is part of what it does.
enum class keyStep {
    none,
    display,        // F1, F3, F11: before the view and the figure
    editKeys,       // the edits over everything visible, before the figure's step
    view,           // in the view step
    selectionKeys,  // after the toolbar, before the tools
};

// How a key's presses since the last frame ask for its command.
enum class pressesAsk {
    once,               // any number of presses: once
    onOddCount,         // a switch: two presses within a frame leave it as it was
    eachWithoutControl  // once for each press made without Control
};

struct command {
    const char* name;   // the toolbar's label where it has a button, else a short name
    commandMode where;
    const char* input;  // the key or mouse action that asks for it; nullptr: the toolbar only
    const char* help;   // what it does, for the help overlay
    fileCommand file = fileCommand::none;  // a button of the file column
    // A key whose presses alone ask for the command, the step that reads
    // it and what the command does.
    keyCode key = keyNone;
    keyStep step = keyStep::none;
    pressesAsk presses = pressesAsk::once;
    void (*action)(editContext&) = nullptr;
};

std::span<const command> commandTable();
const char* helpName(commandMode where);  // "Draw mode", "Play mode", "both"
// The key commands of one step whose keys were pressed since last asked.
void runKeyCommands(editContext& e, keyStep step);

}  // namespace tumbla
