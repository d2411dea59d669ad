// SPDX-License-Identifier: MIT
// The display keys: F1 lays every key and mouse action over the figure until
// pressed again, F3 adds the frame rate to the status line, F11 switches
// full screen.
#include <algorithm>
#include <string>

#include "app/editorState.h"
#include "app/statusText.h"
#include "editing/commandTable.h"

namespace tumbla {

namespace {

constexpr double helpMargin = 20.0;
constexpr double helpPadding = 12.0;
constexpr double helpRowHeight = 17.0;
constexpr double helpColumnGap = 18.0;

}  // namespace

void editorState::handleDisplayKeys() {
    runKeyCommands(*this, keyStep::display);
}

// A panel over everything else, the toolbar included; its text shrinks when
// the window is too narrow for the widest row.
void editorState::drawHelpOverlay() {
    if (!showHelp) return;
    int widest[3] = {0, 0, 0};
    std::size_t rowCount = 0;
    for (const command& c : commandTable()) {
        if (!c.input) continue;
        ++rowCount;
        widest[0] = std::max(widest[0], io.textWidth(helpName(c.where)));
        widest[1] = std::max(widest[1], io.textWidth(c.input));
        widest[2] = std::max(widest[2], io.textWidth(c.help));
    }
    const double width = displayWidth - 2 * helpMargin;
    const double textAcross = widest[0] + widest[1] + widest[2];
    const double room = width - 2 * helpPadding - 2 * helpColumnGap;
    const double scale = std::min(statusTextScale, room / textAcross);
    const double rows = static_cast<double>(rowCount) + 1;  // a heading row
    const double height = rows * helpRowHeight + 2 * helpPadding;
    const double left = helpMargin;
    const double top = std::max(helpMargin, (displayHeight - height) / 2);
    // A border of one pixel round the panel.
    io.setColour(120, 150, 220);
    io.fillRect(left - 1, top - 1, width + 2, height + 2);
    io.setColour(24, 32, 56);
    io.fillRect(left, top, width, height);

    const double columnX[3] = {
        left + helpPadding, left + helpPadding + widest[0] * scale + helpColumnGap,
        left + helpPadding + (widest[0] + widest[1]) * scale + 2 * helpColumnGap};
    io.setScale(scale, scale);
    double y = top + helpPadding;
    io.setColour(255, 220, 120);
    io.drawText("Where", columnX[0], y);
    io.drawText("Input", columnX[1], y);
    io.drawText("What it does (F1 closes this)", columnX[2], y);
    io.setColour(255, 255, 255);
    for (const command& c : commandTable()) {
        if (!c.input) continue;
        y += helpRowHeight;
        io.drawText(helpName(c.where), columnX[0], y);
        io.drawText(c.input, columnX[1], y);
        io.drawText(c.help, columnX[2], y);
    }
    io.setScale(1, 1);
}

}  // namespace tumbla
