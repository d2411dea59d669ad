// SPDX-License-Identifier: MIT
#include "editing/commandTable.h"

#include <iterator>

#include "editing/editContext.h"

namespace tumbla {

namespace {

// Short names for the table's rows; noFile marks a command that has no entry in the toolbar's file
// column.
constexpr commandMode draw = commandMode::draw;
constexpr commandMode play = commandMode::play;
constexpr commandMode both = commandMode::both;
constexpr fileCommand noFile = fileCommand::none;

// Plain functions, one per binding, so each row of the constexpr table can hold a function pointer
// that forwards to editContext; a binding holds either an action taking the context alone or, for
// the stepped keys, a steps function taking a count.
void toggleSnap(editContext& e) { e.toggleSnap(); }
void frameEveryBall(editContext& e) { e.frameEveryBall(); }
void toggleMode(editContext& e) { e.toggleMode(); }
void toggleHelp(editContext& e) { e.showHelp = !e.showHelp; }
void toggleFrameTime(editContext& e) { e.showFrameTime = !e.showFrameTime; }
// Flips the stored flag first, then hands the platform the new value, so the two stay in step.
void toggleFullScreen(editContext& e) { e.io.setFullScreen(e.fullScreen = !e.fullScreen); }
void anchorVisible(editContext& e) { e.anchorVisibleBalls(anchoring::anchored); }
void releaseVisible(editContext& e) { e.anchorVisibleBalls(anchoring::free); }
void makeVisibleDamaging(editContext& e) { e.giveVisibleKind(entityKind::damaging, heldDamagingKeys); }
void makeVisibleNormal(editContext& e) { e.giveVisibleKind(entityKind::normal, heldNormalKeys); }
void makeVisibleBackground(editContext& e) { e.giveVisibleKind(entityKind::background, heldBackgroundKeys); }
void copySelection(editContext& e) { e.copySelection(); }
void cutSelection(editContext& e) { e.cutSelection(); }
void pasteClipboard(editContext& e) { e.pasteClipboard(); }
// One key, two bindings: keyM's presses are split by modifiers, so M alone mirrors left to right
// and Shift + M top to bottom.
void mirrorLeftRight(editContext& e) { e.mirrorSelection(mirrorAxis::leftRight); }
void mirrorTopBottom(editContext& e) { e.mirrorSelection(mirrorAxis::topBottom); }
// These take a signed count of steps instead of running once per press; run passes the presses
// without a modifier minus those with Shift.
void turnSelection(editContext& e, int steps) { e.turnSelection(steps); }
void scaleSelection(editContext& e, int steps) { e.scaleSelection(steps); }
void undo(editContext& e) { e.undo(); }
void redo(editContext& e) { e.redo(); }

// The inputs are named as the controls table of the README names them.
constexpr command commands[] = {
    {"place ball", draw, "left click on empty space", "place a ball (and select it)"},
    {"link", draw, "left drag from a ball", "drag out a link; release on a ball or on empty space"},
    {"virtual link", draw, "hold V while releasing a link drag",
     "make a virtual link (the two bodies collide)"},
    {"main ball", draw, "hold N while placing", "the new ball becomes the main ball"},
    {"select", draw, "left click on a ball or link",
     "select it; its values become the settings for new ones"},
    {"pick one more", draw, "Shift + left click on a ball or link",
     "pick it as well, or take it out of what is picked"},
    {"pick rectangle", draw, "Shift + left drag from empty space", "pick what the rectangle holds"},
    {"move", draw, "Shift + left drag on a ball",
     "move it, or everything picked; the figure keeps its new shape"},
    {"copy, cut", draw, "Control + C / X", "copy / cut what is picked to the clipboard", noFile, keyStep::pickedEdits,
     {{keyC, pressesAsk::onceWithControl, copySelection}, {keyX, pressesAsk::onceWithControl, cutSelection}}},
    {"paste", draw, "Control + V", "paste the clipboard's figure at the pointer", noFile, keyStep::pickedEdits,
     {{keyV, pressesAsk::eachWithControl, pasteClipboard}}},
    {"mirror", draw, "M, Shift + M", "mirror what is picked left to right, top to bottom", noFile,
     keyStep::pickedEdits,
     {{keyM, pressesAsk::eachAlone, mirrorLeftRight}, {keyM, pressesAsk::eachWithShift, mirrorTopBottom}}},
    {"turn", draw, "T, Shift + T; Shift + mouse wheel", "turn what is picked 15 degrees clockwise, back", noFile,
     keyStep::pickedEdits, {{keyT, pressesAsk::stepsBackWithShift, nullptr, turnSelection}}},
    {"scale", draw, "L, Shift + L; Control + mouse wheel", "scale what is picked 10% up, down", noFile,
     keyStep::pickedEdits, {{keyL, pressesAsk::stepsBackWithShift, nullptr, scaleSelection}}},
    {"snap", both, "G", "snapping to a grid on or off", noFile, keyStep::selectionKeys,
     {{keyG, pressesAsk::eachWithoutControl, toggleSnap}}},
    {"type a value", both, "double click on a value row's label",
     "type the value; Return sets it, Escape closes"},
    {"grab", both, "right button, or left Control + left button",
     "grab a ball; in Play mode release to throw"},
    {"pan", both, "W A S D", "pan the view"},
    {"pan with pointer", both, "middle button drag", "pan the view with the pointer"},
    {"zoom", both, "mouse wheel", "zoom about the point under the pointer"},
    {"frame every ball", both, "Home", "frame every ball", noFile, keyStep::view,
     {{keyHome, pressesAsk::once, frameEveryBall}}},
    {"mode", both, "P", "switch between Draw and Play", noFile, keyStep::editKeys,
     {{keyP, pressesAsk::once, toggleMode}}},
    {"anchor, release all", both, "Control + A / R", "anchor / release every visible ball", noFile,
     keyStep::visibleEdits,
     {{keyA, pressesAsk::whileHeldWithControl, anchorVisible}, {keyR, pressesAsk::whileHeldWithControl, releaseVisible}}},
    {"kind of all", both, "Control + D / N / B", "every visible ball and link damaging / normal / background",
     noFile, keyStep::visibleEdits,
     {{keyD, pressesAsk::whileHeldWithControl, makeVisibleDamaging},
      {keyN, pressesAsk::whileHeldWithControl, makeVisibleNormal},
      {keyB, pressesAsk::whileHeldWithControl, makeVisibleBackground}}},
    {"delete", both, "Delete, Backspace", "delete the selected ball or link"},
    {"undo", both, "Control + Z", "undo; after Play, back to the figure as Play began", noFile, keyStep::historyKeys,
     {{keyZ, pressesAsk::eachWithControlAlone, undo}}},
    {"redo", both, "Control + Y, Control + Shift + Z", "redo what was undone", noFile, keyStep::historyKeys,
     {{keyZ, pressesAsk::eachWithControlShift, redo}, {keyY, pressesAsk::eachWithControl, redo}}},
    {"push", play, "Left, Right arrows", "push the main ball"},
    {"jump", play, "Space", "jump when the main ball touches something"},
    {"pause", play, "Tab, Pause", "pause and resume"},
    {"step", play, ". (period)", "paused: one frame on; playing: pause"},
    {"rewind", play, ", (comma), held", "the run backwards, a frame a frame; then paused"},
    {"help", both, "F1", "this help, until pressed again", noFile, keyStep::display,
     {{keyF1, pressesAsk::onOddCount, toggleHelp}}},
    {"frame rate", both, "F3", "frames per second and milliseconds a frame", noFile, keyStep::display,
     {{keyF3, pressesAsk::onOddCount, toggleFrameTime}}},
    {"full screen", both, "F11", "full screen, or back to the window", noFile, keyStep::display,
     {{keyF11, pressesAsk::onOddCount, toggleFullScreen}}},
    {"escape", both, "Escape", "close this help or a value field; with nothing open, quit"},
    // The toolbar's file column, top to bottom.
    {"New Level", both, nullptr, "an empty figure", fileCommand::newLevel},
    {"Revert to Saved", both, nullptr, "the figure as its file holds it", fileCommand::revert},
    {"Open", both, nullptr, "read a figure in place of this one", fileCommand::open},
    {"Add Object", both, nullptr, "read a figure into this one", fileCommand::addObject},
    {"Save", both, nullptr, "write the figure to its file", fileCommand::save},
    {"Save As", both, nullptr, "write the figure to a file chosen", fileCommand::saveAs},
    {"Save Object On Screen", both, nullptr, "write what the view shows to a file chosen",
     fileCommand::saveOnScreen},
    {"Quit", both, nullptr, "keep the unsaved work and end", fileCommand::quit},
};

// The keys of one step, each read once.
constexpr std::size_t keysAStepReadsAtMost = 8;

// The keys one step reads and their presses, as two arrays matched by index; count is how many
// entries are filled, never above keysAStepReadsAtMost.
struct keysRead {
    keyCode keys[keysAStepReadsAtMost] = {};
    keyPresses presses[keysAStepReadsAtMost] = {};
    std::size_t count = 0;

