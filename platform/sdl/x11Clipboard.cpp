// SPDX-License-Identifier: MIT
#include "platform/sdl/x11Clipboard.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

namespace tumbla {

namespace {

// An owner that says nothing for this long has given up or hung.
constexpr auto stallLimit = std::chrono::seconds(2);
// More than any figure the editor can hold: an owner that never ends its
// pieces must not take the memory.
constexpr std::size_t largestText = std::size_t{1} << 31;

Display* x11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// Waits for an event of this type on this window that meets the test, taking
// it from the queue before SDL's event loop sees it; false once the owner
// has been silent for the stall limit.
template <typename Test>
bool awaitEvent(Display* display, Window window, int type, XEvent& event, Test test) {
    const auto deadline = std::chrono::steady_clock::now() + stallLimit;
    for (;;) {
        while (XCheckTypedWindowEvent(display, window, type, &event))
            if (test(event)) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(std::min<long>(left.count(), 50)));
    }
}

// The whole of a property of 8-bit items appended to text; its type in type.
bool appendProperty(Display* display, Window window, Atom property, Atom& type, std::string& text) {
    long offset = 0;  // in 32-bit units, as the server counts
    for (;;) {
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, offset, 1L << 20, False, AnyPropertyType,
                               &type, &format, &items, &after, &data) != Success)
            return false;
        if (format == 8 && data != nullptr) text.append(reinterpret_cast<const char*>(data), items);
        if (data != nullptr) XFree(data);
        if (after == 0) return true;
        if (format != 8 || text.size() > largestText) return false;
        offset += static_cast<long>(items / 4);
    }
}

// The pieces of an incremental transfer: each one the owner writes is read
// and deleted, which asks for the next; an empty piece ends the transfer.
bool readPieces(Display* display, Window window, Atom property, std::string& text) {
    XEvent event;
    // The owner's announcement of the transfer was itself a new value.
    while (XCheckTypedWindowEvent(display, window, PropertyNotify, &event)) {
    }
    XDeleteProperty(display, window, property);
    XFlush(display);
    const auto newValue = [property](const XEvent& e) {
        return e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
    };
    for (;;) {
        if (!awaitEvent(display, window, PropertyNotify, event, newValue)) return false;
        const std::size_t before = text.size();
        Atom type = None;
        if (!appendProperty(display, window, property, type, text)) return false;
        XDeleteProperty(display, window, property);
        XFlush(display);
        if (text.size() == before) return true;
        if (text.size() > largestText) return false;
    }
}

// Asks the owner for the clipboard as UTF-8 into a property of window.
std::optional<std::string> transferClipboard(Display* display, Window window) {
    const Atom property = atom(display, "TUMBLA_CLIPBOARD");
    XConvertSelection(display, atom(display, "CLIPBOARD"), atom(display, "UTF8_STRING"), property,
                      window, CurrentTime);
    XFlush(display);
    XEvent event;
    const auto answer = [window](const XEvent& e) { return e.xselection.requestor == window; };
    if (!awaitEvent(display, window, SelectionNotify, event, answer)) return std::nullopt;
    if (event.xselection.property == None) return std::string();  // no text on offer
    std::string text;
    Atom type = None;
    if (!appendProperty(display, window, property, type, text)) return std::nullopt;
    if (type == atom(display, "INCR")) {
        text.clear();
        if (!readPieces(display, window, property, text)) return std::nullopt;
    }
    XDeleteProperty(display, window, property);
    return text;
}

}  // namespace

unsigned long x11ClipboardOwner(SDL_Window* window) {
    Display* display = x11DisplayOf(window);
    if (display == nullptr) return 0;
    return XGetSelectionOwner(display, atom(display, "CLIPBOARD"));
}

std::optional<std::string> readX11Clipboard(SDL_Window* window) {
    Display* display = x11DisplayOf(window);
    if (display == nullptr) return std::nullopt;
    // A window of its own, never shown, so that the transfer's events are
    // told apart from the editor window's and none is left for SDL.
    const Window requestor =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, requestor, PropertyChangeMask);
    std::optional<std::string> text = transferClipboard(display, requestor);
    XDestroyWindow(display, requestor);
    XFlush(display);
    return text;
}

}  // namespace tumbla
