// SPDX-License-Identifier: MIT
// The headless runner: the editor's real frame loop on the headless platform,
// driven by a script of input events. Used by build/tumbla-run and by tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/editorState.h"
#include "platform/headless/headlessPlatform.h"
#include "platform/quitSignals.h"

namespace tumbla {

struct scriptEvent {
    int frame = 0;
    std::string name;  // key-down, key-up, mouse-move, button-down, button-up, wheel, resize, dialog, clipboard, quit,
                       // signal
    int a = 0, b = 0;
    quitSignal signal = quitSignal::hangup;
    std::string path;     // dialog answer; the clipboard's text
    bool cancel = false;  // dialog without a path
};

// Parses a script; on a malformed line returns false and says which in error.
// A clipboard-file event is read here, and becomes a clipboard event.
bool parseScript(const std::string& text, std::vector<scriptEvent>& events, std::string& error);

// Applies one event to the headless input state; a signal event raises the
// signal in this process.
void applyEvent(headlessPlatform& io, const scriptEvent& event);

struct runnerOptions {
    std::string openPath;
    bool setView = false;
    double centreX = 0, centreY = 0, zoom = 1;
    bool play = false;
    std::string scriptPath;
    int frames = -1;
    std::string savePath;
    int seed = 1;
    std::string recoveryFolder;  // "" keeps no unsaved work
};

// Reads the command line; false with a message on a malformed argument.
bool parseRunnerArguments(const std::vector<std::string>& args, runnerOptions& options,
                          std::string& error);

// Prepares an editor as the program does before its first frame, without a
// window or splash: toolbar owner, images, seed, drawing-area width.
void prepareHeadlessEditor(editorState& editor, headlessPlatform& io, int seed);

// Runs frames [first, first + count) with the events of each frame applied
// just before it; the clock advances 16 ms per frame. Returns false when the
// editor asked to stop (Escape down at the end of a frame).
bool runFrames(editorState& editor, headlessPlatform& io, const std::vector<scriptEvent>& events,
               int first, int count);

// The whole runner; returns the exit status.
int runRunner(const std::vector<std::string>& args);

}  // namespace tumbla
