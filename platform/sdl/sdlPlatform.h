// SPDX-License-Identifier: MIT
// The platform on a real window: SDL2 for the window, input and clock,
// OpenGL for drawing (through the batched quad renderer), libpng for images,
// FreeType for text, and the desktop's dialog program for file choice.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/glFunctions.h"
#include "platform/gl/windowedPlatform.h"
#include "platform/platform.h"
#include "platform/sdl/fileDialog.h"

namespace tumbla {

class sdlPlatform : public windowedPlatform {
public:
    // argv0 finds the program's folder where /proc cannot tell it.
    explicit sdlPlatform(const char* argv0);
    ~sdlPlatform() override;
    sdlPlatform(const sdlPlatform&) = delete;
    sdlPlatform& operator=(const sdlPlatform&) = delete;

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
    int millisecs() override;
    void sleepMillisecs(int ms) override;
    std::string applicationDirectory() override;
    std::string workingDirectory() override;
    [[noreturn]] void exitProcess(int status) override;
    void setLastWordsHandler(std::function<void()> lastWords) override;

    // For rendering checks: draws the frame recorded since the last
    // clearScreen into the back buffer and returns it as RGB rows from the
    // top, without showing it.
    std::vector<std::uint8_t> captureFrame();
    // Draw calls the last shown frame took.
    int lastFrameDrawCalls() const { return canvas.shownFrameDrawCalls(); }
    // Makes the built-in bitmap font current, as when no font file exists.
    void useBuiltInFont();

private:
    void pumpEvents();
    void handleEvent(const SDL_Event& event);
    void keepWindowAlive();
    // The open dialog's answer once it has ended; one still open ends as a
    // cancel. "" when none is open.
    std::string endFileRequest();

    // The dialog program of an open file request, polled by the frames,
    // which go on meanwhile.
    std::unique_ptr<runningChild> dialog;
    std::optional<fileAnswer> fileAnswered;  // an answer given at once, until polled
    std::uint32_t keptAliveAt = 0;
    void followWindowSize();
    void shutDown();

    std::string appDir;
    std::string title = "Tumbla Editor";
    std::string openError;
    SDL_Window* window = nullptr;
    unsigned long clipboardSetBy = 0;  // the X window that held the text this editor set
    SDL_GLContext context = nullptr;
    int width = 0, height = 0;
    glFunctions gl;

    void rememberWindowedPlace();  // before full screen
    void returnToWindowedPlace();  // after it
    // The window's place and size before full screen, to go back to.
    struct windowedPlace {
        bool known = false;
        bool maximised = false;
        int x = 0, y = 0, width = 0, height = 0;
    } windowed;
    // The modifiers held as of the last event read (a key event carries the
    // state after its own key), so a wheel turn takes those of its moment,
    // not those of the end of the frame's batch.
    heldModifiers modifiersNow = heldModifiers::none;
    bool quit = false;
};

// The virtual-key code of an SDL key, or -1 for keys the editor ignores.
int virtualKeyCode(SDL_Keycode key);
// The modifiers the editor's shortcuts read, from the state SDL gives a key event.
heldModifiers pressModifiers(Uint16 sdlModifiers);
// The editor's button number (1 left, 2 right, 3 middle) of an SDL button,
// or -1.
int editorButton(int sdlButton);

}  // namespace tumbla
