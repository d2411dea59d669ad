// SPDX-License-Identifier: MIT
// What lies beneath the figure (the parallax grid, the Draw-mode marker
// line, the world's floor) and the status texts drawn over it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/editorState.h"
#include "app/statusText.h"
#include "editing/view.h"
#include "physics/geometry.h"

namespace tumbla {

namespace {

constexpr int statusMillisecs = 6000;  // long enough to read a path
constexpr double statusLeft = 20;
constexpr double modeLineY = 55;
constexpr double statusLineStep = 15;
constexpr double statusBandMargin = 10;
constexpr double statusBandAlpha = 0.7;

}  // namespace

void editorState::drawBackgroundGrid(int markerLine) {
    const double w = displayWidth;
    const double h = displayHeight;
    const double z = zoom;
    const gridLayer layer = snapOn ? snapAlignedGridLayer() : parallaxGridLayer();
    drawSnapGrid();
    const int grey = truncateToInt(120 * z);
    io.setColour(grey, grey, grey);
    for (int i = 0; i <= layer.lines; ++i) {
        const double wx = i * layer.spacing + layer.firstX;
        const double wy = i * layer.spacing + layer.firstY;
        const double sx = worldToScreenX(wx, viewCentreX, layer.zoom, drawAreaWidth);
        const double sy = worldToScreenY(wy, viewCentreY, layer.zoom, h);
        if (0 < sx && sx < w) io.drawLine(sx, 0, sx, h);
        if (0 < sy && sy < h) io.drawLine(0, sy, w, sy);
    }
    if (markerLine != 0) {
        const double ly = worldToScreenY(2000, viewCentreY, layer.zoom, h);
        io.setColour(255, 0, 0);
        io.setLineWidth(2.0);
        if (0 < ly && ly < h) io.drawLine(0, ly, w, ly);
        io.setLineWidth(1.0);
    }
    drawWorldFloor();
}

editorState::gridLayer editorState::parallaxGridLayer() const {
    // A layer behind the figure: it scrolls and scales less than the figure.
    const double s = 500.0;
    const double w = displayWidth;
    const double h = displayHeight;
    const double z = zoom;
    const int gx0 = truncateToInt(std::floor((viewCentreX - (w / 2) / z) / s) * s);
    const int gy0 = truncateToInt(std::floor((viewCentreY - (h / 2) / z) / s) * s);
    const int n = truncateToInt(std::floor((w / s) / z) + 2);
    return {s, 1.0 / (1.0 / z + 1), static_cast<double>(gx0), static_cast<double>(gy0), n};
}

editorState::gridLayer editorState::snapAlignedGridLayer() const {
    // While snapping, a grid that moved less than the figure would cross the
    // snap grid's lines everywhere but at the middle of the view. So the
    // grey lines lie in the figure's own plane, on every snap line that is
    // a multiple of the smallest one at least 500 apart: the snap grid's
    // major lines.
    const double snap = snapSpacing();
    if (!(snap > 0.0) || !std::isfinite(snap)) return parallaxGridLayer();
    const double s = std::ceil(500.0 / snap) * snap;
    const double firstX = std::floor(viewLeft / s) * s;
    const double firstY = std::floor(viewTop / s) * s;
    const int n = truncateToInt(std::floor(std::max(viewRight - viewLeft, viewBottom - viewTop) / s) + 2);
    return {s, zoom, firstX, firstY, n};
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

void editorState::drawStatusOverFigure() {
    drawStatusBand();
    drawStatusLine();
    drawModeLine();
}

// Dark and half see-through: the figure stays in sight under the texts, and
// a white or yellow ball no longer swallows them.
void editorState::drawStatusBand() {
    double widest = std::max({io.textWidth(currentFileLine()), io.textWidth(modeLineText()),
                              io.textWidth("x=" + std::to_string(truncateToInt(viewCentreX))),
                              io.textWidth("y=" + std::to_string(truncateToInt(viewCentreY)))}) *
                    statusTextScale;
    double lastLineY = modeLineY;
    if (snapOn) {
        lastLineY += statusLineStep;
        widest = std::max(widest, io.textWidth(snapLabel()) * statusTextScale);
    }
    if (statusShowing()) {
        for (const std::string& line : statusMessageLines()) {
            lastLineY += statusLineStep;
            widest = std::max(widest, io.textWidth(line) * statusTextScale);
        }
    }
    io.setColour(0, 0, 0);
    io.setAlpha(statusBandAlpha);
    io.fillRect(0, 0, std::min(statusLeft + widest + statusBandMargin, drawAreaWidth),
                lastLineY + statusLineStep + statusBandMargin);
    io.setAlpha(1.0);
}

void editorState::drawStatusLine() {
    io.setColour(255, 255, 255);
    io.setScale(statusTextScale, statusTextScale);
    io.drawText(currentFileLine(), statusLeft, 10);
    io.drawText("x=" + std::to_string(truncateToInt(viewCentreX)), statusLeft, 25);
    io.drawText("y=" + std::to_string(truncateToInt(viewCentreY)), statusLeft, 40);
    // Under the mode line: the snap grid while it is on, then a message.
    double messageY = modeLineY + statusLineStep;
    if (snapOn) {
        io.drawText(snapLabel(), statusLeft, messageY);
        messageY += statusLineStep;
    }
    if (statusShowing()) {
        io.setColour(255, 220, 120);
        for (const std::string& line : statusMessageLines()) {
            io.drawText(line, statusLeft, messageY);
            messageY += statusLineStep;
        }
    }
    io.setScale(1, 1);
}

void editorState::drawModeLine() {
    io.setColour(255, 255, 255);
    io.setScale(statusTextScale, statusTextScale);
    io.drawText(modeLineText(), statusLeft, modeLineY);
    io.setScale(1, 1);
}

std::string editorState::modeLineText() const {
    std::string line = "Mode: " + modeText();
    const playRecord& record = playback.record;
    if (mode == figureMode::play && playback.paused && record.running())
        line += "   frame " + std::to_string(record.frame()) + " (kept: frames " +
                std::to_string(record.firstFrame()) + " to " + std::to_string(record.lastFrame()) +
                ")";
    if (showFrameTime) {
        char timingText[64];
        std::snprintf(timingText, sizeof timingText, "   %.0f fps, %.1f ms a frame", timing.perSecond,
                      timing.busyPerFrame);
        line += timingText;
    }
    return line;
}

std::string editorState::modeText() const {
    if (mode == figureMode::draw) return "Draw";
    if (playback.rewinding) return "Rewinding";
    return playback.paused ? "Paused" : "Play";
}

const std::string& editorState::currentFileLine() {
    return fitted(fittedFileLine, "Current File: " + currentFileName, {currentFileName}, false)
        .front();
}

const std::vector<std::string>& editorState::statusMessageLines() {
    return fitted(fittedMessage, statusMessage, statusFileNames, true);
}

const std::vector<std::string>& editorState::fitted(fittedText& kept, const std::string& text,
                                                    const std::vector<std::string>& fileNames,
                                                    bool onSeveralLines) {
    const double width = drawAreaWidth - statusLeft - statusBandMargin;
    if (kept.width != width || kept.source != text || kept.fileNames != fileNames) {
        kept.source = text;
        kept.fileNames = fileNames;
        kept.width = width;
        kept.lines = onSeveralLines ? fittedStatusLines(io, text, fileNames, statusTextScale, width)
                                    : std::vector<std::string>{fittedStatusText(
                                          io, text, fileNames, statusTextScale, width)};
    }
    return kept.lines;
}

void editorState::showStatus(const std::string& message,
                             const std::vector<std::string>& fileNames) {
    statusMessage = message;
    statusFileNames = fileNames;
    statusUntil = io.millisecs() + statusMillisecs;
}

void editorState::addStatus(const std::string& message, const std::vector<std::string>& fileNames) {
    if (!statusShowing()) {
        showStatus(message, fileNames);
        return;
    }
    std::vector<std::string> names = fileNames;
    names.insert(names.end(), statusFileNames.begin(), statusFileNames.end());
    showStatus(message + ". " + statusMessage, names);
}

bool editorState::statusShowing() { return !statusMessage.empty() && io.millisecs() - statusUntil < 0; }

}  // namespace tumbla
