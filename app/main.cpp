// SPDX-License-Identifier: MIT
#include <iostream>
#include <string>
#include <vector>

#include "app/commandLine.h"
#include "app/editorState.h"
#include "platform/sdl/sdlPlatform.h"

// Parses the arguments: on an error it prints the error with a hint and exits with 2, and for help
// or version it prints that text and exits with 0 before any window opens. Otherwise it builds the
// SDL platform and the editor on it, sets the recovery folder and autosave period, and runs the
// editor.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    tumbla::editorArguments options;
    std::string error;
    if (!tumbla::parseEditorArguments(args, options, error)) {
        std::cerr << "tumbla: " << error << "\n" << tumbla::tryHelp("tumbla");
        return 2;
    }
    if (options.help || options.version) {
        std::cout << (options.help ? tumbla::editorHelp() : tumbla::versionText("tumbla"));
        return 0;
    }
    tumbla::sdlPlatform io(argv[0]);
    tumbla::editorState editor(io);
    editor.recovery.folder = tumbla::defaultRecoveryFolder();
    editor.recovery.periodMs = tumbla::autosavePeriodMillisecs();
    editor.run(options.file);
    return 0;
}
