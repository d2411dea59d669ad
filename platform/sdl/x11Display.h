// SPDX-License-Identifier: MIT
// What SDL's x11 video driver leaves to the program. Xlib ends the program
// itself when the display's connection is lost (the X server stopped, the
// session ended) or when the display refuses a request (the window was
// destroyed under the program); the handlers installed here let the program
// keep its work first. And the window's size as the display has it, which is
// not always the size SDL reports.
#pragma once

#include <SDL2/SDL.h>

#include <functional>

namespace tumbla {

// Installs Xlib's handlers for a lost connection and a refused request, in
// front of those SDL installed, which still run after them. Call once SDL's
// x11 driver runs. SDL swaps in handlers of its own around requests it
// expects to fail and puts these back after, so those keep working.
void watchX11Display();

// Called once, before the program ends from an X error; must not use the
// display.
void setX11LastWords(std::function<void()> lastWords);

// The window's size as the X server has it; false when the window is not
// an X window or the server cannot tell.
bool x11WindowSize(SDL_Window* window, int& width, int& height);

}  // namespace tumbla
