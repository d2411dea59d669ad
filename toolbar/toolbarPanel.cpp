// SPDX-License-Identifier: MIT
// The toolbar panel: lays out its 35 buttons from the editor's state in every
// frame and draws them over a grey strip right of the drawing area.
#include "toolbar/toolbarPanel.h"

#include <algorithm>
#include <cstdio>

#include "editing/editContext.h"
#include "physics/geometry.h"

namespace tumbla {

// Builds the toolbar each frame and draws it. update re-places every button from the editor's
// state: labels come from the selected ball or link, and rows are stacked at fixed heights in
// steps of rowHeight. draw paints a grey strip right of panelX and then the buttons. Both draw and
// the hit tests of the command step use the placement from the last update. leftChars and
// toolbarValue shorten numbers into labels, and buttonOf maps a file command to its button for
// both update and the command step.
std::string leftChars(const std::string& text, int n) {
    // A negative n is raised to 0 and so gives an empty string, rather than turning into a huge
    // unsigned length.
    return text.substr(0, static_cast<std::size_t>(std::max(n, 0)));
}

// "%#.17lg" keeps the decimal point and trailing zeros, so the first six characters always show
// digits after it: 1.0 prints "1.0000000000000000" and becomes "1.0000", and 0.5 becomes "0.5000".
std::string toolbarValue(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%#.17lg", v);
    return leftChars(text, 6);
}

// Every button keeps a pointer to the same platform as the panel, so they all share one clock,
// pointer and canvas.
toolbarPanel::toolbarPanel(platform& io)
    : modeButton(io),
      zoomField(io),
      zoomPlus(io),
      zoomMinus(io),
      gravityField(io),
      gravityPlus(io),
      gravityMinus(io),
      selectButton(io),
      deleteButton(io),
      resizeField(io),
      resizePlus(io),
      resizeMinus(io),
      anchorButton(io),
      kindButton(io),
      rollButton(io),
      ballSizeField(io),
      ballSizePlus(io),
      ballSizeMinus(io),
      ballMassField(io),
      ballMassPlus(io),
      ballMassMinus(io),
      linkWidthField(io),
      linkWidthPlus(io),
      linkWidthMinus(io),
      angleField(io),
      anglePlus(io),
      angleMinus(io),
      newLevelButton(io),
      revertButton(io),
      openButton(io),
      addObjectButton(io),
      saveButton(io),
      saveAsButton(io),
      saveOnScreenButton(io),
      quitButton(io),
      io(&io) {}

namespace {

// Picks the label for a two-state flag; any other value keeps the label the
// button already has.
std::string flagLabel(int flag, const char* whenZero, const char* whenOne,
                      const std::string& previous) {
    if (flag == 0) return whenZero;
    if (flag == 1) return whenOne;
    return previous;
}

}  // namespace

void toolbarPanel::update() {
    // The timer counts frames down and stops at zero. Set to 3, it reads 2, 1, 0 over three
    // updates, and on the third the Save label goes back to "Save".
    saveMessageTimer = std::max(0, saveMessageTimer - 1);
    if (saveMessageTimer <= 0) saveLabel = "Save";
    // The panel begins at the drawing area's width, truncated to a whole pixel.
    panelX = truncateToInt(editor->drawAreaWidth);

    const double s = textScale;
    const double R = rowHeight;
    // W runs from panelX to one pixel short of the display's right edge. XR puts a square button
    // of side R at the right end of the row.
    const double W = displayWidth - panelX - 1;
    const double XL = panelX;
    const double XR = displayWidth - rowHeight - 1;
    const ball* b = editor->picked.selectedBall;
    const link* l = editor->picked.selectedLink;

    // A value row: the wide field with its small "-" on the left end and "+"
    // on the right end.
    auto row = [&](toolbarButton& field, toolbarButton& plus, toolbarButton& minus,
                   const std::string& label, double y, double smallShift) {
        // The field spans the full row, and the small "-" and "+" squares lie over its two ends.
        field.place(label, s, W, R, XL, y, 3);
        plus.place("+", s, R, R, XR, y, smallShift);
        minus.place("-", s, R, R, XL, y, smallShift);
    };
    auto wide = [&](toolbarButton& button, const std::string& label, double y) {
        button.place(label, s, W, R, XL, y, 3);
    };

    // The label names the mode a press switches to. In any mode other than play or draw, the
    // previous label is kept.
    std::string modeLabel = modeButton.label;
    if (editor->mode == figureMode::play) modeLabel = "Draw";
    if (editor->mode == figureMode::draw) modeLabel = "Play";
    wide(modeButton, modeLabel, 0);

    row(zoomField, zoomPlus, zoomMinus, "Zoom= " + toolbarValue(editor->zoom), 50, 1);
    // Gravity is shown from fixed text cut to six characters, "0.2000", and never from a live
    // value.
    row(gravityField, gravityPlus, gravityMinus, "Gravity= " + leftChars("0.20000000298023224", 6),
        50 + R, 3);

    // The select, delete, resize, anchor, kind and roll rows stack downwards from here, each R
    // lower than the one before.
    const double selectY = 158 - R;
    wide(selectButton, "Select All", selectY);
    const char* deleteLabel =
        editor->picked.many() ? "Delete Selected Items" : "Delete Selected Item";
    wide(deleteButton, b || l ? deleteLabel : "Delete Everything", selectY + R);
    row(resizeField, resizePlus, resizeMinus, "Resize Everything", selectY + 2 * R, 1);
    // Anchor, kind and roll are placed only while something is selected. Otherwise they keep their
    // old rectangles, which draw skips.
    if (b)
        wide(anchorButton,
             flagLabel(static_cast<int>(b->anchored), "Anchor Ball", "Release Ball", anchorButton.label),
             selectY + 3 * R);
    if (b || l)
        wide(kindButton, std::string("Kind= ") + kindName(l ? l->kind : b->kind), selectY + 4 * R);
    if (b)
        wide(rollButton,
             flagLabel(static_cast<int>(b->rolls), "Make Ball Roll", "Make Ball Friction", rollButton.label),
             selectY + 5 * R);

    const double valueY = 325;
    row(ballSizeField, ballSizePlus, ballSizeMinus,
        b ? "Ball Size= " + toolbarValue(b->radius) : "All Balls Size", valueY, 1);
    row(ballMassField, ballMassPlus, ballMassMinus,
        b ? "Ball Mass= " + toolbarValue(b->mass) : "All Balls Mass", valueY + R, 1);
    row(linkWidthField, linkWidthPlus, linkWidthMinus,
        l ? "Link Width= " + toolbarValue(l->width) : "All Links Width", valueY + 2 * R, 3);
    row(angleField, anglePlus, angleMinus,
        b ? "Angle Str.= " + toolbarValue(b->angleStrength) : "All Angle Strength", valueY + 3 * R,
        3);

    // The file column, from the command table, ends at the bottom edge;
    // the Save button's label says how the last save went, for a while.
    auto inFileColumn = [](const command& c) { return c.file != fileCommand::none; };
    const std::span<const command> commands = commandTable();
    // The file rows end flush with the bottom edge. For example, with 8 file commands, R = 20 and
    // a height of 600, they start at 440.
    const double fileY =
        displayHeight - static_cast<double>(std::count_if(commands.begin(), commands.end(), inFileColumn)) * R;
    int k = 0;
    for (const command& c : commands)
        if (inFileColumn(c))
            wide(buttonOf(c.file), c.file == fileCommand::save ? saveLabel : std::string(c.name),
                 fileY + k++ * R);
}

// quit, and also none, fall through to quitButton, so a caller has to filter out none itself.
toolbarButton& toolbarPanel::buttonOf(fileCommand command) {
    switch (command) {
        case fileCommand::newLevel: return newLevelButton;
        case fileCommand::revert: return revertButton;
        case fileCommand::open: return openButton;
        case fileCommand::addObject: return addObjectButton;
        case fileCommand::save: return saveButton;
        case fileCommand::saveAs: return saveAsButton;
        case fileCommand::saveOnScreen: return saveOnScreenButton;
        case fileCommand::quit:
        case fileCommand::none: break;
    }
    return quitButton;
}

void toolbarPanel::draw() {
    io->setColour(222, 222, 222);
    // The strip fills from panelX to the right edge. White lines then mark its left, bottom and
    // right sides.
    io->fillRect(panelX, 0, displayWidth - panelX, displayHeight);
    io->setColour(255, 255, 255);
    io->drawLine(panelX, 0, panelX, displayHeight);
    io->drawLine(panelX, displayHeight - 1, displayWidth - 1, displayHeight - 1);
    io->drawLine(displayWidth - 1, 0, displayWidth - 1, displayHeight - 1);

    const bool ballSelected = editor->picked.selectedBall != nullptr;
    const bool linkSelected = editor->picked.selectedLink != nullptr;
    modeButton.draw();
    deleteButton.draw();
    // These conditions match the ones update uses when placing the kind, anchor and roll buttons,
    // so a stale rectangle is never shown.
    if (ballSelected || linkSelected) kindButton.draw();
    selectButton.draw();
    // Each small button is drawn after the wide button of its row, over it.
    for (toolbarButton* button :
         {&zoomField, &zoomPlus, &zoomMinus, &resizeField, &resizePlus, &resizeMinus})
        button->draw();
    if (ballSelected) anchorButton.draw();
    if (ballSelected) rollButton.draw();
    for (toolbarButton* button :
         {&ballSizeField,  &ballSizePlus,       &ballSizeMinus, &ballMassField,   &ballMassPlus,
          &ballMassMinus,  &linkWidthField,     &linkWidthPlus, &linkWidthMinus,  &angleField,
          &anglePlus,      &angleMinus,         &gravityField,  &gravityPlus,     &gravityMinus,
          &newLevelButton, &revertButton,       &openButton,    &addObjectButton, &saveButton,
          &saveAsButton,   &saveOnScreenButton, &quitButton})
        button->draw();
}

}  // namespace tumbla
