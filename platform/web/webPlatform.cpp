// SPDX-License-Identifier: MIT
#include "platform/web/webPlatform.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/web/pageInput.h"

namespace tumbla {

namespace {

const char* const canvasSelector = "#canvas";

// The page's status line, in its bottom right-hand corner: where the page says
// what a desktop would say in a message box, and that the editor ended.
EM_JS(void, showPageStatus, (const char* text), {
    const line = document.getElementById('status');
    if (line) line.textContent = UTF8ToString(text);
});

EM_JS(void, logToConsole, (const char* text), { console.log(UTF8ToString(text)); });

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One character typed, as opposed to a named key ("Enter", "Shift").
bool isOneCharacter(const char* key) {
    const std::string text = key;
    if (text.empty()) return false;
    std::size_t at = 0;
    const char32_t c = nextCharacter(text, at);
    return at == text.size() && c >= 32 && c != 0x7F;
}

heldModifiers modifiersOfEvent(EM_BOOL control, EM_BOOL shift) { return modifiersOf(control != 0, shift != 0); }

webPlatform::inputEvent eventOf(webPlatform::eventKind kind, int code = 0,
                                heldModifiers modifiers = heldModifiers::none) {
    webPlatform::inputEvent event;
    event.kind = kind;
    event.code = code;
    event.modifiers = modifiers;
    return event;
}

webPlatform& platformOf(void* user) { return *static_cast<webPlatform*>(user); }

// The editor's keys lose the page's own meaning of them (scrolling, the
// browser's shortcuts, its full screen), and a character typed into the
// value field is the field's.
EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    webPlatform& io = platformOf(user);
    const int code = pageKeyCode(e->keyCode, e->location);
    bool taken = code >= 0;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        if (code >= 0 && !e->repeat)  // auto-repeat is not a press
            io.queue(eventOf(webPlatform::eventKind::keyDown, code, modifiersOfEvent(e->ctrlKey, e->shiftKey)));
        if (io.typing() && !e->ctrlKey && !e->altKey && !e->metaKey && isOneCharacter(e->key)) {
            webPlatform::inputEvent typed = eventOf(webPlatform::eventKind::text);
            typed.text = e->key;
            io.queue(std::move(typed));
            taken = true;
        }
    } else if (code >= 0) {
        io.queue(eventOf(webPlatform::eventKind::keyUp, code));
    }
    return taken;
}

// The canvas sits at the page's top-left corner, so a pointer's place in the
// page is its place on the canvas.
webPlatform::inputEvent pointerAt(const EmscriptenMouseEvent* e) {
    webPlatform::inputEvent moved = eventOf(webPlatform::eventKind::pointer);
    moved.x = static_cast<int>(e->clientX);
    moved.y = static_cast<int>(e->clientY);
    return moved;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    webPlatform& io = platformOf(user);
    io.queue(pointerAt(e));
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) return false;
    const int button = pageButton(e->button);
    if (button < 0) return false;
    io.queue(eventOf(type == EMSCRIPTEN_EVENT_MOUSEDOWN ? webPlatform::eventKind::buttonDown
                                                        : webPlatform::eventKind::buttonUp,
                     button));
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
}

// The page scrolls away from the user with a negative delta; the editor
// counts notches turned away from the user as positive.
EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void* user) {
    webPlatform& io = platformOf(user);
    const int notches = io.wheelNotches(-e->deltaY, e->deltaMode);
    if (notches != 0)
        io.queue(eventOf(webPlatform::eventKind::wheel, notches,
                         modifiersOfEvent(e->mouse.ctrlKey, e->mouse.shiftKey)));
    return true;  // neither scrolls nor zooms the page
}

}  // namespace

webPlatform::webPlatform() : windowedPlatform(builtInFont), startedAt(emscripten_get_now()) {}

webPlatform::~webPlatform() {
    if (context != 0) {
        emscripten_webgl_make_context_current(context);
        canvas.release();
        emscripten_webgl_destroy_context(context);
    }
}

// ---- Window ---------------------------------------------------------------

// The page decides the canvas' size (it fills the page), not the editor.
bool webPlatform::openWindow(int, int) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    context = emscripten_webgl_create_context(canvasSelector, &attributes);
    if (context <= 0) {
        openError = "this browser gives the page no WebGL";
        context = 0;
        return false;
    }
    emscripten_webgl_make_context_current(context);
    std::string missing;
    if (!gl.load(missing)) {
        openError = "WebGL lacks " + missing;
        return false;
    }
    if (!canvas.start(gl, shaderDialect::embedded, openError)) return false;
    listen();
    followCanvasSize();
    return true;
}

void webPlatform::listen() {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, this, true, onKey);
    emscripten_set_keyup_callback(window, this, true, onKey);
    emscripten_set_mousedown_callback(canvasSelector, this, true, onMouse);
    // Moves and releases outside the canvas still count, as a window's do.
    emscripten_set_mouseup_callback(window, this, true, onMouse);
    emscripten_set_mousemove_callback(window, this, true, onMouse);
    emscripten_set_wheel_callback(canvasSelector, this, true, onWheel);
}

// The editor draws in the page's pixels; the canvas holds as many of its own
// as the device shows there, so lines and text stay sharp on a dense screen.
void webPlatform::followCanvasSize() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(canvasSelector, &cssWidth, &cssHeight);
    const double ratio = std::max(emscripten_get_device_pixel_ratio(), 1.0);
    width = std::max(1, static_cast<int>(std::lround(cssWidth)));
    height = std::max(1, static_cast<int>(std::lround(cssHeight)));
    const int w = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    if (w == drawingWidth && h == drawingHeight) return;
    drawingWidth = w;
    drawingHeight = h;
    emscripten_set_canvas_element_size(canvasSelector, w, h);
    glViewport(0, 0, w, h);
}

