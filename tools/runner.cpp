// SPDX-License-Identifier: MIT
#include "tools/runner.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/commandLine.h"

namespace tumbla {

namespace {

// Reads a whole base-10 number that fits a 32-bit int. It refuses empty text, text with anything
// after the digits, and values strtol reports as out of range or that lie outside the int range.
// For example, "12x" fails because end stops at 'x', and "3000000000" fails the range test.
bool parseInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < -2147483648L || v > 2147483647L) return false;
    value = static_cast<int>(v);
    return true;
}

// Succeeds only when strtod reads the whole text. Leading blanks and forms such as "1e3" (1000)
// are taken as strtod takes them. Unlike parseInt, it does not look at errno.
bool parseReal(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

// What follows the event's name on its line, less one blank.
std::string restOfLine(const std::string& line, const std::string& name) {
    // Finds the first place the name occurs; the frame number before it is digits, so that is the
    // event's name. Only one blank or tab is removed: "5 dialog  a b" gives " a b", the second
    // blank kept as part of the text.
    std::string rest = line.substr(line.find(name) + name.size());
    if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.erase(0, 1);
    return rest;
}

// "\n" in a script's text is a line end.
std::string withLineEnds(const std::string& text) {
    // Only a backslash directly followed by 'n' becomes a line end. Any other backslash, or one
    // that ends the text, is copied unchanged. For example, the four characters a\nb become a,
    // newline, b.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool readWholeFile(const std::string& path, std::string& bytes) {
    // Opened in binary mode so the bytes arrive as they are in the file, line ends included. The
    // only failure reported is failing to open.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

}  // namespace

// Turns script text into events, appending to events without clearing it. Lines are counted from
// 1, blank and comment lines included, so an error names the line as it stands in the file. On the
// first bad line it returns false with error set; the events already pushed stay in the vector.
bool parseScript(const std::string& text, std::vector<scriptEvent>& events, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // A script saved with CRLF line ends would otherwise keep a '\r' on its last word and fail
        // to parse.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        std::string frameText, name;
        words >> frameText >> name;
        scriptEvent event;
        auto fail = [&](const std::string& why) {
            error = "script line " + std::to_string(number) + ": " + why + ": " + line;
            return false;
        };
        // The frame comes first on every event line and must be a whole number of at least 0.
        if (!parseInt(frameText, event.frame) || event.frame < 0) return fail("bad frame number");
        event.name = name;
        std::vector<std::string> rest;
        std::string word;
        // These three take the rest of the line as raw text, blanks included, instead of splitting
        // it into words. An empty text marks the event as a cancel. A clipboard-file event is
        // stored as a clipboard event whose text is the named file's bytes.
        if (name == "dialog" || name == "clipboard" || name == "clipboard-file") {
            const std::string text = restOfLine(line, name);
            event.cancel = text.empty();
            event.path = name == "clipboard" ? withLineEnds(text) : text;
            if (name == "clipboard-file") {
                event.name = "clipboard";
                if (!readWholeFile(text, event.path)) return fail("cannot read the file");
            }
            events.push_back(event);
            continue;
        }
        while (words >> word) rest.push_back(word);
        // Needs exactly count words after the name; the first goes to a and the second to b, each
        // parsed as an int.
        auto wantInts = [&](std::size_t count) {
            if (rest.size() != count) return false;
            if (count > 0 && !parseInt(rest[0], event.a)) return false;
            if (count > 1 && !parseInt(rest[1], event.b)) return false;
            return true;
        };
        if (name == "key-down" || name == "key-up") {
            // Key codes must lie in 0 to keyCodeCount - 1.
            if (!wantInts(1) || event.a < 0 || event.a >= keyCodeCount) return fail("bad key code");
        } else if (name == "mouse-move") {
            if (!wantInts(2)) return fail("bad pointer position");
        } else if (name == "button-down" || name == "button-up") {
            // Mouse buttons are numbered 1 to 3.
            if (!wantInts(1) || event.a < 1 || event.a > 3) return fail("bad mouse button");
        } else if (name == "resize") {
            if (!wantInts(2) || event.a < 1 || event.b < 1) return fail("bad window size");
        } else if (name == "wheel") {
            if (!wantInts(1)) return fail("bad wheel steps");
        } else if (name == "quit") {
            if (!rest.empty()) return fail("quit takes no arguments");
        } else if (name == "signal") {
            if (rest.size() != 1 || !quitSignalNamed(rest[0], event.signal)) return fail("bad signal name");
        } else {
            return fail("unknown event");
        }
        events.push_back(event);
    }
    // A stable sort keeps events of the same frame in the order the script wrote them, which is
    // the order applyEvent later sees them.
    std::stable_sort(events.begin(), events.end(),
                     [](const scriptEvent& x, const scriptEvent& y) { return x.frame < y.frame; });
    return true;
}

