// SPDX-License-Identifier: MIT
#include "platform/sdl/sdlPlatform.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/quitSignals.h"
#include "platform/sdl/fileDialog.h"
#include "platform/sdl/freetypeFont.h"
#include "platform/sdl/maskedImage.h"
#include "platform/sdl/x11Clipboard.h"
#include "platform/sdl/x11Display.h"

namespace tumbla {

namespace {

const char* const fallbackFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr int fallbackFontSize = 24;

// The working folder, with a trailing "/"; "" when it cannot be told.
std::string currentFolder() {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return "";
    const std::string folder = buffer;
    return folder.back() == '/' ? folder : folder + "/";
}

std::string programFolder(const char* argv0) {
    char buffer[PATH_MAX];
    std::string program;
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) {
        program.assign(buffer, static_cast<std::size_t>(n));
    } else if (argv0 != nullptr && realpath(argv0, buffer) != nullptr) {
        program = buffer;
    }
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos) {
        const std::string here = currentFolder();
        return here.empty() ? "./" : here;
    }
    return program.substr(0, slash + 1);
}

// Until a font is loaded, or when none can be, text uses the system's
// monospace font, and the built-in bitmap font where even that is missing.
std::unique_ptr<glyphRasteriser> fallbackFont() {
    std::unique_ptr<glyphRasteriser> font = openFreetypeFont(fallbackFontPath, fallbackFontSize);
    return font != nullptr ? std::move(font) : builtInFont();
}

}  // namespace

// The working folder stays the one the program was started in: a relative
// path the user gives resolves where the user meant it. SDL would turn only
// an interrupt and a termination into its quit event; every signal that
// asks the program to end is handled alike, by the platform's own handlers.
sdlPlatform::sdlPlatform(const char* argv0) : windowedPlatform(fallbackFont), appDir(programFolder(argv0)) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    catchQuitSignals();
}

sdlPlatform::~sdlPlatform() { shutDown(); }

void sdlPlatform::shutDown() {
    endFileRequest();
    canvas.release();
    if (context != nullptr) {
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    SDL_Quit();
}

// ---- Window ---------------------------------------------------------------

namespace {

// Video through a driver that shows a window. Left to itself, SDL falls back
// to its offscreen driver when the display cannot be reached, and the editor
// would run on with no window at all, its figure out of reach. A display
// that is starting or busy may refuse a first connection, so each driver is
// tried a few times. SDL_VIDEODRIVER, when set, is the user's choice.
bool startVideo(std::string& error) {
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
        std::vector<const char*> drivers = {"x11"};
        if (std::getenv("WAYLAND_DISPLAY") != nullptr) drivers.push_back("wayland");
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (attempt > 0) SDL_Delay(200);
            for (const char* driver : drivers) {
                SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
                if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
                if (driver == drivers.front()) error = SDL_GetError();
            }
        }
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error = SDL_GetError();
    return false;
}

}  // namespace

bool sdlPlatform::openWindow(int w, int h) {
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (!startVideo(openError)) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) watchX11Display();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        openError = SDL_GetError();
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        openError = std::string("no OpenGL context: ") + SDL_GetError();
        return false;
    }
    std::string missing;
    if (!gl.load(missing)) {
        openError = "the OpenGL driver lacks " + missing;
        return false;
    }
    if (!canvas.start(gl, shaderDialect::desktop, openError)) return false;
    SDL_GL_SetSwapInterval(1);  // no vsync on some displays: the frame pacing still caps the rate
    followWindowSize();
    SDL_ShowCursor(SDL_ENABLE);
    SDL_StopTextInput();
    return true;
}

std::string sdlPlatform::windowError() { return openError; }

// The size the window really has. SDL takes a full-screen request as done
// and reports the screen's size at once, and a request to leave it as the
// end of a change it never saw happen; with no window manager to carry the
// request out, the window keeps its size all the while. So on X the size is
// the server's; the frame's window pixels map one to one onto the window's
// pixels, whatever size it has now.
void sdlPlatform::followWindowSize() {
    if (x11WindowSize(window, width, height)) {
        glViewport(0, 0, width, height);
        return;
    }
    SDL_GetWindowSize(window, &width, &height);
    int drawableW = width, drawableH = height;
    SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
    glViewport(0, 0, drawableW, drawableH);
}

