// SPDX-License-Identifier: MIT
// Snapping to a grid: while it is on, balls placed, moved and pasted land on
// grid points. The spacing follows the zoom: the least of 1, 2 and 5 times
// a power of ten that is at least 20 pixels on screen, so the grid is
// neither too dense to aim at nor too coarse to draw with.
#include <cmath>

#include "document/numberText.h"
#include "editing/editContext.h"
#include "editing/view.h"

namespace tumbla {

namespace {

constexpr double leastPixels = 20.0;
constexpr const char* snapLabelOff = "Snap to grid off";

}  // namespace

void editContext::toggleSnap() {
    // While snapping is on the status line names the grid on a line of its
    // own, which follows the zoom; a message saying the same would show it
    // twice, and keep the old spacing after a zoom. So only "off" is said,
    // and it goes when snapping comes back on.
    snapOn = !snapOn;
    if (!snapOn) showStatus(snapLabelOff);
    if (snapOn && statusMessage == snapLabelOff) statusMessage.clear();
}

std::string editContext::snapLabel() const {
    return snapOn ? "Snap to grid: " + shortestRealText(snapSpacing()) : snapLabelOff;
}

double editContext::snapSpacing() const {
    const double least = leastPixels / zoom;
    const double decade = std::pow(10.0, std::floor(std::log10(least)));
    for (double step : {1.0, 2.0, 5.0})
        if (step * decade >= least) return step * decade;
    return 10.0 * decade;
}

double editContext::snapped(double v) const {
    if (!snapOn) return v;
    const double s = snapSpacing();
    if (!(s > 0.0) || !std::isfinite(s)) return v;  // a zoom not yet within its limits
    return std::round(v / s) * s;
}

void editContext::drawSnapGrid() {
    if (!snapOn) return;
    const double s = snapSpacing();
    if (!(s > 0.0) || !std::isfinite(s)) return;
    const double h = displayHeight;
    io.setColour(40, 60, 90);
    const double firstX = std::ceil(viewLeft / s);
    const double firstY = std::ceil(viewTop / s);
    const int columns = static_cast<int>((viewRight - viewLeft) / s) + 1;
    const int rows = static_cast<int>((viewBottom - viewTop) / s) + 1;
    for (int i = 0; i <= columns; ++i) {
        const double sx = worldToScreenX((firstX + i) * s, viewCentreX, zoom, drawAreaWidth);
        if (0 <= sx && sx < drawAreaWidth) io.drawLine(sx, 0, sx, h);
    }
    for (int i = 0; i <= rows; ++i) {
        const double sy = worldToScreenY((firstY + i) * s, viewCentreY, zoom, h);
        if (0 <= sy && sy < h) io.drawLine(0, sy, drawAreaWidth, sy);
    }
}

}  // namespace tumbla