void applyEvent(headlessPlatform& io, const scriptEvent& event) {
    // A name that matches none of these changes nothing.
    if (event.name == "key-down") io.pressKey(event.a);
    else if (event.name == "key-up") io.releaseKey(event.a);
    // A real pointer reports a place on the window, whatever the hand does.
    else if (event.name == "mouse-move")
        io.movePointer(std::clamp(event.a, 0, io.windowW - 1), std::clamp(event.b, 0, io.windowH - 1));
    else if (event.name == "button-down") io.pressButton(event.a);
    else if (event.name == "button-up") io.releaseButton(event.a);
    else if (event.name == "wheel") io.turnWheel(event.a);
    else if (event.name == "resize") io.resizeWindow(event.a, event.b);
    else if (event.name == "quit") io.quit = true;
    else if (event.name == "signal") raiseQuitSignal(event.signal);
    else if (event.name == "dialog") io.dialogAnswers.push_back(event.cancel ? "" : event.path);
    else if (event.name == "clipboard") io.clipboard = event.path;
}

bool parseRunnerArguments(const std::vector<std::string>& args, runnerOptions& options,
                          std::string& error) {
    // Arguments are read left to right, so a later repeat of an option replaces the earlier value.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::size_t count) {
            // value(n) checks that n more arguments follow this one. For example, with "--view 1
            // 2" at the end, i + 3 reaches args.size() and the call fails.
            if (i + count >= args.size()) {
                error = a + " needs " + std::to_string(count) + " value(s)";
                return false;
            }
            return true;
        };
        if (a == "--open") {
            if (!value(1)) return false;
            options.openPath = args[++i];
        } else if (a == "--view") {
            if (!value(3)) return false;
            // This is set before the three numbers are checked, but a failed check returns false
            // at once.
            options.setView = true;
            if (!parseReal(args[i + 1], options.centreX) || !parseReal(args[i + 2], options.centreY) ||
                !parseReal(args[i + 3], options.zoom)) {
                error = "--view takes three numbers";
                return false;
            }
            i += 3;
        } else if (a == "--play") {
            options.play = true;
        } else if (a == "--script") {
            if (!value(1)) return false;
            options.scriptPath = args[++i];
        } else if (a == "--frames") {
            if (!value(1)) return false;
            if (!parseInt(args[++i], options.frames) || options.frames < 0) {
                error = "--frames takes a whole number of at least 0";
                return false;
            }
        } else if (a == "--save") {
            if (!value(1)) return false;
            options.savePath = args[++i];
        } else if (a == "--recovery-folder") {
            if (!value(1)) return false;
            options.recoveryFolder = args[++i];
        } else if (a == "--seed") {
            if (!value(1)) return false;
            if (!parseInt(args[++i], options.seed)) {
                error = "--seed takes a whole number";
                return false;
            }
        } else {
            error = "unknown argument " + a;
            return false;
        }
    }
    // --frames refuses numbers below 0, so a negative count here is the one options started with.
    // It means --frames was never given.
    if (options.frames < 0) {
        error = "--frames N is required";
        return false;
    }
    return true;
}

void prepareHeadlessEditor(editorState& editor, headlessPlatform& io, int seed) {
    editor.toolbar->editor = &editor;
    editor.openDisplay();
    io.seedRandom(seed);
    // This is the same width as the toolbar panel's default left edge (panelX 780).
    editor.drawAreaWidth = 780.0;
}

// Runs frames first to first + count - 1. Events before first are skipped by the lower_bound, and
// those at or after the end are left unapplied. Each frame applies its own events, advances the
// clock 16 ms and runs one frame. The function returns false as soon as runFrame returns true.
bool runFrames(editorState& editor, headlessPlatform& io, const std::vector<scriptEvent>& events,
               int first, int count) {
    // Events are in frame order (parseScript sorts them).
    auto next = std::lower_bound(events.begin(), events.end(), first,
                                 [](const scriptEvent& e, int f) { return e.frame < f; });
    for (int frame = first; frame < first + count; ++frame) {
        // Several events on one frame are all applied before that frame runs, in script order.
        for (; next != events.end() && next->frame == frame; ++next) applyEvent(io, *next);
        io.clock += 16;
        if (editor.runFrame()) return false;
    }
    return true;
}

