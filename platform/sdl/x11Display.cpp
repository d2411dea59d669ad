// SPDX-License-Identifier: MIT
#include "platform/sdl/x11Display.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tumbla {

namespace {

std::function<void()> lastWords;
XErrorHandler handlerBefore = nullptr;
XIOErrorHandler connectionHandlerBefore = nullptr;
// Keeping the work may meet a second error (the end of the program still
// talks to the dead display): the work is kept once, the end goes on.
std::atomic<bool> lastWordsSpoken{false};

void speakLastWords(const char* why) {
    if (lastWordsSpoken.exchange(true)) return;
    std::fprintf(stderr, "Tumbla Editor: %s: keeping unsaved work, then ending.\n", why);
    std::fflush(stderr);
    if (lastWords) lastWords();
}

int onRefusedRequest(Display* display, XErrorEvent* error) {
    char name[128] = "";
    XGetErrorText(display, error->error_code, name, sizeof name);
    char why[256];
    std::snprintf(why, sizeof why, "the display refused a request (%s): the window is gone", name);
    speakLastWords(why);
    // SDL's handler puts the screen's mode back; Xlib's own, before it,
    // names the request and ends the program.
    if (handlerBefore != nullptr) handlerBefore(display, error);
    std::_Exit(1);
}

int onConnectionLost(Display* display) {
    speakLastWords("the connection to the display was lost");
    // Xlib's own handler names the display and ends the program.
    if (connectionHandlerBefore != nullptr) connectionHandlerBefore(display);
    std::_Exit(1);
}

}  // namespace

void watchX11Display() {
    static bool watching = false;  // a second install would chain to itself
    if (std::exchange(watching, true)) return;
    handlerBefore = XSetErrorHandler(onRefusedRequest);
    connectionHandlerBefore = XSetIOErrorHandler(onConnectionLost);
}

void setX11LastWords(std::function<void()> words) { lastWords = std::move(words); }

bool x11WindowSize(SDL_Window* window, int& width, int& height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

}  // namespace tumbla
