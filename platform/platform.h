// SPDX-License-Identifier: MIT
// The one interface between the editor core and the machine: window and 2-D
// drawing state, polled input, the file dialog, the clock, the random
// generator and the process. The core never includes anything below
// platform/ except this header and random.h.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tumbla {

// Key codes as the editor polls them (virtual-key numbers).
enum keyCode : int {
    keyNone = 0,  // no key
    keyBackspace = 8,
    keyTab = 9,
    keyReturn = 13,
    keyShift = 16,  // either Shift key
    keyPause = 19,
    keyEscape = 27,
    keySpace = 32,
    keyHome = 36,
    keyLeft = 37,
    keyUp = 38,
    keyRight = 39,
    keyDown = 40,
    keyDelete = 46,
    // Letters by the layout's key: A is where the user's keyboard says A.
    keyA = 65,
    keyB = 66,
    keyC = 67,
    keyD = 68,
    keyE = 69,
    keyF = 70,
    keyG = 71,
    keyH = 72,
    keyI = 73,
    keyJ = 74,
    keyK = 75,
    keyL = 76,
    keyM = 77,
    keyN = 78,
    keyO = 79,
    keyP = 80,
    keyQ = 81,
    keyR = 82,
    keyS = 83,
    keyT = 84,
    keyU = 85,
    keyV = 86,
    keyW = 87,
    keyX = 88,
    keyY = 89,
    keyZ = 90,
    keyLeftControl = 162,
    keyF1 = 112,
    keyF3 = 114,
    keyF11 = 122,
    keyRightControl = 163,
    keyComma = 188,
    keyPeriod = 190,
};
constexpr int keyCodeCount = 256;

// Mouse buttons as mouseDown and mouseHits number them.
enum mouseButton : int {
    mouseLeft = 1,
    mouseRight = 2,
    mouseMiddle = 3,
};

// The modifier keys held at the moment a key went down: either Control key,
// either Shift key. A shortcut reads them from the press itself, so a
// modifier let go before the frame polls still counts, and one pressed
// afterwards does not.
enum class heldModifiers : unsigned char { none = 0, control = 1, shift = 2, controlShift = 3 };
constexpr int heldModifiersCount = 4;

constexpr heldModifiers modifiersOf(bool control, bool shift) {
    return static_cast<heldModifiers>((control ? 1 : 0) | (shift ? 2 : 0));
}

// A key's presses since last asked, counted by the modifiers held at each.
struct keyPresses {
    int counts[heldModifiersCount] = {};

    int with(heldModifiers held) const { return counts[static_cast<int>(held)]; }
    int withControl() const {
        return with(heldModifiers::control) + with(heldModifiers::controlShift);
    }
    int withoutControl() const { return with(heldModifiers::none) + with(heldModifiers::shift); }
    int total() const { return withControl() + withoutControl(); }
};

// A file to choose: the prompt, a filter "NAME | PATTERNS" offered first
// with all files beside it ("" offers every file alone), whether it is for
// saving (the dialog then asks before replacing a file), and where to start:
// "FOLDER/NAME", or only "NAME".
struct fileRequest {
    std::string prompt;
    std::string filter;
    bool save = false;
    std::string initialPath;
};

// The answer to a file request: the chosen path, or "" when cancelled.
struct fileAnswer {
    std::string path;
};

// What one call of the editor's frame did, for the loop that calls it.
enum class frameOutcome {
    ran,       // it did a frame's work: call again, it returns when it is due
    notDue,    // the next frame is not due yet: the loop may rest
    finished,  // the editor is done
};

// Thrown by exitProcess on platforms that must not end the process
// (the headless twin used by tests); the real platform exits.
struct processExit {
    int status;
};

class platform {
public:
    virtual ~platform() = default;

