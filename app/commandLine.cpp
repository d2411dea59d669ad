// SPDX-License-Identifier: MIT
#include "app/commandLine.h"

namespace tumbla {

std::string versionText(std::string_view program) {
    // TUMBLA_VERSION has to expand to a string literal, since the compiler joins it with its
    // neighbours; the line ends in a newline, ready to print as it is.
    return std::string(program) + " (Tumbla Editor) " TUMBLA_VERSION "\n";
}

// Flags are only raised and the file set once, so options should start at their defaults. After
// "--", every argument counts as a file, even "--help", and a lone "-" is a file as well.
bool parseEditorArguments(const std::vector<std::string>& args, editorArguments& options, std::string& error) {
    bool optionsEnd = false;
    for (const std::string& a : args) {
        if (!optionsEnd && a == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && a == "--help") {
            options.help = true;
        } else if (!optionsEnd && a == "--version") {
            options.version = true;
        } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
            // A file whose name starts with "-" comes after "--".
            error = "unknown option '" + a + "'";
            return false;
        } else if (!options.file.empty()) {
            // A second file fails here whether or not it came after "--".
            error = "one file at a time: '" + options.file + "' and '" + a + "'";
            return false;
        } else {
            options.file = a;
        }
    }
    return true;
}

std::string editorHelp() {
    return "Usage: tumbla [OPTION]... [FILE]\n"
           "Build two-dimensional soft-body figures and play with them.\n"
           "\n"
           "FILE, a figure file of any name, opens after the splash. Unsaved work of\n"
           "editors that no longer run is then set aside in the state folder, under a\n"
           "name the status line shows, instead of coming back.\n"
           "\n"
           "      --help     show this help and exit\n"
           "      --version  show the version and exit\n";
}

// The program is named "tumbla" gives "Try 'tumbla --help' for more information." followed by a
// newline.
std::string tryHelp(std::string_view program) {
    return "Try '" + std::string(program) + " --help' for more information.\n";
}

}  // namespace tumbla