int sdlPlatform::windowWidth() { return width; }
int sdlPlatform::windowHeight() { return height; }

void sdlPlatform::setMinimumWindowSize(int w, int h) {
    if (window != nullptr) SDL_SetWindowMinimumSize(window, w, h);
}

// Leaving full screen, a window manager gives the window back a size and
// place of its own choosing, and one that was maximised comes back as a
// plain window (SDL drops the maximised state while the window is full
// screen). So the window's place before is kept and asked for again.
void sdlPlatform::setFullScreen(bool on) {
    if (window == nullptr) return;
    if (on) rememberWindowedPlace();
    SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!on) returnToWindowedPlace();
    followWindowSize();
}

void sdlPlatform::rememberWindowedPlace() {
    windowed.maximised = (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window, &windowed.width, &windowed.height);
    windowed.known = true;
}

void sdlPlatform::returnToWindowedPlace() {
    if (!windowed.known) return;
    if (windowed.maximised) {
        // The window manager keeps the size to return to from maximised.
        SDL_MaximizeWindow(window);
        return;
    }
    SDL_SetWindowSize(window, windowed.width, windowed.height);
    SDL_SetWindowPosition(window, windowed.x, windowed.y);
}

void sdlPlatform::setTitle(const std::string& text) {
    title = text;
    if (window != nullptr) SDL_SetWindowTitle(window, title.c_str());
}

void sdlPlatform::present() {
    if (window != nullptr) {
        canvas.drawRecordedFrame(width, height);
        SDL_GL_SwapWindow(window);
    }
    canvas.frameShown();
    pumpEvents();
}

std::vector<std::uint8_t> sdlPlatform::captureFrame() {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 3);
    if (window == nullptr) return rows;
    canvas.drawRecordedFrame(width, height);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> bottomUp(rows.size());
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[(height - 1 - y) * stride], stride, &rows[y * stride]);
    return rows;
}

// ---- Assets ---------------------------------------------------------------

int sdlPlatform::loadImage(const std::string& path) {
    if (window == nullptr) return -1;
    maskedImage decoded;
    std::string error;
    if (!decodeMaskedPng(path, decoded, error)) return -1;
    return canvas.addImage(decoded);
}

bool sdlPlatform::loadFont(const std::string& path, int pixelSize) {
    std::unique_ptr<glyphRasteriser> source = openFreetypeFont(path, pixelSize);
    if (source == nullptr) return false;
    canvas.useFont(std::move(source));
    return true;
}

void sdlPlatform::useBuiltInFont() { canvas.useBuiltInFont(); }

void sdlPlatform::showMessage(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), window);
}

// ---- Input ----------------------------------------------------------------

void sdlPlatform::pumpEvents() {
    keyboard.beginBatch();
    mouse.beginBatch();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
}

void sdlPlatform::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        quit = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
        // Modifiers pressed while another window had the keyboard.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) modifiersNow = pressModifiers(SDL_GetModState());
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && window != nullptr) followWindowSize();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int code = virtualKeyCode(event.key.keysym.sym);
        modifiersNow = pressModifiers(event.key.keysym.mod);
        if (event.type == SDL_KEYUP)
            keyboard.release(code);
        else if (event.key.repeat == 0)  // auto-repeat is not a press
            keyboard.press(code, pressModifiers(event.key.keysym.mod));
        break;
    }
    case SDL_TEXTINPUT:
        typed += event.text.text;
        break;
    case SDL_MOUSEMOTION:
        pointerX = event.motion.x;
        pointerY = event.motion.y;
        break;
    case SDL_MOUSEWHEEL:
        // Some systems turn the wheel's sense round ("natural" scrolling);
        // the editor wants the notches as the hand turned them.
        wheel.counts[static_cast<int>(modifiersNow)] +=
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        pointerX = event.button.x;
        pointerY = event.button.y;
        const int button = editorButton(event.button.button);
        if (event.type == SDL_MOUSEBUTTONDOWN)
            mouse.press(button);
        else
            mouse.release(button);
        break;
    }
    default:
        break;
    }
}

