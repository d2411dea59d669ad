// SPDX-License-Identifier: MIT
// Reading the X clipboard when another program holds it. SDL reads only
// what the owner hands over in one window property, and a text handed over
// in pieces (the incremental transfer owners use for large texts) reaches
// it as an empty clipboard; this reader follows the pieces to the end.
#pragma once

#include <SDL2/SDL.h>

#include <optional>
#include <string>

namespace tumbla {

// The X window that holds the clipboard now; 0 when nobody does or the
// window is not an X window.
unsigned long x11ClipboardOwner(SDL_Window* window);

// The clipboard's text as UTF-8, asked of the program that holds it and
// read in one piece or many; "" when it offers no text; nothing when the
// transfer failed or stalled (no answer for two seconds).
std::optional<std::string> readX11Clipboard(SDL_Window* window);

}  // namespace tumbla
