// SPDX-License-Identifier: MIT
// Every end but a kill -9 keeps unsaved work: a hangup, a quit, a
// termination or an interrupt reaches the runner (tumbla-run, as its own
// process, with the signals' usual dispositions) at a frame of its script
// and ends it as the window's close button would, with the recovery file
// written.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/unit/files_testing.h"

extern char** environ;

namespace tumbla::fixtures {
namespace {

enum class startedWith { usualSignals, hangupsIgnored };

struct runResult {
    bool exited = false;
    int status = -1;  // the exit status, or the signal that ended it
};

// Runs build/tumbla-run with `args`, its output out of the way. Every quit
// signal starts with its default disposition, whatever this test program's
// own starter chose; or with hangups ignored, as nohup starts a program.
runResult runRunnerProgram(const std::vector<std::string>& args,
                           startedWith how = startedWith::usualSignals) {
    std::vector<std::string> words;
    if (how == startedWith::hangupsIgnored) words.push_back("nohup");
    words.push_back(std::string(TUMBLA_BINARY_DIR) + "/tumbla-run");
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t usual;
    sigemptyset(&usual);
    for (int s : {SIGHUP, SIGQUIT, SIGTERM, SIGINT}) sigaddset(&usual, s);
    posix_spawnattr_setsigdefault(&attributes, &usual);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    runResult result;
    const int failed = posix_spawnp(&child, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) return result;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return result;
}

// The recovery files of a state folder, leaving out those set aside and
// the damaged ones kept apart: however the folder names the running
// session's file, that is the one.
std::vector<std::filesystem::path> recoveryFiles(const std::string& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("recovery") && name.ends_with(".tumbla") &&
            name.find("-set-aside-") == std::string::npos &&
            name.find("-damaged-") == std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

int ballsIn(const std::string& figureText) {
    int balls = 0;
    for (std::size_t at = figureText.find("New Ball"); at != std::string::npos;
         at = figureText.find("New Ball", at + 1))
        ++balls;
    return balls;
}

// Two balls placed, then the signal: the recovery file holds both.
TEST(filesSignals, eachQuitSignalKeepsTheWork) {
    for (const char* name : {"HUP", "QUIT", "TERM", "INT"}) {
        SCOPED_TRACE(name);
        scratchFolder state, folder;
        spill(folder / "script",
              std::string("1 mouse-move 100 300\n1 button-down 1\n2 button-up 1\n"
                          "4 mouse-move 300 300\n4 button-down 1\n5 button-up 1\n"
                          "8 signal ") +
                  name + "\n");
        const runResult run = runRunnerProgram(
            {"--recovery-folder", state.path, "--script", folder / "script", "--frames", "20"});
        EXPECT_TRUE(run.exited) << "ended by signal " << run.status;
        EXPECT_EQ(run.status, 0);
        const auto kept = recoveryFiles(state.path);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ballsIn(slurp(kept.front())), 2);
    }
}

// A hangup ignored from the start (nohup) stays ignored: the runner goes on
// to its last frame, which, like a kill, writes nothing.
TEST(filesSignals, anIgnoredHangupIsNoQuit) {
    scratchFolder state, folder;
    spill(folder / "script",
          "1 mouse-move 100 300\n1 button-down 1\n2 button-up 1\n4 signal HUP\n");
    const std::string saved = folder / "out.tumbla";
    const runResult run = runRunnerProgram({"--recovery-folder", state.path, "--script",
                                            folder / "script", "--frames", "8", "--save", saved},
                                           startedWith::hangupsIgnored);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(recoveryFiles(state.path).empty());
    EXPECT_EQ(ballsIn(slurp(saved)), 1) << "the runner did not reach its last frame";
}

// A signal during a long "Open" cuts the read short: the work kept is the
// figure as it was before, not the file half read, nor the file read to its
// end after the quit was asked for.
TEST(filesSignals, aSignalDuringALongReadKeepsTheFigureBeforeIt) {
    scratchFolder state, folder;
    const std::string grid = std::string(TUMBLA_SOURCE_DIR) + "/figures/turned-grid-100.tumbla";
    // A ball, then Open (window y 537) answered with the large grid.
    spill(folder / "script",
          "0 dialog " + grid +
              "\n1 mouse-move 100 300\n1 button-down 1\n2 button-up 1\n"
              "4 mouse-move 900 537\n4 button-down 1\n4 signal TERM\n5 button-up 1\n");
    const runResult run = runRunnerProgram(
        {"--recovery-folder", state.path, "--script", folder / "script", "--frames", "10"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    const auto kept = recoveryFiles(state.path);
    ASSERT_EQ(kept.size(), 1u);
    const std::string text = slurp(kept.front());
    EXPECT_EQ(ballsIn(text), 1);
    EXPECT_EQ(text.find("turned-grid-100"), std::string::npos);
}

TEST(filesSignals, aSignalOutsideTheFourIsAMalformedLine) {
    scratchFolder folder;
    for (const char* line :
         {"1 signal KILL\n", "1 signal\n", "1 signal HUP TERM\n", "1 signal hup\n"}) {
        spill(folder / "script", line);
        const runResult run = runRunnerProgram({"--script", folder / "script", "--frames", "3"});
        EXPECT_TRUE(run.exited) << line;
        EXPECT_EQ(run.status, 2) << line;
    }
}

}  // namespace
}  // namespace tumbla::fixtures
