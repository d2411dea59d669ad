// SPDX-License-Identifier: MIT
// The file dialog runs the desktop's own dialog program (zenity, or kdialog
// where only that is installed) as a child process, given an argument
// vector and never a shell, so no file name can be read as a command.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tumbla {

enum class dialogProgram { zenity, kdialog };

using dialogRequest = fileRequest;

// The initial path split at its last "/": the starting folder before it and
// the proposed name after it; without "/", no folder and the whole as name.
struct splitPath {
    std::string folder;
    std::string name;
    bool hasFolder = false;
};
splitPath splitInitialPath(const std::string& path);

// The argument vector (the program's name first) for the request.
std::vector<std::string> dialogArguments(dialogProgram program, const dialogRequest& request);

// The full path of an executable named `name` found on PATH, or "".
std::string findExecutable(const std::string& name);

struct childResult {
    bool started = false;
    int status = -1;      // exit status, -1 when it did not exit normally
    std::string output;   // everything written to standard output
};

// A child process started with `path`, `arguments` and GSETTINGS_BACKEND=memory
// added to the environment, then polled without waiting for it, its
// standard output read as it comes.
class runningChild {
public:
    runningChild(const std::string& path, const std::vector<std::string>& arguments);
    ~runningChild();  // a child still running is ended
    runningChild(const runningChild&) = delete;
    runningChild& operator=(const runningChild&) = delete;

    bool poll();  // reads what it wrote; true once it has ended (or never started)
    void end();   // ends it now, if it still runs: its status is then -1
    const childResult& result() const { return outcome; }  // whole once poll says it ended

private:
    void finish(int status);
    int child = -1;
    int output = -1;  // the read end of its standard output while it runs
    childResult outcome;
};

// Runs the child as above and calls `whileWaiting` every few milliseconds
// until it ends. When `whileWaiting` returns false the
// child is ended and its status is -1, as for a child that did not exit.
childResult runChild(const std::string& path, const std::vector<std::string>& arguments,
                     const std::function<bool()>& whileWaiting);

// The chosen path from a finished dialog: the output without its line end
// when the status is 0, otherwise "".
std::string dialogAnswer(const childResult& result);

}  // namespace tumbla
