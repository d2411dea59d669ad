// SPDX-License-Identifier: MIT
#include "editing/commandTable.h"

#include <iterator>

#include "editing/editContext.h"

namespace tumbla {

namespace {

constexpr commandMode draw = commandMode::draw;
constexpr commandMode play = commandMode::play;
constexpr commandMode both = commandMode::both;
constexpr fileCommand noFile = fileCommand::none;

void toggleSnap(editContext& e) { e.toggleSnap(); }
void frameEveryBall(editContext& e) { e.frameEveryBall(); }
void toggleMode(editContext& e) { e.toggleMode(); }
void toggleHelp(editContext& e) { e.showHelp = !e.showHelp; }
void toggleFrameTime(editContext& e) { e.showFrameTime = !e.showFrameTime; }
void toggleFullScreen(editContext& e) { e.io.setFullScreen(e.fullScreen = !e.fullScreen); }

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
    {"copy, cut", draw, "Control + C / X", "copy / cut what is picked to the clipboard"},
    {"paste", draw, "Control + V", "paste the clipboard's figure at the pointer"},
    {"mirror", draw, "M, Shift + M", "mirror what is picked left to right, top to bottom"},
    {"turn", draw, "T, Shift + T; Shift + mouse wheel",
     "turn what is picked 15 degrees clockwise, back"},
    {"scale", draw, "L, Shift + L; Control + mouse wheel", "scale what is picked 10% up, down"},
    {"snap", both, "G", "snapping to a grid on or off", noFile, keyG, keyStep::selectionKeys,
     pressesAsk::eachWithoutControl, toggleSnap},
    {"type a value", both, "double click on a value row's label",
     "type the value; Return sets it, Escape closes"},
    {"grab", both, "right button, or left Control + left button",
     "grab a ball; in Play mode release to throw"},
    {"pan", both, "W A S D", "pan the view"},
    {"pan with pointer", both, "middle button drag", "pan the view with the pointer"},
    {"zoom", both, "mouse wheel", "zoom about the point under the pointer"},
    {"frame every ball", both, "Home", "frame every ball", noFile, keyHome, keyStep::view, pressesAsk::once,
     frameEveryBall},
    {"mode", both, "P", "switch between Draw and Play", noFile, keyP, keyStep::editKeys, pressesAsk::once,
     toggleMode},
    {"anchor, release all", both, "Control + A / R", "anchor / release every visible ball"},
    {"kind of all", both, "Control + D / N / B",
     "every visible ball and link damaging / normal / background"},
    {"delete", both, "Delete, Backspace", "delete the selected ball or link"},
    {"undo", both, "Control + Z", "undo; after Play, back to the figure as Play began"},
    {"redo", both, "Control + Y, Control + Shift + Z", "redo what was undone"},
    {"push", play, "Left, Right arrows", "push the main ball"},
    {"jump", play, "Space", "jump when the main ball touches something"},
    {"pause", play, "Tab, Pause", "pause and resume"},
    {"step", play, ". (period)", "paused: one frame on; playing: pause"},
    {"rewind", play, ", (comma), held", "the run backwards, a frame a frame; then paused"},
    {"help", both, "F1", "this help, until pressed again", noFile, keyF1, keyStep::display, pressesAsk::onOddCount,
     toggleHelp},
    {"frame rate", both, "F3", "frames per second and milliseconds a frame", noFile, keyF3, keyStep::display,
     pressesAsk::onOddCount, toggleFrameTime},
    {"full screen", both, "F11", "full screen, or back to the window", noFile, keyF11, keyStep::display,
     pressesAsk::onOddCount, toggleFullScreen},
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

int timesAsked(platform& io, const command& c) {
    switch (c.presses) {
        case pressesAsk::once: return io.keyHits(c.key) > 0 ? 1 : 0;
        case pressesAsk::onOddCount: return io.keyHits(c.key) % 2 == 1 ? 1 : 0;
        case pressesAsk::eachWithoutControl: return io.takeKeyPresses(c.key).withoutControl();
    }
    return 0;
}

}  // namespace

std::span<const command> commandTable() { return {commands, std::size(commands)}; }

void runKeyCommands(editContext& e, keyStep step) {
    for (const command& c : commands) {
        if (c.step != step) continue;
        for (int i = timesAsked(e.io, c); i > 0; --i) c.action(e);
    }
}

const char* helpName(commandMode where) {
    switch (where) {
        case commandMode::draw: return "Draw mode";
        case commandMode::play: return "Play mode";
        case commandMode::both: return "both";
    }
    return "";
}

}  // namespace tumbla
