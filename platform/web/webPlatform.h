// SPDX-License-Identifier: MIT
// The platform in a browser page: a canvas that fills the page, WebGL 1 for
// drawing (through the GL code the desktop shares), the page's key, mouse
// and wheel events, and the page's animation frames as the editor's loop.
// The images and the font come in the form made at build time
// (tools/webAssets.cpp), in the page's virtual folders.
#pragma once

#include <emscripten/html5.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gl/glFunctions.h"
#include "platform/gl/windowedPlatform.h"
#include "platform/platform.h"

namespace tumbla {

class webPlatform : public windowedPlatform {
public:
    webPlatform();
    ~webPlatform() override;
    webPlatform(const webPlatform&) = delete;
    webPlatform& operator=(const webPlatform&) = delete;

    bool openWindow(int width, int height) override;
    std::string windowError() override;
    int windowWidth() override;
    int windowHeight() override;
    void setMinimumWindowSize(int width, int height) override;
    void setFullScreen(bool on) override;
    void setTitle(const std::string& title) override;
    void present() override;
    int loadImage(const std::string& path) override;
    bool loadFont(const std::string& path, int pixelSize) override;
    void showMessage(const std::string& title, const std::string& text) override;
    bool quitRequested() override;
    void startTextInput() override;
    void stopTextInput() override;
    std::optional<std::string> clipboardText() override;
    void setClipboardText(const std::string& text) override;
    void beginFileRequest(const fileRequest& request) override;
    std::optional<fileAnswer> fileRequestAnswer() override;
    void runFrames(const std::function<frameOutcome()>& frame) override;
    int millisecs() override;
    void sleepMillisecs(int ms) override;
    std::string applicationDirectory() override;
    std::string workingDirectory() override;
    [[noreturn]] void exitProcess(int status) override;
    void setLastWordsHandler(std::function<void()> lastWords) override;

    // What the page's events tell, kept until the next shown frame reads
    // them, so a frame sees the events since the last one as one batch, as
    // on the desktop.
    enum class eventKind { keyDown, keyUp, buttonDown, buttonUp, pointer, wheel, text };
    struct inputEvent {
        eventKind kind = eventKind::pointer;
        int code = 0;  // key code, button, or wheel notches
        heldModifiers modifiers = heldModifiers::none;
        int x = 0, y = 0;
        std::string text;
    };
    void queue(inputEvent event) { pending.push_back(std::move(event)); }
    bool typing() const { return textInput; }
    // Wheel movement in the page's units to whole notches, the rest kept.
    int wheelNotches(double delta, unsigned long deltaMode);

private:
    std::optional<fileAnswer> fileAnswered;  // the open request's answer, until polled
    void listen();
    void followCanvasSize();
    void pumpEvents();
    void apply(const inputEvent& event);
    void animationFrame();
    void stop(const std::string& why);
    static void onAnimationFrame(void* self);

    std::string openError;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    glFunctions gl;
    int width = 0, height = 0;      // the editor's pixels: the page's CSS pixels
    int drawingWidth = 0, drawingHeight = 0;  // the canvas' own pixels, at the device's pixel ratio
    std::vector<inputEvent> pending;
    double wheelRest = 0;  // part of a notch turned so far
    bool textInput = false;
    std::string clipboard;  // the page's own, for now
    std::function<frameOutcome()> frame;
    double startedAt = 0;
};

}  // namespace tumbla
