// SPDX-License-Identifier: MIT
#include "platform/sdl/fileDialog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

// The process's environment, copied into each child's with one variable replaced.
extern char** environ;

namespace tumbla {

splitPath splitInitialPath(const std::string& path) {
    splitPath split;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        split.name = path;
        return split;
    }
    split.hasFolder = true;
    split.folder = path.substr(0, slash);
    // A path like "/fig" has an empty folder part, which is the root.
    if (split.folder.empty()) split.folder.assign(1, '/');  // the root folder
    split.name = path.substr(slash + 1);
    return split;
}

std::vector<std::string> dialogArguments(dialogProgram program, const dialogRequest& request) {
    const splitPath start = splitInitialPath(request.initialPath);
    std::string folder = start.folder;
    // Ends the folder with one "/" so that folder and name join directly; "/" stays "/".
    if (start.hasFolder && folder.back() != '/') folder += '/';
    if (program == dialogProgram::zenity) {
        std::vector<std::string> args = {"zenity", "--file-selection", "--title=" + request.prompt};
        if (request.save) args.insert(args.end(), {"--save", "--confirm-overwrite"});
        // zenity takes folder and name together in one --filename; with neither, the option is
        // left out.
        if (start.hasFolder || !start.name.empty()) args.push_back("--filename=" + folder + start.name);
        if (!request.filter.empty()) {
            args.push_back("--file-filter=" + request.filter);
            // A second filter lets any file be chosen as well.
            args.push_back("--file-filter=All files | *");
        }
        return args;
    }
    std::vector<std::string> args = {"kdialog", "--title", request.prompt,
                                     request.save ? "--getsavefilename" : "--getopenfilename"};
    // kdialog takes the start as a positional argument: keep a leading "-"
    // from reading as an option.
    std::string startAt = folder + start.name;
    // An empty start becomes the current folder.
    if (startAt.empty()) startAt.assign(1, '.');
    if (startAt[0] == '-') startAt.insert(0, "./");
    args.push_back(startAt);
    // kdialog's filters are "PATTERNS|NAME" lines; it asks before replacing
    // a file by itself.
    if (!request.filter.empty()) {
        const std::size_t bar = request.filter.find('|');
        // Example: "Figures | *.fig" gives the name "Figures" and the patterns "*.fig". With no
        // bar, the whole filter is the name and the patterns are "*".
        std::string name = request.filter.substr(0, bar), patterns = bar == std::string::npos ? "*" : request.filter.substr(bar + 1);
        auto trim = [](std::string& t) {
            t.erase(0, t.find_first_not_of(' '));
            t.erase(t.find_last_not_of(' ') + 1);
        };
        trim(name);
        trim(patterns);
        // That example yields the line "*.fig|Figures" and a second line for all files.
        args.push_back(patterns + "|" + name + "\n*|All files");
    }
    return args;
}

std::string findExecutable(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t begin = 0;
    // The <= lets a trailing ":" give one last, empty entry: "/bin:" searches "/bin" and then ".".
    while (begin <= folders.size()) {
        std::size_t end = folders.find(':', begin);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(begin, end - begin);
        if (folder.empty()) folder.assign(1, '.');  // an empty entry is the current folder
        const std::string candidate = folder + "/" + name;
        struct stat info {};
        // The candidate must be a regular file this process may execute; a folder of that name is
        // passed over.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        begin = end + 1;
    }
    return "";
}

namespace {

void readAvailable(int fd, std::string& output) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // The descriptor is non-blocking, so an EAGAIN from read also ends the loop here.
            return;  // end of output, or nothing more for now
        }
    }
}

void pause(int milliseconds) {
    // nanosleep needs the nanoseconds below one second, so milliseconds must stay under 1000.
    timespec t{0, milliseconds * 1000000L};
    nanosleep(&t, nullptr);
}

// Ends a child the program no longer waits for: asked first, then made to,
// so that no dialog program outlives the wait for it.
void endChild(pid_t child, int& status) {
    kill(child, SIGTERM);
    // Up to 200 checks 10 ms apart after SIGTERM, about two seconds.
    for (int waited = 0; waited < 200; ++waited) {
        if (waitpid(child, &status, WNOHANG) == child) return;
        pause(10);
    }
    kill(child, SIGKILL);
    // After SIGKILL, a blocking wait reaps the child.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

runningChild::runningChild(const std::string& path, const std::vector<std::string>& arguments) {
    // Everything the child needs is built here: after fork it only calls
    // functions that are safe in a copy of a threaded process.
    std::vector<char*> argv;
    // The pointers point into arguments, which outlive the execve below.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::string quietSettings = "GSETTINGS_BACKEND=memory";
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "GSETTINGS_BACKEND=", 18) != 0) envp.push_back(*e);
    envp.push_back(quietSettings.data());
    envp.push_back(nullptr);

    int pipeEnds[2];
    // On failure, child and output stay -1 and started stays false, so poll reports the child
    // ended at once.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return;
    }
    if (child == 0) {
        const int nothing = open("/dev/null", O_RDONLY);
        if (nothing >= 0) dup2(nothing, 0);
        // dup2 leaves fd 1 without close-on-exec, so of the pipe's ends only this copy reaches the
        // dialog program.
        dup2(pipeEnds[1], 1);
        execve(path.c_str(), argv.data(), envp.data());
        // Exit status 127 when the program could not be run; dialogAnswer then gives "".
        _exit(127);
    }
    outcome.started = true;
    // Closed in the parent, so reading reaches the end once the child exits.
    close(pipeEnds[1]);
    output = pipeEnds[0];
    fcntl(output, F_SETFL, fcntl(output, F_GETFL) | O_NONBLOCK);
}

runningChild::~runningChild() { end(); }

bool runningChild::poll() {
    if (output < 0) return true;
    readAvailable(output, outcome.output);
    int status = 0;
    // After EINTR the child is left to the next poll. Any other error, such as ECHILD, ends the
    // wait with status -1.
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) {
        finish(status);
    } else if (done < 0 && errno != EINTR) {
        finish(-1);
    }
    return output < 0;
}

void runningChild::end() {
    if (output < 0) return;
    int status = 0;
    endChild(child, status);
    finish(-1);  // not an answer, whatever the child said before it ended
}

void runningChild::finish(int status) {
    // Drains whatever the child wrote before it ended.
    readAvailable(output, outcome.output);
    close(output);
    output = -1;
    // A child ended by a signal gets -1, like one that end stopped.
    outcome.status = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}

childResult runChild(const std::string& path, const std::vector<std::string>& arguments,
                     const std::function<bool()>& whileWaiting) {
    runningChild child(path, arguments);
    while (!child.poll()) {
        // An empty whileWaiting just waits for the child to end by itself.
        if (whileWaiting && !whileWaiting()) {
            child.end();
            break;
        }
        pause(10);
    }
    return child.result();
}

std::string dialogAnswer(const childResult& result) {
    if (!result.started || result.status != 0) return "";
    std::string answer = result.output;
    // Exactly the program's own line end: a CR before it belongs to the name.
    if (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer;
}

}  // namespace tumbla
