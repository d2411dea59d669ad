// SPDX-License-Identifier: MIT
// The column of buttons and value fields right of the drawing area: it lays
// out and draws its buttons, runs what their presses ask for (its command
// step) and holds the text field of a value row.
#pragma once

#include <string>

#include "editing/commandTable.h"
#include "toolbar/toolbarButton.h"

namespace tumbla {

class editContext;
class platform;

std::string leftChars(const std::string& text, int n);
// A value as the toolbar shows it: the first six characters of "%#.17lg".
std::string toolbarValue(double v);

class toolbarPanel {
public:
    explicit toolbarPanel(platform& io);

    editContext* editor = nullptr;
    int displayWidth = 1024;
    int displayHeight = 700;
    double textScale = 0.6000000238418579;
    int panelX = 780;
    int rowHeight = 30;

    toolbarButton modeButton, zoomField, zoomPlus, zoomMinus, gravityField, gravityPlus,
        gravityMinus, selectButton, deleteButton, resizeField, resizePlus, resizeMinus,
        anchorButton, kindButton, rollButton, ballSizeField, ballSizePlus, ballSizeMinus,
        ballMassField, ballMassPlus, ballMassMinus, linkWidthField, linkWidthPlus, linkWidthMinus,
        angleField, anglePlus, angleMinus, newLevelButton, revertButton, openButton,
        addObjectButton, saveButton, saveAsButton, saveOnScreenButton, quitButton;

    int saveMessageTimer = 0;
    std::string saveLabel;

    void update();
    void draw();
    toolbarButton& buttonOf(fileCommand command);  // its button in the file column

    // The command step (toolbarCommands.cpp), in the frame's edit stage.
    void runCommands();

    // Typing a value (valueField.cpp).
    void handleValueField();  // first in the frame: while open, keys are the field's
    void drawValueField();

private:
    void openValueFieldOnDoubleClick();  // in the command step, on a press
    void closeValueField();

    platform* io;
    bool leftUpAtLastStep = false;  // the left button was up at the end of the last command step
};

}  // namespace tumbla