    // Window and drawing. Drawing state stays until changed.
    virtual bool openWindow(int width, int height) = 0;  // false: could not open
    virtual std::string windowError() = 0;               // why openWindow failed
    // The user may resize, maximise or fill the screen with the window; the
    // drawing keeps one unit a pixel whatever its size.
    virtual int windowWidth() = 0;  // now, in pixels
    virtual int windowHeight() = 0;
    virtual void setMinimumWindowSize(int width, int height) = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual void clearScreen() = 0;   // back buffer to black
    virtual void present() = 0;       // show the back buffer
    virtual void setColour(int red, int green, int blue) = 0;  // clamped to 0..255
    virtual void setAlpha(double alpha) = 0;
    virtual void setRotation(double degrees) = 0;
    virtual void setScale(double sx, double sy) = 0;
    virtual void setLineWidth(double width) = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2) = 0;  // last pixel included
    virtual void fillRect(double x, double y, double width, double height) = 0;
    virtual void drawImage(int image, double x, double y) = 0;  // through the image's handle
    virtual void drawText(const std::string& text, double x, double y) = 0;  // top-left at (x, y)
    virtual int textWidth(const std::string& text) = 0;   // whole pixels at scale 1
    virtual int textHeight(const std::string& text) = 0;
    // Masked (pure black transparent), filtered, mipmapped. Returns -1 when the
    // file cannot be read.
    virtual int loadImage(const std::string& path) = 0;
    virtual void centreImageHandle(int image) = 0;
    // False when the font cannot be loaded; a fallback font stays in use.
    virtual bool loadFont(const std::string& path, int pixelSize) = 0;
    virtual void showMessage(const std::string& title, const std::string& text) = 0;

    // Keyboard and mouse, polled.
    virtual bool keyDown(int code) = 0;
    // Presses since last asked, by the modifiers held at each; asking clears.
    virtual keyPresses takeKeyPresses(int code) = 0;
    int keyHits(int code) { return takeKeyPresses(code).total(); }  // whatever the modifiers
    virtual void flushKeys() = 0;
    virtual bool mouseDown(int button) = 0;  // a mouseButton
    virtual int mouseHits(int button) = 0;   // clicks since last asked; asking clears
    // Notches turned since last asked, positive away from the user, summed by
    // the modifiers held at each turn; asking clears.
    virtual keyPresses takeWheelTurns() = 0;
    int wheelSteps() { return takeWheelTurns().total(); }  // whatever the modifiers
    virtual int mouseX() = 0;
    virtual int mouseY() = 0;
    virtual void flushMouse() = 0;
    // The window's close button, or a hangup, interrupt, quit or termination
    // signal. Cleared by reading, but a signal is never taken back.
    virtual bool quitRequested() = 0;

    // Typed text, for a field that takes what is typed: while started, the
    // characters typed since last asked (UTF-8); asking clears. Keys still
    // arrive as keys.
    virtual void startTextInput() = 0;
    virtual void stopTextInput() = 0;
    virtual std::string typedText() = 0;

    // The system clipboard's text ("" when it holds none), shared with
    // other programs; nothing when it could not be read (its owner failed
    // to hand it over).
    virtual std::optional<std::string> clipboardText() = 0;
    virtual void setClipboardText(const std::string& text) = 0;

    // File choice, answered later: the request opens a dialog, which the
    // frames poll without waiting for it; fileRequestAnswer hands its answer
    // over once, and nothing before. One request at a time. A quit asked
    // for while it is open answers it as a cancel.
    virtual void beginFileRequest(const fileRequest& request) = 0;
    virtual std::optional<fileAnswer> fileRequestAnswer() = 0;

    // The editor's frames: calls frame until it says finished. A frame
    // called before it is due returns at once, so the desktop rests a
    // millisecond after each such call; a browser page, which must give
    // control back to the page, calls it from its animation frames instead.
    virtual void runFrames(const std::function<frameOutcome()>& frame) {
        for (frameOutcome done; (done = frame()) != frameOutcome::finished;)
            if (done == frameOutcome::notDue) sleepMillisecs(1);
    }

    // Time, randomness, process.
    virtual int millisecs() = 0;
    virtual void sleepMillisecs(int ms) = 0;
    virtual void seedRandom(int seed) = 0;
    virtual double randomReal(double low, double high) = 0;  // uniform in [low, high)
    virtual int randomInt(int low, int high) = 0;             // uniform in [low, high]
    virtual std::string applicationDirectory() = 0;  // the folder that holds the program
    virtual std::string workingDirectory() = 0;      // where relative paths resolve; never changed
    [[noreturn]] virtual void exitProcess(int status) = 0;
    // What the program must still do when the platform has to end it on its
    // own, with no frame to come (the display's connection is lost): called
    // at most once, never with the display, and must return; the platform
    // then says why and ends the process.
    virtual void setLastWordsHandler(std::function<void()> lastWords) = 0;
};

}  // namespace tumbla
