// SPDX-License-Identifier: MIT
// What the programs take on their command line. The editor takes one figure
// file to open after the splash; both programs answer --help and --version
// in the usual form and leave at once, without a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tumbla {

// "PROGRAM (Tumbla Editor) VERSION", one line, as --version prints it.
std::string versionText(std::string_view program);

struct editorArguments {
    std::string file;  // "" opens nothing
    bool help = false;
    bool version = false;
};

// tumbla [--help] [--version] [--] [FILE]. False, with why in error, on an
// unknown option or a second file.
bool parseEditorArguments(const std::vector<std::string>& args, editorArguments& options, std::string& error);

std::string editorHelp();

// What a program prints for a malformed command line, after its error.
std::string tryHelp(std::string_view program);

}  // namespace tumbla
