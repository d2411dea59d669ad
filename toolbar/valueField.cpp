// SPDX-License-Identifier: MIT
// Typing a value: a double click on a value row's label (the part of the
// row between its "-" and "+") opens a small text field over it, showing the
// row's name and value; what is typed replaces the value, a decimal comma
// read as a point. Return sets the row's value to
// the number typed, as the row's buttons would have brought it there: the
// same objects change (the picked ones, or with nothing picked everything
// visible and the setting), within the same limits. Text that is not a
// number is refused and the field stays open, the refusal on the status
// line until a value is set. Escape, or a press anywhere
// else, closes the field and changes nothing. While the field is open every
// key is its own: the frame's other steps see none.
#include <algorithm>
#include <array>

#include "document/numberText.h"
#include "editing/editContext.h"
#include "editing/view.h"
#include "toolbar/toolbarPanel.h"

namespace tumbla {

namespace {

struct rowButtons {
    valueFieldRow row;
    toolbarButton* field;
    toolbarButton* plus;
    toolbarButton* minus;
};

std::array<rowButtons, 6> valueRows(toolbarPanel& t) {
    return {{{valueFieldRow::zoom, &t.zoomField, &t.zoomPlus, &t.zoomMinus},
             {valueFieldRow::gravity, &t.gravityField, &t.gravityPlus, &t.gravityMinus},
             {valueFieldRow::ballSize, &t.ballSizeField, &t.ballSizePlus, &t.ballSizeMinus},
             {valueFieldRow::ballMass, &t.ballMassField, &t.ballMassPlus, &t.ballMassMinus},
             {valueFieldRow::linkWidth, &t.linkWidthField, &t.linkWidthPlus, &t.linkWidthMinus},
             {valueFieldRow::angleStrength, &t.angleField, &t.anglePlus, &t.angleMinus}}};
}

// The label: the row's field between its small buttons.
struct labelBox {
    double left, top, right, bottom;
    bool holds(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
};

labelBox labelOf(const rowButtons& r) {
    return {r.minus->x + r.minus->width, r.field->y, r.plus->x, r.field->y + r.field->height};
}

rowButtons buttonsOf(toolbarPanel& t, valueFieldRow row) {
    for (const rowButtons& r : valueRows(t))
        if (r.row == row) return r;
    return valueRows(t).front();
}

constexpr const char* notANumber = "Not a number: ";

// Many keyboards write a decimal comma: "1,5" is 1.5. A comma is read so
// only where it is the one decimal mark; "1,234.5" and "1,2,3" stay what
// they are, and are refused.
std::string withDecimalPoint(std::string text) {
    if (std::count(text.begin(), text.end(), ',') == 1 && text.find('.') == std::string::npos)
        text[text.find(',')] = '.';
    return text;
}

// The row's name as its label shows it, before the value.
const char* rowName(valueFieldRow row) {
    switch (row) {
        case valueFieldRow::zoom: return "Zoom";
        case valueFieldRow::gravity: return "Gravity";
        case valueFieldRow::ballSize: return "Ball Size";
        case valueFieldRow::ballMass: return "Ball Mass";
        case valueFieldRow::linkWidth: return "Link Width";
        case valueFieldRow::angleStrength: return "Angle Str.";
        case valueFieldRow::none: break;
    }
    return "";
}

void forgetEarlierPresses(platform& io) {
    // Presses counted before the field opened were meant for something else:
    // the Escape that closed the help must not close the field at once, nor
    // an old Return set the value shown.
    for (int key : {keyReturn, keyEscape, keyBackspace}) io.keyHits(key);
}

double rowValue(const editContext& e, valueFieldRow row) {
    const ball* b = e.picked.selectedBall;
    const link* l = e.picked.selectedLink;
    switch (row) {
        case valueFieldRow::zoom: return e.zoom;
        case valueFieldRow::gravity: return 0.2;  // a constant of the physics
        case valueFieldRow::ballSize: return b ? b->radius : e.newBallSize;
        case valueFieldRow::ballMass: return b ? b->mass : e.newBallMass;
        case valueFieldRow::linkWidth: return l ? l->width : e.newLinkWidth;
        case valueFieldRow::angleStrength: return b ? b->angleStrength : e.newAngleStrength;
        case valueFieldRow::none: break;
    }
    return 0.0;
}

void setRowValue(editContext& e, valueFieldRow row, double v) {
    // A pick of everything in view sets what no pick sets, the same way.
    const bool everything = e.pickIsEveryActiveItem();
    const bool onPickedBalls = e.picked.selectedBall && !everything;
    const bool onPickedLinks = e.picked.selectedLink && !everything;
    auto everyBall = [&](double ball::*field) {
        if (onPickedBalls) e.picked.forEachBall([&](ball* b) { b->*field = v; });
        if (!onPickedBalls)
            for (ball* b : e.fig.activeBalls) b->*field = v;
    };
    const bool changes = row == valueFieldRow::linkWidth
                             ? (onPickedLinks || !e.fig.activeLinks.empty())
                             : (onPickedBalls || !e.fig.activeBalls.empty());
    if (row == valueFieldRow::ballSize || row == valueFieldRow::ballMass)
        e.sayMainBallKeepsSizeAndMass();
    if (row != valueFieldRow::zoom && row != valueFieldRow::gravity && changes) e.noteValueChange();
    switch (row) {
        case valueFieldRow::zoom:
            e.zoom = std::clamp(v, zoomLowest, zoomHighest);
            break;
        case valueFieldRow::gravity:
            e.showStatus("Gravity is a constant of the physics: 0.2 a frame");
            break;
        case valueFieldRow::ballSize:
            everyBall(&ball::radius);
            e.newBallSize = v;
            break;
        case valueFieldRow::ballMass:
            everyBall(&ball::mass);
            e.newBallMass = v;
            break;
        case valueFieldRow::angleStrength:
            everyBall(&ball::angleStrength);
            if (onPickedBalls) e.rebuildTensionsOf(e.pickedBalls());
            if (!onPickedBalls)
                for (tension* t : e.fig.activeTensions) t->strength = v;
            e.newAngleStrength = v;
            break;
        case valueFieldRow::linkWidth:
            if (onPickedLinks) e.picked.forEachLink([&](link* l) { l->width = v; });
            if (!onPickedLinks)
                for (link* l : e.fig.activeLinks) l->width = v;
            e.newLinkWidth = v;
            break;
        case valueFieldRow::none: break;
    }
    // The command step later in this frame puts the values within their
    // limits, as it does for the buttons.
}
}  // namespace

void toolbarPanel::openValueFieldOnDoubleClick() {
    editContext& e = *editor;
    valueField& typing = e.typing;
    if (!io->mouseDown(mouseLeft)) return;
    const int mx = io->mouseX();
    const int my = io->mouseY();
    for (const rowButtons& r : valueRows(*this)) {
        if (!labelOf(r).holds(mx, my) || typing.row == r.row) continue;
        const int now = io->millisecs();
        if (typing.lastPressed != r.row || now - typing.lastPressAt > doubleClickMillisecs) {
            typing.lastPressed = r.row;
            typing.lastPressAt = now;
            continue;
        }
        typing.lastPressed = valueFieldRow::none;
        typing.row = r.row;
        typing.text = shortestRealText(rowValue(e, r.row));
        typing.replaceOnType = true;
        forgetEarlierPresses(*io);
        io->startTextInput();
    }
}

void toolbarPanel::handleValueField() {
    editContext& e = *editor;
    valueField& typing = e.typing;
    if (!typing.open()) {
        typing.framesSinceClosed = std::min(typing.framesSinceClosed + 1, 2);
        return;
    }
    if (io->mouseDown(mouseLeft) &&
        !labelOf(buttonsOf(*this, typing.row)).holds(io->mouseX(), io->mouseY())) {
        closeValueField();
        return;
    }
    std::string typed = io->typedText();
    std::erase_if(typed, [](char c) { return c < ' ' || c > '~'; });
    if (!typed.empty() && typing.replaceOnType) typing.text.clear();
    for (int i = io->keyHits(keyBackspace); i > 0 && !typing.text.empty(); --i)
        typing.text.pop_back();
    typing.text += typed;
    typing.replaceOnType = typing.replaceOnType && typed.empty();
    const bool enter = io->keyHits(keyReturn) > 0;
    const bool escape = io->keyHits(keyEscape) > 0;
    io->flushKeys();  // every key was the field's
    if (escape) {
        closeValueField();
        return;
    }
    if (!enter) return;
    double v = 0.0;
    if (!typedRealFromText(withDecimalPoint(typing.text), v)) {
        e.showStatus(notANumber + typing.text);
        return;
    }
    // A refusal said of an earlier try is no longer true once a value is set.
    if (e.statusMessage.starts_with(notANumber)) e.statusMessage.clear();
    setRowValue(e, typing.row, v);
    closeValueField();
}

void toolbarPanel::closeValueField() {
    valueField& typing = editor->typing;
    typing.row = valueFieldRow::none;
    typing.framesSinceClosed = 0;
    typing.text.clear();
    io->stopTextInput();
}

void toolbarPanel::drawValueField() {
    const valueField& typing = editor->typing;
    if (!typing.open()) return;
    const labelBox box = labelOf(buttonsOf(*this, typing.row));
    io->setColour(255, 255, 255);
    io->fillRect(box.left + 1, box.top + 1, box.right - box.left - 1, box.bottom - box.top - 1);
    io->setColour(0, 0, 0);
    io->setScale(textScale, textScale);
    io->drawText(std::string(rowName(typing.row)) + ": " + typing.text + "_", box.left + 6,
                 box.top + 8);
    io->setScale(1, 1);
}

}  // namespace tumbla
