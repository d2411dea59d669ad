// SPDX-License-Identifier: MIT
// What the desktop's window and the page's canvas do alike: drawing through
// the shared GL canvas, and keys, buttons, the pointer, the wheel and typed
// text polled from the events the backend feeds in, a batch per shown frame;
// and the seeded random generator every platform shares.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/gl/glCanvas.h"
#include "platform/platform.h"
#include "platform/pressState.h"
#include "platform/random.h"

namespace tumbla {

class windowedPlatform : public platform {
public:
    explicit windowedPlatform(std::function<std::unique_ptr<glyphRasteriser>()> fallbackFont);

    void clearScreen() override;
    void setColour(int red, int green, int blue) override;
    void setAlpha(double alpha) override;
    void setRotation(double degrees) override;
    void setScale(double sx, double sy) override;
    void setLineWidth(double width) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void fillRect(double x, double y, double width, double height) override;
    void drawImage(int image, double x, double y) override;
    void drawText(const std::string& text, double x, double y) override;
    int textWidth(const std::string& text) override;
    int textHeight(const std::string& text) override;
    void centreImageHandle(int image) override;

    bool keyDown(int code) override;
    keyPresses takeKeyPresses(int code) override;
    void flushKeys() override;
    bool mouseDown(int button) override;
    int mouseHits(int button) override;
    keyPresses takeWheelTurns() override;
    int mouseX() override;
    int mouseY() override;
    void flushMouse() override;
    std::string typedText() override;

    void seedRandom(int seed) override;
    double randomReal(double low, double high) override;
    int randomInt(int low, int high) override;

protected:
    glCanvas canvas;
    pressState<keyCodeCount> keyboard;
    pressState<4> mouse;  // buttons 1 left, 2 right, 3 middle
    int pointerX = 0, pointerY = 0;
    keyPresses wheel;  // notches since last asked, positive away from the user, by the modifiers held
    std::string typed;
    randomGenerator random;
};

}  // namespace tumbla