namespace {

std::string runnerHelp() {
    return "Usage: tumbla-run [--open FILE] [--view CX CY ZOOM] [--play] [--script FILE] --frames N\n"
           "                  [--save FILE] [--seed S] [--recovery-folder DIR]\n"
           "Runs the editor's frame loop without a window: reads FILE as \"Open\" would, runs N\n"
           "frames of 16 ms driven by the script's input events, and saves the figure.\n"
           "\n"
           "      --open FILE             the figure to start from\n"
           "      --view CX CY ZOOM       the view's centre and zoom after reading it\n"
           "      --play                  start in Play mode (else Draw mode)\n"
           "      --script FILE           input events, one a line: FRAME EVENT [ARGUMENTS]\n"
           "      --frames N              how many frames to run\n"
           "      --save FILE             write the whole figure after the last frame\n"
           "      --seed S                the random generator's seed (default 1)\n"
           "      --recovery-folder DIR   keep unsaved work there, as the editor does\n"
           "      --help                  show this help and exit\n"
           "      --version               show the version and exit\n"
           "Exit status: 0 when done, 1 when the figure could not be saved, 2 for a malformed\n"
           "argument or script line, or a FILE that does not read as a figure.\n";
}

}  // namespace

int runRunner(const std::vector<std::string>& args) {
    // --help and --version are looked for anywhere in the arguments before any parsing, so they
    // win even over arguments that would be refused.
    for (const std::string& a : args) {
        if (a == "--help" || a == "--version") {
            std::cout << (a == "--help" ? runnerHelp() : versionText("tumbla-run"));
            return 0;
        }
    }
    runnerOptions options;
    std::string error;
    if (!parseRunnerArguments(args, options, error)) {
        std::cerr << "tumbla-run: " << error << "\n" << tryHelp("tumbla-run");
        return 2;
    }
    std::vector<scriptEvent> events;
    // The script is read and checked before any editor exists, so a bad script exits with 2
    // without doing any other work.
    if (!options.scriptPath.empty()) {
        std::string text;
        if (!readWholeFile(options.scriptPath, text)) {
            std::cerr << "tumbla-run: cannot read the script " << options.scriptPath << "\n";
            return 2;
        }
        if (!parseScript(text, events, error)) {
            std::cerr << "tumbla-run: " << error << "\n";
            return 2;
        }
    }
    headlessPlatform io;
    editorState editor(io);
    try {
        prepareHeadlessEditor(editor, io, options.seed);
        bool restored = false;
        if (!options.recoveryFolder.empty()) {
            editor.recovery.folder = options.recoveryFolder;
            // With no figure to open, unsaved work is restored as the session; with --open it is
            // set aside instead.
            editor.recovery.periodMs = autosavePeriodMillisecs();
            restored = editor.restoreUnsavedWork(options.openPath.empty() ? editorState::lastSession::restore
                                                                          : editorState::lastSession::setAside);
        }
        std::string problem;
        // A figure that does not read exits with 2, as the help text promises.
        if (!options.openPath.empty() && !editor.readFigureFile(readMode::replace, options.openPath, &problem)) {
            std::cerr << "tumbla-run: cannot read the figure " << options.openPath << ": " << problem << "\n";
            return 2;
        }
        if (options.setView) {
            editor.viewCentreX = options.centreX;
            editor.viewCentreY = options.centreY;
            editor.zoom = options.zoom;
        }
        // A restored session keeps its own mode unless --play asks for Play. Otherwise the mode is
        // Draw, or Play with --play.
        if (options.play || !restored) editor.mode = options.play ? figureMode::play : figureMode::draw;
        // The end of the frames is not a quit: like a kill, it writes nothing.
        if (!runFrames(editor, io, events, 0, options.frames)) editor.keepWorkOnQuit();
        if (!options.savePath.empty()) {
            // Balls are numbered just before writing, the same order of calls makeFigures uses.
            editor.numberBalls();
            if (!editor.writeFigureFile(options.savePath, figurePart::everything, headerStyle::spaced)) {
                std::cerr << "tumbla-run: cannot write " << options.savePath << "\n";
                return 1;
            }
        }
    } catch (const processExit& exit) {
        return exit.status;
    }
    return 0;
}

}  // namespace tumbla
