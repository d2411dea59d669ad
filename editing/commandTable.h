// SPDX-License-Identifier: MIT
// Every command of the editor in one table: how the user asks for it (a key,
// a mouse action, a toolbar button), what the help overlay says of it, and
// what it does where one row says it all: a key pressed once, or a button of
// the toolbar's file column. The help overlay lists the rows with an input
// in table order; the toolbar lays out and runs its file column from the
// rows with a file command, in table order; each step of the frame that
// reads keys runs the rows of its step, in table order, plain keys and
// keys read with Control or Shift alike. A new command is one row here.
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
    historyKeys,    // undo and redo, first after a value field
    visibleEdits,   // the Control edits over everything visible, before the mode key
    editKeys,       // before the figure's step
    view,           // in the view step
    selectionKeys,  // after the toolbar, before the tools
    pickedEdits,    // what is picked, after the selection keys
};

// How a key's presses since the last frame ask for its command. Each press
// is counted with the modifiers held when it was made.
enum class pressesAsk {
    once,                // any number of presses: once
    onOddCount,          // a switch: two presses within a frame leave it as it was
    eachWithoutControl,  // once for each press made without Control
    // Once a frame while Control and the key are both held, and once after
    // a press made with Control, even when Control was let go before the
    // frame could see it held.
    whileHeldWithControl,
    onceWithControl,       // once, however many presses were made with Control
    eachWithControl,       // once for each press made with Control, Shift or not
    eachWithControlAlone,  // once for each press made with Control and not Shift
    eachWithControlShift,  // once for each press made with Control and Shift
    eachAlone,             // once for each press made without a modifier
    eachWithShift,         // once for each press made with Shift alone
    // The presses without a modifier less those with Shift, handed to the
    // command as one count of steps (forwards when positive).
    stepsBackWithShift,
};

// One key of a command, how its presses ask for it and what it does: once
// each time asked, or, for stepsBackWithShift, once with the steps.
struct keyBinding {
    keyCode key = keyNone;
    pressesAsk presses = pressesAsk::once;
    void (*action)(editContext&) = nullptr;
    void (*steps)(editContext&, int) = nullptr;
};

struct command {
    const char* name;   // the toolbar's label where it has a button, else a short name
    commandMode where;  // a Draw-mode command's keys are read in Play mode too, and do nothing
    const char* input;  // the key or mouse action that asks for it; nullptr: the toolbar only
    const char* help;   // what it does, for the help overlay
    fileCommand file = fileCommand::none;  // a button of the file column
    // The step of the frame that reads its keys, and each key whose presses
    // alone ask for it, in the order they act.
    keyStep step = keyStep::none;
    keyBinding keys[3] = {};
};

std::span<const command> commandTable();
const char* helpName(commandMode where);  // "Draw mode", "Play mode", "both"
// The key commands of one step whose keys were pressed since last asked:
// every key of the step is read first, then the commands act in table
// order, so a command that takes long sees no press meant for a later one.
void runKeyCommands(editContext& e, keyStep step);

}  // namespace tumbla