bool sdlPlatform::quitRequested() { return std::exchange(quit, false) || quitSignalCaught(); }

void sdlPlatform::startTextInput() {
    typed.clear();
    SDL_StartTextInput();
}

void sdlPlatform::stopTextInput() {
    SDL_StopTextInput();
    typed.clear();
}

// ---- Clipboard ------------------------------------------------------------

std::optional<std::string> sdlPlatform::clipboardText() {
    // SDL takes a text another program hands over in pieces (as large texts
    // are) for an empty clipboard and leaves that program waiting, so such
    // a text is read here; SDL keeps the one this editor set.
    const unsigned long owner = x11ClipboardOwner(window);
    if (owner != 0 && owner != clipboardSetBy) return readX11Clipboard(window);
    char* text = SDL_GetClipboardText();  // "" when empty or on failure, never null
    if (text == nullptr) return "";
    std::string copy = text;
    SDL_free(text);
    return copy;
}

void sdlPlatform::setClipboardText(const std::string& text) {
    SDL_SetClipboardText(text.c_str());
    clipboardSetBy = x11ClipboardOwner(window);
}

// ---- File dialog ----------------------------------------------------------

// While the dialog is open the window keeps answering the desktop and shows
// the last frame again, so it never looks frozen.
void sdlPlatform::keepWindowAlive() {
    pumpEvents();
    if (window == nullptr) return;
    canvas.drawShownFrame(width, height);
    SDL_GL_SwapWindow(window);
}

void sdlPlatform::beginFileRequest(const fileRequest& request) {
    endFileRequest();
    dialogProgram program = dialogProgram::zenity;
    std::string path = findExecutable("zenity");
    if (path.empty()) {
        program = dialogProgram::kdialog;
        path = findExecutable("kdialog");
    }
    if (path.empty()) {
        showMessage(title, "No file dialog program is installed. Install zenity (apt-get install zenity) "
                           "to open and save files.");
        fileAnswered = fileAnswer{};
        return;
    }
    dialog = std::make_unique<runningChild>(path, dialogArguments(program, request));
}

std::optional<fileAnswer> sdlPlatform::fileRequestAnswer() {
    if (fileAnswered) return std::exchange(fileAnswered, std::nullopt);
    if (!dialog) return std::nullopt;
    if (!dialog->poll()) {
        // The window keeps answering the desktop and showing its last frame
        // at about the frame rate while the frames wait.
        if (SDL_GetTicks() - keptAliveAt >= 16) {
            keepWindowAlive();
            keptAliveAt = SDL_GetTicks();
        }
        // A quit asked for meanwhile ends the dialog as a cancel, and the
        // frame then quits: the dialog must not hold the program's end back.
        if (!quit && !quitSignalCaught()) return std::nullopt;
    }
    return fileAnswer{endFileRequest()};
}

std::string sdlPlatform::endFileRequest() {
    if (!dialog) return "";
    dialog->end();
    std::string answer = dialogAnswer(dialog->result());
    dialog.reset();
    return answer;
}

// ---- Time, randomness, process --------------------------------------------

int sdlPlatform::millisecs() { return static_cast<int>(SDL_GetTicks()); }
void sdlPlatform::sleepMillisecs(int ms) { SDL_Delay(static_cast<Uint32>(std::max(ms, 0))); }
std::string sdlPlatform::applicationDirectory() { return appDir; }

std::string sdlPlatform::workingDirectory() { return currentFolder(); }

void sdlPlatform::setLastWordsHandler(std::function<void()> lastWords) { setX11LastWords(std::move(lastWords)); }

void sdlPlatform::exitProcess(int status) {
    shutDown();
    std::exit(status);
}

}  // namespace tumbla
