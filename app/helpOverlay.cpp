// SPDX-License-Identifier: MIT
// The display keys: F1 lays every key and mouse action over the figure until
// pressed again, F3 adds the frame rate to the status line, F11 switches
// full screen.
#include <algorithm>
#include <iterator>
#include <string>

#include "app/editorState.h"

namespace tumbla {

namespace {

struct helpRow {
    const char* where;
    const char* input;
    const char* action;
};

// The inputs are named as the controls table of the README names them.
constexpr helpRow helpRows[] = {
    {"Draw mode", "left click on empty space", "place a ball (and select it)"},
    {"Draw mode", "left drag from a ball", "drag out a link; release on a ball or on empty space"},
    {"Draw mode", "hold V while releasing a link drag", "make a virtual link (the two bodies collide)"},
    {"Draw mode", "hold N while placing", "the new ball becomes the main ball"},
    {"Draw mode", "left click on a ball or link", "select it; its values become the settings for new ones"},
    {"Draw mode", "Shift + left click on a ball or link", "pick it as well, or take it out of what is picked"},
    {"Draw mode", "Shift + left drag from empty space", "pick what the rectangle holds"},
    {"Draw mode", "Shift + left drag on a ball", "move it, or everything picked; the figure keeps its new shape"},
    {"Draw mode", "Control + C / X", "copy / cut what is picked to the clipboard"},
    {"Draw mode", "Control + V", "paste the clipboard's figure at the pointer"},
    {"Draw mode", "M, Shift + M", "mirror what is picked left to right, top to bottom"},
    {"Draw mode", "T, Shift + T; Shift + mouse wheel", "turn what is picked 15 degrees clockwise, back"},
    {"Draw mode", "L, Shift + L; Control + mouse wheel", "scale what is picked 10% up, down"},
    {"both", "G", "snapping to a grid on or off"},
    {"both", "double click on a value row's label", "type the value; Return sets it, Escape closes"},
    {"both", "right button, or left Control + left button", "grab a ball; in Play mode release to throw"},
    {"both", "W A S D", "pan the view"},
    {"both", "middle button drag", "pan the view with the pointer"},
    {"both", "mouse wheel", "zoom about the point under the pointer"},
    {"both", "Home", "frame every ball"},
    {"both", "P", "switch between Draw and Play"},
    {"both", "Control + A / R", "anchor / release every visible ball"},
    {"both", "Control + D / N / B", "every visible ball and link damaging / normal / background"},
    {"both", "Delete, Backspace", "delete the selected ball or link"},
    {"both", "Control + Z", "undo; after Play, back to the figure as Play began"},
    {"both", "Control + Y, Control + Shift + Z", "redo what was undone"},
    {"Play mode", "Left, Right arrows", "push the main ball"},
    {"Play mode", "Space", "jump when the main ball touches something"},
    {"Play mode", "Tab, Pause", "pause and resume"},
    {"Play mode", ". (period)", "paused: one frame on; playing: pause"},
    {"Play mode", ", (comma), held", "the run backwards, a frame a frame; then paused"},
    {"both", "F1", "this help, until pressed again"},
    {"both", "F3", "frames per second and milliseconds a frame"},
    {"both", "F11", "full screen, or back to the window"},
    {"both", "Escape", "close this help or a value field; with nothing open, quit"},
};

constexpr double helpTextScale = 0.6000000238418579;  // the status line's
constexpr double helpMargin = 20.0;
constexpr double helpPadding = 12.0;
constexpr double helpRowHeight = 17.0;
constexpr double helpColumnGap = 18.0;

}  // namespace

void editorState::handleDisplayKeys() {
    if (io.keyHits(keyF1) % 2 == 1) showHelp = !showHelp;
    if (io.keyHits(keyF3) % 2 == 1) showFrameTime = !showFrameTime;
    if (io.keyHits(keyF11) % 2 == 1) io.setFullScreen(fullScreen = !fullScreen);
}

// A panel over everything else, the toolbar included; its text shrinks when
// the window is too narrow for the widest row.
void editorState::drawHelpOverlay() {
    if (!showHelp) return;
    int widest[3] = {0, 0, 0};
    for (const helpRow& r : helpRows) {
        widest[0] = std::max(widest[0], io.textWidth(r.where));
        widest[1] = std::max(widest[1], io.textWidth(r.input));
        widest[2] = std::max(widest[2], io.textWidth(r.action));
    }
    const double width = displayWidth - 2 * helpMargin;
    const double textAcross = widest[0] + widest[1] + widest[2];
    const double room = width - 2 * helpPadding - 2 * helpColumnGap;
    const double scale = std::min(helpTextScale, room / textAcross);
    const double rows = static_cast<double>(std::size(helpRows)) + 1;  // a heading row
    const double height = rows * helpRowHeight + 2 * helpPadding;
    const double left = helpMargin;
    const double top = std::max(helpMargin, (displayHeight - height) / 2);
    // A border of one pixel round the panel.
    io.setColour(120, 150, 220);
    io.fillRect(left - 1, top - 1, width + 2, height + 2);
    io.setColour(24, 32, 56);
    io.fillRect(left, top, width, height);

    const double columnX[3] = {left + helpPadding, left + helpPadding + widest[0] * scale + helpColumnGap,
                               left + helpPadding + (widest[0] + widest[1]) * scale + 2 * helpColumnGap};
    io.setScale(scale, scale);
    double y = top + helpPadding;
    io.setColour(255, 220, 120);
    io.drawText("Where", columnX[0], y);
    io.drawText("Input", columnX[1], y);
    io.drawText("What it does (F1 closes this)", columnX[2], y);
    io.setColour(255, 255, 255);
    for (const helpRow& r : helpRows) {
        y += helpRowHeight;
        io.drawText(r.where, columnX[0], y);
        io.drawText(r.input, columnX[1], y);
        io.drawText(r.action, columnX[2], y);
    }
    io.setScale(1, 1);
}

}  // namespace tumbla
