// SPDX-License-Identifier: MIT
// The page's key and button numbers as the editor numbers them.
#pragma once

namespace tumbla {

// The editor's key code of a page key event's legacy key code (the
// virtual-key number on every browser) and location (2: the right-hand one
// of a pair), or -1 for keys the editor ignores.
int pageKeyCode(unsigned long keyCode, unsigned long location);
// The editor's button number (1 left, 2 right, 3 middle) of a page mouse
// button (0 left, 1 middle, 2 right), or -1.
int pageButton(unsigned short button);

}  // namespace tumbla