std::string webPlatform::windowError() { return openError; }
int webPlatform::windowWidth() { return width; }
int webPlatform::windowHeight() { return height; }
void webPlatform::setMinimumWindowSize(int, int) {}

// A page may fill the screen only while the user's own event is being
// handled: the request waits for the next one (the release of F11).
void webPlatform::setFullScreen(bool on) {
    if (on)
        emscripten_request_fullscreen(canvasSelector, true);
    else
        emscripten_exit_fullscreen();
}

void webPlatform::setTitle(const std::string& title) { emscripten_set_window_title(title.c_str()); }

// The browser shows what was drawn when the animation frame ends.
void webPlatform::present() {
    if (context != 0) canvas.drawRecordedFrame(width, height);
    canvas.frameShown();
    pumpEvents();
}

// ---- Assets: the build-time form beside the asked-for name -------------------

int webPlatform::loadImage(const std::string& path) {
    const std::optional<std::string> bytes = readWholeFile(path + ".texels");
    maskedImage texels;
    if (!bytes || !unpackMaskedImage(*bytes, texels)) return -1;
    return canvas.addImage(texels);
}

bool webPlatform::loadFont(const std::string& path, int pixelSize) {
    const std::optional<std::string> bytes = readWholeFile(path + "." + std::to_string(pixelSize) + ".glyphs");
    if (!bytes) return false;
    std::unique_ptr<glyphRasteriser> source = unpackGlyphs(*bytes);
    if (source == nullptr) return false;
    canvas.useFont(std::move(source));
    return true;
}

void webPlatform::showMessage(const std::string& title, const std::string& text) {
    const std::string message = title + ": " + text;
    logToConsole(message.c_str());
    showPageStatus(message.c_str());
}

// ---- Input ----------------------------------------------------------------

int webPlatform::wheelNotches(double delta, unsigned long deltaMode) {
    // A notch is 100 pixels in Chromium and Firefox, 3 lines, or a page.
    const double perNotch = deltaMode == DOM_DELTA_PIXEL ? 100 : deltaMode == DOM_DELTA_LINE ? 3 : 1;
    wheelRest += delta / perNotch;
    const double whole = std::trunc(wheelRest);
    wheelRest -= whole;
    return static_cast<int>(whole);
}

void webPlatform::pumpEvents() {
    keyboard.beginBatch();
    mouse.beginBatch();
    for (const inputEvent& event : pending) apply(event);
    pending.clear();
}

void webPlatform::apply(const inputEvent& event) {
    switch (event.kind) {
    case eventKind::keyDown: keyboard.press(event.code, event.modifiers); break;
    case eventKind::keyUp: keyboard.release(event.code); break;
    case eventKind::buttonDown: mouse.press(event.code); break;
    case eventKind::buttonUp: mouse.release(event.code); break;
    case eventKind::pointer:
        pointerX = event.x;
        pointerY = event.y;
        break;
    case eventKind::wheel: wheel.counts[static_cast<int>(event.modifiers)] += event.code; break;
    case eventKind::text:
        if (textInput) typed += event.text;
        break;
    }
}

// A page is closed by its tab, which asks nobody.
bool webPlatform::quitRequested() { return false; }

void webPlatform::startTextInput() {
    typed.clear();
    textInput = true;
}

void webPlatform::stopTextInput() {
    textInput = false;
    typed.clear();
}

std::optional<std::string> webPlatform::clipboardText() { return clipboard; }
void webPlatform::setClipboardText(const std::string& text) { clipboard = text; }

// Files in the page are still to come: every request is answered "nothing
// chosen".
void webPlatform::beginFileRequest(const fileRequest&) { fileAnswered = fileAnswer{}; }

std::optional<fileAnswer> webPlatform::fileRequestAnswer() { return std::exchange(fileAnswered, std::nullopt); }

// ---- The loop -------------------------------------------------------------

// Each of the page's animation frames gives the editor one call: it draws a
// frame when one is due, and the browser shows it when the call returns.
// Control goes back to the page at once; the editor lives on in its
// callbacks.
void webPlatform::runFrames(const std::function<frameOutcome()>& editorFrame) {
    frame = editorFrame;
    emscripten_set_main_loop_arg(onAnimationFrame, this, 0, true);
}

void webPlatform::onAnimationFrame(void* self) { static_cast<webPlatform*>(self)->animationFrame(); }

void webPlatform::animationFrame() {
    followCanvasSize();
    if (frame() == frameOutcome::finished) stop("The editor has ended.");
}

void webPlatform::stop(const std::string& why) {
    emscripten_cancel_main_loop();
    logToConsole(why.c_str());
    showPageStatus(why.c_str());
}

// ---- Time, randomness, process --------------------------------------------

int webPlatform::millisecs() { return static_cast<int>(emscripten_get_now() - startedAt); }

// A page must never block; only a short wait is ever asked for.
void webPlatform::sleepMillisecs(int ms) {
    const double until = emscripten_get_now() + std::max(ms, 0);
    while (emscripten_get_now() < until) {
    }
}

std::string webPlatform::applicationDirectory() { return "/"; }
std::string webPlatform::workingDirectory() { return "/home/web_user/"; }

// The page stays; the editor in it stops, and says so.
void webPlatform::exitProcess(int status) {
    stop(status == 0 ? "The editor has ended." : "The editor has ended (status " + std::to_string(status) + ").");
    emscripten_exit_with_live_runtime();
}

// A page ends with no word to the editor: nothing to be called.
void webPlatform::setLastWordsHandler(std::function<void()>) {}

}  // namespace tumbla
