// SPDX-License-Identifier: MIT
#include "platform/headless/headlessPlatform.h"

#include <algorithm>
#include <utility>

#include "platform/quitSignals.h"

namespace tumbla {

namespace {

// Buttons are 1 to 3 as mouseButton numbers them; the four-slot arrays leave slot 0 unused.
bool validButton(int button) { return button >= 1 && button <= 3; }
bool validKey(int code) { return code >= 0 && code < keyCodeCount; }
// A channel out of range is pinned to the nearest end: 300 becomes 255, and -5 becomes 0.
int clampChannel(int v) { return std::clamp(v, 0, 255); }

// Only the kind and the four coordinates are set here; record adds the colour and transform later.
drawCall makeCall(drawCall::kindOf kind, double x1, double y1, double x2, double y2) {
    drawCall call;
    call.kind = kind;
    call.x1 = x1;
    call.y1 = y1;
    call.x2 = x2;
    call.y2 = y2;
    return call;
}

}  // namespace

headlessPlatform::headlessPlatform() { random.seed(1); }

heldModifiers headlessPlatform::modifiersHeld() const {
    // Either Control code counts as control, but shift reads only keyShift.
    return modifiersOf(keys[keyLeftControl] || keys[keyRightControl], keys[keyShift]);
}

void headlessPlatform::pressKey(int code) {
    if (!validKey(code)) return;
    // The modifiers are read before the key is marked held. Pressing Shift with nothing held is
    // therefore counted under none, not shift.
    const heldModifiers modifiers = modifiersHeld();
    keys[code] = true;
    // No release is needed between presses, so each press adds one to the slot of the modifiers
    // held at that moment.
    ++hits[code].counts[static_cast<int>(modifiers)];
}

void headlessPlatform::releaseKey(int code) {
    if (validKey(code)) keys[code] = false;
}

void headlessPlatform::pressButton(int button) {
    if (!validButton(button)) return;
    buttons[button] = true;
    ++clicks[button];
}

void headlessPlatform::releaseButton(int button) {
    if (validButton(button)) buttons[button] = false;
}

void headlessPlatform::movePointer(int x, int y) {
    pointerX = x;
    pointerY = y;
}

// Steps may be negative and are summed in the slot of the modifiers held now. For example, 2 with
// Control held and then -1 leaves 1 in the control slot.
void headlessPlatform::turnWheel(int steps) { wheel.counts[static_cast<int>(modifiersHeld())] += steps; }

bool headlessPlatform::openWindow(int width, int height) {
    // With windowFails set, the size stays as it was.
    if (windowFails) return false;
    resizeWindow(width, height);
    return true;
}

std::string headlessPlatform::windowError() { return "no display"; }

void headlessPlatform::resizeWindow(int width, int height) {
    windowW = width;
    windowH = height;
}

int headlessPlatform::windowWidth() { return windowW; }
int headlessPlatform::windowHeight() { return windowH; }

void headlessPlatform::setMinimumWindowSize(int width, int height) {
    minimumW = width;
    minimumH = height;
}

void headlessPlatform::setFullScreen(bool on) { fullScreen = on; }
void headlessPlatform::setTitle(const std::string& title) { currentTitle = title; }

// Emptying calls here is what makes it hold only the drawing since the last clear; present only
// counts frames.
void headlessPlatform::clearScreen() { calls.clear(); }
void headlessPlatform::present() { ++presents; }

void headlessPlatform::setColour(int r, int g, int b) {
    red = clampChannel(r);
    green = clampChannel(g);
    blue = clampChannel(b);
}

void headlessPlatform::setAlpha(double a) { alpha = a; }
void headlessPlatform::setRotation(double degrees) { rotation = degrees; }

void headlessPlatform::setScale(double sx, double sy) {
    scaleX = sx;
    scaleY = sy;
}

void headlessPlatform::setLineWidth(double width) { lineWidth = width; }

// The drawing state is stamped in at draw time, so a later setColour leaves calls already recorded
// unchanged. With recordCalls off, nothing is kept.
void headlessPlatform::record(drawCall call) {
    if (!recordCalls) return;
    call.red = red;
    call.green = green;
    call.blue = blue;
    call.alpha = alpha;
    call.rotation = rotation;
    call.scaleX = scaleX;
    call.scaleY = scaleY;
    call.lineWidth = lineWidth;
    calls.push_back(std::move(call));
}

void headlessPlatform::drawLine(double x1, double y1, double x2, double y2) {
    record(makeCall(drawCall::lineCall, x1, y1, x2, y2));
}

// The width and height are stored in x2 and y2.
void headlessPlatform::fillRect(double x, double y, double width, double height) {
    record(makeCall(drawCall::rectCall, x, y, width, height));
}

void headlessPlatform::drawImage(int image, double x, double y) {
    drawCall call = makeCall(drawCall::imageCall, x, y, 0, 0);
    call.image = image;
    record(std::move(call));
}

void headlessPlatform::drawText(const std::string& text, double x, double y) {
    drawCall call = makeCall(drawCall::textCall, x, y, 0, 0);
    call.text = text;
    record(std::move(call));
}

// A monospace font of 14 x 28 pixels, close to the real 24-pixel font.
int headlessPlatform::textWidth(const std::string& text) { return 14 * static_cast<int>(text.size()); }
int headlessPlatform::textHeight(const std::string&) { return 28; }

// Numbers are given out in order of successful loads, and a missing path does not use one up.
// Loading a, a missing b, and then c gives 0, -1 and 1.
int headlessPlatform::loadImage(const std::string& path) {
    if (std::find(missingFiles.begin(), missingFiles.end(), path) != missingFiles.end()) return -1;
    return images++;
}

void headlessPlatform::centreImageHandle(int image) {
    // Only images 0 to 7 are tracked; any other number is ignored.
    if (image >= 0 && image < 8) centred[image] = true;
}

// The pixel size plays no part in the result.
bool headlessPlatform::loadFont(const std::string& path, int) {
    return std::find(missingFiles.begin(), missingFiles.end(), path) == missingFiles.end();
}

// The title is dropped; only the text is kept for tests to read.
void headlessPlatform::showMessage(const std::string&, const std::string& text) {
    messages.push_back(text);
}

bool headlessPlatform::keyDown(int code) { return validKey(code) && keys[code]; }

keyPresses headlessPlatform::takeKeyPresses(int code) {
    return validKey(code) ? std::exchange(hits[code], keyPresses{}) : keyPresses{};
}

// Every key is released and every press is forgotten; the mouse and wheel are left alone.
void headlessPlatform::flushKeys() {
    std::fill(std::begin(keys), std::end(keys), false);
    std::fill(std::begin(hits), std::end(hits), keyPresses{});
}

bool headlessPlatform::mouseDown(int button) { return validButton(button) && buttons[button]; }

int headlessPlatform::mouseHits(int button) {
    if (!validButton(button)) return 0;
    int n = clicks[button];
    clicks[button] = 0;
    return n;
}

keyPresses headlessPlatform::takeWheelTurns() { return std::exchange(wheel, keyPresses{}); }

int headlessPlatform::mouseX() { return pointerX; }
int headlessPlatform::mouseY() { return pointerY; }

void headlessPlatform::flushMouse() {
    std::fill(std::begin(buttons), std::end(buttons), false);
    std::fill(std::begin(clicks), std::end(clicks), 0);
    wheel = keyPresses{};
}

// The quit field is cleared by this read, so a second call returns false unless quitSignalCaught
// reports true.
bool headlessPlatform::quitRequested() {
    bool q = quit;
    quit = false;
    return q || quitSignalCaught();
}

// Text typed while input is off is dropped.
void headlessPlatform::typeText(const std::string& text) {
    if (textInput) typed += text;
}

void headlessPlatform::startTextInput() { textInput = true; }

void headlessPlatform::stopTextInput() {
    // Stopping also discards any text typed but not yet asked for.
    textInput = false;
    typed.clear();
}

std::string headlessPlatform::typedText() { return std::exchange(typed, std::string()); }
std::optional<std::string> headlessPlatform::clipboardText() {
    if (clipboardUnreadable) return std::nullopt;
    return clipboard;
}
void headlessPlatform::setClipboardText(const std::string& text) { clipboard = text; }

void headlessPlatform::beginFileRequest(const fileRequest& request) {
    // Every request is logged in dialogs, even while another one is still open.
    dialogs.push_back({request.prompt, request.filter, request.initialPath, request.save});
    requestOpen = true;
}

// While answersWait is set, polls return nothing and the request stays open. Once it is answered,
// requestOpen is false, so each request yields a single answer. An empty queue answers with an
// empty path, a cancel.
std::optional<fileAnswer> headlessPlatform::fileRequestAnswer() {
    if (!requestOpen || answersWait) return std::nullopt;
    requestOpen = false;
    if (dialogAnswers.empty()) return fileAnswer{};
    fileAnswer answer{dialogAnswers.front()};
    dialogAnswers.pop_front();
    return answer;
}

int headlessPlatform::millisecs() { return clock; }
// The clock moves by at least 1, so sleepMillisecs(0) still advances it. Each notDue frame in
// runFrames therefore moves time forward.
void headlessPlatform::sleepMillisecs(int ms) { clock += std::max(ms, 1); }
void headlessPlatform::seedRandom(int seed) { random.seed(seed); }
double headlessPlatform::randomReal(double low, double high) { return random.real(low, high); }
int headlessPlatform::randomInt(int low, int high) { return random.integer(low, high); }
std::string headlessPlatform::applicationDirectory() { return appDir; }
std::string headlessPlatform::workingDirectory() { return workDir; }

// Throwing lets a test catch processExit and read the status instead of the process ending.
void headlessPlatform::exitProcess(int status) { throw processExit{status}; }
void headlessPlatform::setLastWordsHandler(std::function<void()> handler) { lastWords = std::move(handler); }

}  // namespace tumbla