    // A linear search over the filled entries; it is constexpr so the compile-time check below can
    // use it.
    constexpr bool has(keyCode key) const {
        for (std::size_t i = 0; i < count; ++i)
            if (keys[i] == key) return true;
        return false;
    }
    // Returns the presses stored beside key. The loop stops only on a match, so key must be one
    // that readKeysOf stored for this step; runKeyCommands asks only for keys of rows of that same
    // step, and readKeysOf collected every one of them.
    const keyPresses& of(keyCode key) const {
        std::size_t i = 0;
        while (keys[i] != key) ++i;
        return presses[i];
    }
};

// How many different keys each step reads, as the table stands.
constexpr bool everyStepFitsItsKeys() {
    // Repeats readKeysOf's counting for each step at compile time, and a key bound in several rows
    // counts once. As the table stands, pickedEdits reads C, X, V, M, T and L, six keys, though M
    // has two bindings; visibleEdits reads A, R, D, N and B, five.
    for (const keyStep step : {keyStep::display, keyStep::historyKeys, keyStep::visibleEdits, keyStep::editKeys,
                               keyStep::view, keyStep::selectionKeys, keyStep::pickedEdits}) {
        keysRead seen;
        for (const command& c : commands) {
            if (c.step != step) continue;
            for (const keyBinding& b : c.keys) {
                if (b.key == keyNone || seen.has(b.key)) continue;
                // A new distinct key with all eight slots filled means the step would overflow
                // keysRead.
                if (seen.count == keysAStepReadsAtMost) return false;
                seen.keys[seen.count++] = b.key;
            }
        }
    }
    return true;
}
// A row that gives one step a ninth distinct key stops the build here, before keys could be
// written past their end.
static_assert(everyStepFitsItsKeys(), "a step reads more keys than keysAStepReadsAtMost");

// Each distinct key of the step is asked for its presses once, whatever the mode, and the result
// is shared by every binding of that key: keyZ's presses serve both undo, which counts Control
// alone, and redo, which counts Control + Shift.
keysRead readKeysOf(platform& io, keyStep step) {
    keysRead read;
    for (const command& c : commands) {
        if (c.step != step) continue;
        for (const keyBinding& b : c.keys) {
            if (b.key == keyNone || read.has(b.key)) continue;
            read.keys[read.count] = b.key;
            read.presses[read.count++] = io.takeKeyPresses(b.key);
        }
    }
    return read;
}

// How many times a binding's action runs for this frame's presses. F1 pressed twice in one frame
// gives an even total and so 0 toggles, the same end state as two toggles; P pressed three times
// still switches mode only once.
int timesAsked(platform& io, const keyBinding& b, const keyPresses& p) {
    switch (b.presses) {
        case pressesAsk::once: return p.total() > 0 ? 1 : 0;
        case pressesAsk::onOddCount: return p.total() % 2 == 1 ? 1 : 0;
        case pressesAsk::eachWithoutControl: return p.withoutControl();
        // Fires once per frame while Control and the key are both down, even with no new press, so
        // the action repeats every frame the keys stay held; a press with Control also fires it
        // once.
        case pressesAsk::whileHeldWithControl: {
            const bool control = io.keyDown(keyLeftControl) || io.keyDown(keyRightControl);
            return p.withControl() > 0 || (control && io.keyDown(b.key)) ? 1 : 0;
        }
        case pressesAsk::onceWithControl: return p.withControl() > 0 ? 1 : 0;
        case pressesAsk::eachWithControl: return p.withControl();
        case pressesAsk::eachWithControlAlone: return p.with(heldModifiers::control);
        case pressesAsk::eachWithControlShift: return p.with(heldModifiers::controlShift);
        case pressesAsk::eachAlone: return p.with(heldModifiers::none);
        case pressesAsk::eachWithShift: return p.with(heldModifiers::shift);
        // run handles this kind itself before it would call timesAsked, and passes the net count
        // to steps.
        case pressesAsk::stepsBackWithShift: return 1;
    }
    // Reached only for a value outside the enumerators; the action then does not run.
    return 0;
}

// Whether a row with the given mode column applies while the figure is in mode; rows marked both
// apply in Draw and in Play.
bool actsIn(commandMode where, figureMode mode) {
    switch (where) {
        case commandMode::draw: return mode == figureMode::draw;
        case commandMode::play: return mode == figureMode::play;
        case commandMode::both: return true;
    }
    return false;
}

// Stepped bindings get one call with the net count: T pressed three times alone and once with
// Shift turns by 3 - 1 = 2 steps, and equal counts give a call with 0. Other bindings call action
// as many times as timesAsked says, so two Control + V presses paste twice.
void run(editContext& e, const keyBinding& b, const keyPresses& p) {
    if (b.presses == pressesAsk::stepsBackWithShift) {
        b.steps(e, p.with(heldModifiers::none) - p.with(heldModifiers::shift));
        return;
    }
    for (int i = timesAsked(e.io, b, p); i > 0; --i) b.action(e);
}

}  // namespace

// A view of the whole static table, in its row order, for callers that list every command.
std::span<const command> commandTable() { return {commands, std::size(commands)}; }

// Asked every frame, so the presses of a Draw-mode command made in Play
// mode are not kept for later.
void runKeyCommands(editContext& e, keyStep step) {
    const keysRead read = readKeysOf(e.io, step);
    // Rows run in table order, so within one step undo's Control + Z acts before redo's bindings
    // in the same frame.
    for (const command& c : commands) {
        if (c.step != step || !actsIn(c.where, e.mode)) continue;
        for (const keyBinding& b : c.keys)
            if (b.key != keyNone) run(e, b, read.of(b.key));
    }
}

// The label the help gives a row's mode column; the empty string is returned only for a value
// outside the enumerators.
const char* helpName(commandMode where) {
    switch (where) {
        case commandMode::draw: return "Draw mode";
        case commandMode::play: return "Play mode";
        case commandMode::both: return "both";
    }
    return "";
}

}  // namespace tumbla
