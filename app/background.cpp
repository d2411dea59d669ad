// SPDX-License-Identifier: MIT
// What lies beneath the figure: the parallax grid, the Draw-mode marker line,
// the world's floor and the status texts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/editorState.h"
#include "editing/view.h"
#include "physics/geometry.h"

namespace tumbla {

namespace {

constexpr int statusMillisecs = 6000;  // long enough to read a path

}  // namespace

void editorState::drawBackgroundGrid(int markerLine) {
    const double s = 500.0;
    const double w = displayWidth;
    const double h = displayHeight;
    const double z = zoom;
    const int gx0 = truncateToInt(std::floor((viewCentreX - (w / 2) / z) / s) * s);
    const int gy0 = truncateToInt(std::floor((viewCentreY - (h / 2) / z) / s) * s);
    const int n = truncateToInt(std::floor((w / s) / z) + 2);
    const double zg = 1.0 / (1.0 / z + 1);
    drawSnapGrid();
    const int grey = truncateToInt(120 * z);
    io.setColour(grey, grey, grey);
    for (int i = 0; i <= n; ++i) {
        const double wx = i * s + gx0;
        const double wy = i * s + gy0;
        const double sx = worldToScreenX(wx, viewCentreX, zg, drawAreaWidth);
        const double sy = worldToScreenY(wy, viewCentreY, zg, h);
        if (0 < sx && sx < w) io.drawLine(sx, 0, sx, h);
        if (0 < sy && sy < h) io.drawLine(0, sy, w, sy);
    }
    if (markerLine != 0) {
        const double ly = worldToScreenY(2000, viewCentreY, zg, h);
        io.setColour(255, 0, 0);
        io.setLineWidth(2.0);
        if (0 < ly && ly < h) io.drawLine(0, ly, w, ly);
        io.setLineWidth(1.0);
    }
    drawWorldFloor();
}

void editorState::drawWorldFloor() {
    // A ball below the floor leaves the world with the next frame; in Draw
    // mode the user sees where that is: the floor as a bright line, and the
    // world's end under it shaded over the background grid.
    if (mode != figureMode::draw || !(viewBottom > worldFloor)) return;
    const double h = displayHeight;
    const double floorY = std::max(worldToScreenY(worldFloor, viewCentreY, zoom, h), 0.0);
    io.setColour(40, 22, 16);
    io.fillRect(0, floorY, drawAreaWidth, h - floorY);
    io.setColour(200, 110, 50);
    io.fillRect(0, floorY, drawAreaWidth, 2);
}

void editorState::drawStatusLine() {
    io.setColour(255, 255, 255);
    io.setScale(0.6000000238418579, 0.6000000238418579);
    io.drawText("Current File: " + currentFileName, 20, 10);
    io.drawText("x=" + std::to_string(truncateToInt(viewCentreX)), 20, 25);
    io.drawText("y=" + std::to_string(truncateToInt(viewCentreY)), 20, 40);
    // Under the mode line (55): the snap grid while it is on, then a message.
    double messageY = 70;
    if (snapOn) {
        io.drawText(snapLabel(), 20, messageY);
        messageY += 15;
    }
    if (statusShowing()) {
        io.setColour(255, 220, 120);
        io.drawText(statusMessage, 20, messageY);
    }
    io.setScale(1, 1);
}

void editorState::drawModeLine() {
    std::string line = "Mode: " + modeText();
    const playRecord& record = playback.record;
    if (mode == figureMode::play && playback.paused && record.running())
        line += "   frame " + std::to_string(record.frame()) + " (kept: " + std::to_string(record.firstFrame()) +
                " to " + std::to_string(record.lastFrame()) + ")";
    if (showFrameTime) {
        char timingText[64];
        std::snprintf(timingText, sizeof timingText, "   %.0f fps, %.1f ms a frame", timing.perSecond,
                      timing.busyPerFrame);
        line += timingText;
    }
    io.setColour(255, 255, 255);
    io.setScale(0.6000000238418579, 0.6000000238418579);
    io.drawText(line, 20, 55);
    io.setScale(1, 1);
}

std::string editorState::modeText() const {
    if (mode == figureMode::draw) return "Draw";
    return playback.paused ? "Paused" : "Play";
}

void editorState::showStatus(const std::string& message) {
    statusMessage = message;
    statusUntil = io.millisecs() + statusMillisecs;
}

void editorState::addStatus(const std::string& message) {
    showStatus(statusShowing() ? message + ". " + statusMessage : message);
}

bool editorState::statusShowing() { return !statusMessage.empty() && io.millisecs() - statusUntil < 0; }

}  // namespace tumbla
