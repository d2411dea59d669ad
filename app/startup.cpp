// SPDX-License-Identifier: MIT
// From process start to the first editor frame: title, display, assets,
// seed, splash.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/editorState.h"

namespace tumbla {

namespace {

const char* const splashText = "Tumbla Editor - soft-body figures";
// The splash goes by itself after three seconds; a user need not wait.
const char* const splashHint = "Space, Return or a click begins";

// Where the assets are looked for, in order, for a message that names them.
std::string folderList(const std::vector<std::string>& folders) {
    std::string list;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i > 0) list += i + 1 == folders.size() ? " and " : ", ";
        list += folders[i];
    }
    return list;
}

// A missing image would leave the splash and every ball undrawable: stop with
// a message that names the file and the folders it was looked for in, rather
// than run on without it.
int requireImage(editorState& editor, const std::vector<std::string>& folders, const std::string& name) {
    for (const std::string& folder : folders) {
        const int image = editor.io.loadImage(folder + name);
        if (image >= 0) return image;
    }
    editor.io.showMessage("Tumbla Editor", "Cannot load the image \"" + name + "\": looked for it in " +
                                               folderList(folders) + ".");
    editor.io.exitProcess(1);
    return -1;  // not reached
}

}  // namespace

void editorState::run(const std::string& fileToOpen) {
    start(fileToOpen);
    io.runFrames([this] { return nextFrame(); });
    keepWorkOnQuit();
}

void editorState::start(const std::string& fileToOpen) {
    io.setTitle(title = "Tumbla Editor");
    io.flushKeys();
    toolbar->editor = this;
    // A display that goes away ends the program between frames: the unsaved
    // work is kept first, by a writer that needs no display.
    io.setLastWordsHandler([this] { keepWorkOnQuit(); });
    openDisplay();
    io.seedRandom(io.millisecs());
    fileAfterSplash = fileToOpen;
    phase = editorPhase::splash;
    drawSplash();
    io.present();
    splashStartedAt = io.millisecs();
}

void editorState::openDisplay() {
    if (!io.openWindow(1024, 700)) {
        io.showMessage("Tumbla Editor", "Cannot open the 1024 x 700 window: " + io.windowError());
        io.exitProcess(1);
    }
    io.setMinimumWindowSize(smallestWindowWidth, smallestWindowHeight);
    displayWidth = 1024;
    displayHeight = 700;
    const std::vector<std::string> folders = assetFolders();
    ballImage = requireImage(*this, folders, "cerchio200.png");
    linkImage = requireImage(*this, folders, "plat.png");
    logoImage = requireImage(*this, folders, "205275.png");
    io.centreImageHandle(ballImage);
    io.centreImageHandle(linkImage);
    // A fallback font stays current when no folder has this one.
    for (const std::string& folder : folders)
        if (io.loadFont(folder + "VeraMono.ttf", 24)) break;
}

std::vector<std::string> editorState::assetFolders() {
    // Beside the program in a build folder; PREFIX/share/tumbla for a
    // program installed in PREFIX/bin, wherever PREFIX is.
    const std::filesystem::path program = io.applicationDirectory();
    std::vector<std::string> folders;
    for (const char* relative : {"images", TUMBLA_INSTALLED_ASSETS})
        folders.push_back((program / relative / "").lexically_normal().string());
    return folders;
}

void editorState::drawSplash() {
    const int w = displayWidth;
    const int h = displayHeight;
    io.setScale(1, 1);
    io.setColour(255, 255, 255);
    io.drawImage(logoImage, (w - 205) / 2, (h - 275) / 2 - 50);
    io.setColour(255, 255, 255);
    io.setScale(1, 1);
    io.drawText(splashText, (w - static_cast<double>(io.textWidth(splashText))) / 2, h / 2 + 120);
    io.setColour(150, 150, 150);
    io.drawText(splashHint, (w - static_cast<double>(io.textWidth(splashHint))) / 2, h / 2 + 160);
}

// One look at the splash: drawn anew, and over after three seconds or at
// a key or a click.
bool editorState::splashFrame() {
    io.clearScreen();
    drawSplash();
    const int now = io.millisecs();
    io.present();
    pollQuit();
    return now - splashStartedAt > 3000 || io.keyDown(keySpace) || io.keyDown(keyReturn) ||
           io.keyDown(keyEscape) || io.mouseDown(mouseLeft);
}

// What the splash held back: the keys and clicks that ended it go, and
// the work of the last session or the file asked for comes in.
void editorState::endSplash() {
    io.setScale(1, 1);
    io.flushKeys();
    io.flushMouse();
    if (fileAfterSplash.empty()) {
        restoreUnsavedWork();
    } else {
        restoreUnsavedWork(lastSession::setAside);
        openGivenFile(fileAfterSplash);
    }
    drawAreaWidth = 780.0;
    phase = editorPhase::editing;
}

void editorState::pollQuit() {
    if (std::exchange(quitPending, false) || io.quitRequested()) {
        keepWorkOnQuit();
        io.exitProcess(0);
    }
}

}  // namespace tumbla
