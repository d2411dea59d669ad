// SPDX-License-Identifier: MIT
// The small text field in which a value row takes a typed number: opened by
// a double click on the row's label, closed by Return (which applies the
// number) or Escape.
#pragma once

#include <string>

namespace tumbla {

enum class valueFieldRow { none, zoom, gravity, ballSize, ballMass, linkWidth, angleStrength };

struct valueField {
    valueFieldRow row = valueFieldRow::none;  // none while the field is closed
    std::string text;
    bool replaceOnType = true;  // the value shown at opening goes at the first character typed

    // The last press on a label, which a second one soon after on the same
    // label makes a double click.
    valueFieldRow lastPressed = valueFieldRow::none;
    int lastPressAt = 0;

    // Frames begun since the field last closed, counted to two: an Escape
    // meant for the field that comes just after Return closed it (in the
    // same frame or the next) must close nothing else, nor quit.
    int framesSinceClosed = 2;

    bool open() const { return row != valueFieldRow::none; }
    bool closedJustNow() const { return framesSinceClosed < 2; }
};

}  // namespace tumbla
