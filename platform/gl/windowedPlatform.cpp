// SPDX-License-Identifier: MIT
#include "platform/gl/windowedPlatform.h"

#include <utility>

namespace tumbla {

// The canvas keeps the font factory. The generator is seeded with 1, as the headless platform also
// is, so a run that never calls seedRandom draws the same numbers every time.
windowedPlatform::windowedPlatform(std::function<std::unique_ptr<glyphRasteriser>()> fallbackFont)
    : canvas(std::move(fallbackFont)) {
    random.seed(1);
}

void windowedPlatform::clearScreen() { canvas.clearFrame(); }
void windowedPlatform::setColour(int r, int g, int b) { canvas.setColour(r, g, b); }
void windowedPlatform::setAlpha(double a) { canvas.setAlpha(a); }
void windowedPlatform::setRotation(double degrees) { canvas.setRotation(degrees); }
void windowedPlatform::setScale(double sx, double sy) { canvas.setScale(sx, sy); }
void windowedPlatform::setLineWidth(double w) { canvas.setLineWidth(w); }
void windowedPlatform::drawLine(double x1, double y1, double x2, double y2) { canvas.drawLine(x1, y1, x2, y2); }
void windowedPlatform::fillRect(double x, double y, double w, double h) { canvas.fillRect(x, y, w, h); }
void windowedPlatform::drawImage(int index, double x, double y) { canvas.drawImage(index, x, y); }
void windowedPlatform::drawText(const std::string& text, double x, double y) { canvas.drawText(text, x, y); }
int windowedPlatform::textWidth(const std::string& text) { return canvas.textWidth(text); }
// The text is ignored: the canvas gives one height for any string, the empty string included.
int windowedPlatform::textHeight(const std::string&) { return canvas.textHeight(); }
void windowedPlatform::centreImageHandle(int index) { canvas.centreImageHandle(index); }

bool windowedPlatform::keyDown(int code) { return keyboard.isHeld(code); }
keyPresses windowedPlatform::takeKeyPresses(int code) { return keyboard.takePresses(code); }
void windowedPlatform::flushKeys() { keyboard.flush(); }
// Buttons below 1 answer false before the press state is asked.
bool windowedPlatform::mouseDown(int button) { return button >= 1 && mouse.isHeld(button); }
// Buttons below 1 report no clicks and leave the press state untouched.
int windowedPlatform::mouseHits(int button) { return button >= 1 ? mouse.takeHits(button) : 0; }
// std::exchange hands back the summed notches and leaves zeros, so each turn is reported once:
// three notches give 3, and the next call gives 0.
keyPresses windowedPlatform::takeWheelTurns() { return std::exchange(wheel, keyPresses{}); }
int windowedPlatform::mouseX() { return pointerX; }
int windowedPlatform::mouseY() { return pointerY; }

// Both the button presses and the wheel notches are dropped, but the pointer position stays as it
// was.
void windowedPlatform::flushMouse() {
    mouse.flush();
    wheel = keyPresses{};
}

// The text goes to the caller and an empty string is left behind, so nothing is read twice.
std::string windowedPlatform::typedText() { return std::exchange(typed, std::string()); }

void windowedPlatform::seedRandom(int seed) { random.seed(seed); }
double windowedPlatform::randomReal(double low, double high) { return random.real(low, high); }
int windowedPlatform::randomInt(int low, int high) { return random.integer(low, high); }

}  // namespace tumbla
