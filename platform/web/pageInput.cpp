// SPDX-License-Identifier: MIT
#include "platform/web/pageInput.h"

#include "platform/platform.h"

namespace tumbla {

namespace {
// The page's key code shared by both Control keys; the event's location tells them apart below.
constexpr int pageControl = 17;
// The location the page gives the right-hand key of a pair.
constexpr unsigned long rightHandKey = 2;
}  // namespace

int pageKeyCode(unsigned long keyCode, unsigned long location) {
    const int code = static_cast<int>(keyCode);
    // Letters by the layout's key, as the page reports them, and digits.
    if ((code >= keyA && code <= keyZ) || (code >= 48 && code <= 57)) return code;
    switch (code) {
    case keyBackspace:
    case keyTab:
    case keyReturn:  // the keypad's too
    case keyShift:   // either
    case keyPause:
    case keyEscape:
    case keySpace:
    case keyHome:
    case keyLeft:
    case keyUp:
    case keyRight:
    case keyDown:
    case keyDelete:
    case keyF1:
    case keyF3:
    case keyF11:
    case keyComma:
    case keyPeriod: return code;
    // Any other location, including the standard one, counts as the left Control key.
    case pageControl: return location == rightHandKey ? keyRightControl : keyLeftControl;
    // Keys outside the list, such as F2, give -1 and are ignored.
    default: return -1;
    }
}

// The page numbers middle before right, so page button 1 gives mouseMiddle and page button 2 gives
// mouseRight.
int pageButton(unsigned short button) {
    switch (button) {
    case 0: return mouseLeft;
    case 1: return mouseMiddle;
    case 2: return mouseRight;
    default: return -1;
    }
}

}  // namespace tumbla
