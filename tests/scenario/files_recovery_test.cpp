// SPDX-License-Identifier: MIT
// Unsaved work through quit, crash and start: the whole program (run(), with
// its splash, start-up and quit) on the headless platform, driven by what a
// user does at given frames, with its recovery file in a scratch folder.
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "tests/scenario/editing_harness.h"
#include "tests/support/editorFigures.h"
#include "tests/support/figures.h"
#include "tests/unit/files_testing.h"
#include "app/taskThreads.h"

namespace tumbla::fixtures {
namespace {

constexpr int lastFrame = 3000;  // a script that forgot to quit ends here

// A crash or a kill: the program stops where it is, with nothing written.
struct killed {};

// The headless platform with actions at frames counted from the first
// frame after the splash, which Space leaves after its second picture.
struct scriptedPlatform : headlessPlatform {
    std::map<int, std::vector<std::function<void()>>> actions;
    int frame() const { return presents - 2; }
    void present() override {
        headlessPlatform::present();
        if (presents == 1) pressKey(keySpace);
        if (frame() > lastFrame) throw processExit{99};
        auto found = actions.find(frame());
        if (found != actions.end())
            for (auto& act : found->second) act();
    }
};

struct session {
    scriptedPlatform io;
    editorState editor{io};
    std::string file;  // named on the command line
    int status = -1;
    bool wasKilled = false;

    explicit session(const std::string& folder) {
        editor.recovery.folder = folder;
        io.workDir = folder;
    }

    void at(int frame, std::function<void()> act) { io.actions[frame].push_back(std::move(act)); }

    // A click that places a ball on empty space in Draw mode.
    void clickAt(int frame, int x, int y) {
        at(frame, [this, x, y] {
            io.movePointer(x, y);
            io.pressButton(1);
        });
        at(frame + 1, [this] { io.releaseButton(1); });
    }
    void press(int frame, const toolbarButton toolbarPanel::*button) {
        at(frame, [this, button] {
            const toolbarButton& b = (*editor.toolbar).*button;
            io.movePointer(static_cast<int>(b.x + b.width / 2), static_cast<int>(b.y + b.height / 2));
            io.pressButton(1);
        });
        at(frame + 1, [this] {
            io.releaseButton(1);
            io.movePointer(20, 650);
        });
    }
    void key(int frame, int code) {
        at(frame, [this, code] { io.pressKey(code); });
        at(frame + 1, [this, code] { io.releaseKey(code); });
    }
    void undoAt(int frame) {
        at(frame, [this] {
            io.pressKey(keyLeftControl);
            io.pressKey(keyZ);
        });
        at(frame + 1, [this] {
            io.releaseKey(keyZ);
            io.releaseKey(keyLeftControl);
        });
    }
    void escape(int frame) { at(frame, [this] { io.pressKey(keyEscape); }); }
    void closeWindow(int frame) { at(frame, [this] { io.quit = true; }); }
    void kill(int frame) { at(frame, [] { throw killed{}; }); }

    void run() {
        try {
            editor.run(file);
            status = 0;
        } catch (const processExit& e) {
            status = e.status;
        } catch (const killed&) {
            // The end of the process ends its lock; its files stay as they are.
            editor.recovery.writer.wait();
            editor.recovery.claim.release();
            wasKilled = true;
        }
    }
};

// Waits a bounded time for the background writer to leave the file so.
bool eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Every field of the figure that lasts from frame to frame, and the view,
// mode and file name, as bytes: equal bytes, equal figures to the bit.
std::string stateBytes(editorState& e) {
    figureSnapshot s;
    e.captureFigure(s);
    std::string bytes;
    auto add = [&](const auto& value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); };
    s.balls.forEach([&](std::uint64_t, const ballFixed& f, const ballValues& v) { add(f), add(v); });
    s.links.forEach([&](std::uint64_t, const linkFixed& f, const linkValues& v) { add(f.colour), add(v); });
    s.virtualLinks.forEach([&](std::uint64_t, const linkFixed& f, const linkValues& v) { add(f.colour), add(v); });
    s.tensions.forEach([&](std::uint64_t, const tensionFixed& f, const tensionValues& v) { add(f.restAngle), add(v); });
    for (double v : {e.zoom, e.viewCentreX, e.viewCentreY, e.viewLeft, e.viewRight, e.viewTop, e.viewBottom}) add(v);
    add(e.mode);
    add(e.fig.jumpState);
    return bytes + e.currentFileName;
}

bool writerIdle(editorState& e) { return !e.recovery.writer.busy() || e.recovery.writer.ready(); }

// The recovery files of editors in a state folder, set-aside and damaged
// ones left out, and every file there but the running editors' lock files.
std::vector<std::string> recoveryFilesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("recovery") && name.ends_with(".tumbla") && name.find("-set-aside-") == std::string::npos &&
            name.find("-damaged-") == std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}
std::vector<std::string> filesBesideLocks(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() != ".lock") found.push_back(entry.path().string());
    return found;
}

struct recovery : ::testing::Test {
    scratchFolder folder;
    // The one recovery file the editors left, "" when none or several.
    std::string recoveryFile() const {
        const std::vector<std::string> files = recoveryFilesIn(folder.path);
        return files.size() == 1 ? files.front() : "";
    }
    bool recoveryExists() const { return !recoveryFilesIn(folder.path).empty(); }

    // Opens a sample through the "Open" dialog at the given frame.
    void openAt(session& s, int frame, const std::string& path) {
        s.at(frame, [&s, path] { s.io.dialogAnswers.push_back(path); });
        s.press(frame, &toolbarPanel::openButton);
    }

    // A recovery file with one line replaced: the first starting with
    // `starts`, or the one `after` lines below it, and its checksum made anew.
    static std::string withLineReplaced(const std::string& good, const std::string& starts, int after,
                                        const std::string& line) {
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < good.size();) {
            const std::size_t end = good.find("\r\n", at);
            lines.push_back(good.substr(at, end - at));
            at = end + 2;
        }
        lines.pop_back();  // the checksum's
        auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(starts); });
        EXPECT_NE(found, lines.end()) << starts;
        if (found != lines.end()) *(found + after) = line;
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        char check[32];
        std::snprintf(check, sizeof check, "check %08X\r\n",
                      static_cast<unsigned>(crc32_z(0, reinterpret_cast<const Bytef*>(text.data()), text.size())));
        return text + check;
    }

    // A line a recovery file's checksum holds but whose value the editor
    // never writes.
    struct hostileLine {
        std::string what, starts;
        int after;
        std::string line;
    };

    // A start on these bytes as the recovery file finds them damaged: it
    // starts empty and sets them aside as they are.
    static void expectSetAsideAsDamaged(const std::string& bytes) {
        scratchFolder state;
        spill(state / "recovery.tumbla", bytes);
        session s(state.path);
        s.at(1, [&] {
            EXPECT_TRUE(s.editor.fig.allBalls.empty());
            EXPECT_EQ(s.editor.zoom, 1.0);
            EXPECT_EQ(s.editor.fig.jumpState, 0);
            EXPECT_NE(s.editor.statusMessage.find("damaged"), std::string::npos) << s.editor.statusMessage;
        });
        s.at(2, [&] { s.io.pressKey(keyP); });
        s.escape(4);
        s.run();
        EXPECT_EQ(s.status, 0);
        const std::vector<std::string> left = filesBesideLocks(state.path);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_NE(left.front().find("-damaged-"), std::string::npos);
        EXPECT_EQ(slurp(left.front()), bytes);
    }

    // Three balls placed by clicks and a link dragged between two of them.
    void drawChain(session& s, int frame) {
        s.clickAt(frame, 100, 300);
        s.clickAt(frame + 3, 200, 300);
        s.clickAt(frame + 6, 300, 300);
    }
};

// An editor that runs beside others on one state folder, a frame at a
// time: started as the program starts after its splash, drawn in with
// clicks, and ended by a quit or a kill.
struct liveEditor {
    headlessPlatform io;
    editorState editor{io};

    explicit liveEditor(const std::string& folder, int autosaveMs = 30000) {
        prepareHeadlessEditor(editor, io, 1);
        editor.recovery.folder = folder;
        editor.recovery.periodMs = autosaveMs;
        editor.restoreUnsavedWork();
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            io.clock += 16;
            editor.runFrame();
        }
    }
    void place(int balls) {
        for (int i = 0; i < balls; ++i) {
            io.movePointer(100 + 60 * i, 300);
            io.pressButton(1);
            frames(1);
            io.releaseButton(1);
            frames(1);
        }
    }
    // Frames until the background write has kept everything.
    void autosaved() {
        EXPECT_TRUE(eventually([&] {
            frames(1);
            return editor.recovery.onDisk && editor.recovery.writtenVersion == editor.history.version &&
                   !editor.recovery.writer.busy();
        }));
    }
    void quit() { editor.keepWorkOnQuit(); }
    void kill() {
        editor.recovery.writer.wait();
        editor.recovery.claim.release();
    }
};

std::size_t ballsIn(const std::string& path) {
    std::size_t n = 0;
    std::istringstream lines(slurp(path));
    for (std::string line; std::getline(lines, line);) n += line.starts_with("New Ball");
    return n;
}

// Quit in Play, start again: what returns is the figure, view, mode and name
// to the bit, and it plays on exactly as the first run would have.
TEST_F(recovery, quittingInPlayBringsTheFigureBackToTheBit) {
    session first(folder.path);
    openAt(first, 1, std::string(TUMBLA_SOURCE_DIR) + "/figures/soft-wheel.tumbla");
    first.key(5, keyP);
    first.closeWindow(60);
    first.run();
    ASSERT_EQ(first.status, 0);
    ASSERT_TRUE(recoveryExists());

    session second(folder.path);
    std::string firstState, secondState;
    // Each frame of the second run is matched by one of the first, which
    // was left just after its last frame was shown.
    int stepped = 0;
    for (int frame : {1, 2, 90}) {
        second.at(frame, [&, frame] {
            while (stepped < frame) {
                first.editor.runFrame();
                ++stepped;
            }
            firstState = stateBytes(first.editor);
            secondState = stateBytes(second.editor);
            EXPECT_TRUE(firstState == secondState) << "the figures part at frame " << frame;
        });
    }
    second.at(1, [&] {
        EXPECT_EQ(second.editor.mode, figureMode::play);
        EXPECT_EQ(second.io.currentTitle, "*Tumbla Editor 55 - " + std::string(TUMBLA_SOURCE_DIR) + "/figures/soft-wheel.tumbla");
        EXPECT_NE(second.editor.statusMessage.find("was restored"), std::string::npos);
    });
    second.escape(91);
    second.run();
    EXPECT_EQ(second.status, 0);
    EXPECT_TRUE(recoveryExists());  // still unsaved: kept again on this quit
}

// Every way of quitting keeps a drawn figure; the next start brings it back
// unsaved, Control + Z goes back to the empty start, and quitting with
// nothing unsaved removes the recovery file.
TEST_F(recovery, everyWayOfQuittingKeepsTheDrawing) {
    const std::vector<std::pair<std::string, std::function<void(session&, int)>>> ways = {
        {"Escape", [](session& s, int f) { s.escape(f); }},
        {"the close request", [](session& s, int f) { s.closeWindow(f); }},
        {"the Quit button", [](session& s, int f) { s.press(f, &toolbarPanel::quitButton); }},
    };
    for (const auto& [way, quit] : ways) {
        SCOPED_TRACE(way);
        session first(folder.path);
        drawChain(first, 2);
        quit(first, 20);
        first.run();
        ASSERT_EQ(first.status, 0);
        ASSERT_TRUE(recoveryExists());

        session second(folder.path);
        second.at(1, [&] {
            EXPECT_EQ(second.editor.fig.allBalls.size(), 3u);
            EXPECT_EQ(second.io.currentTitle, "*Tumbla Editor 55 - ");
        });
        second.undoAt(2);
        second.at(4, [&] {
            EXPECT_TRUE(second.editor.fig.allBalls.empty());
            EXPECT_EQ(second.io.currentTitle, "Tumbla Editor 55 - ");
        });
        quit(second, 6);
        second.run();
        EXPECT_EQ(second.status, 0);
        EXPECT_FALSE(recoveryExists());
    }
}

// The caption marks changes that no file holds; a save or an undo back to
// the saved figure takes the mark away, and with it the recovery file.
TEST_F(recovery, theCaptionMarksUnsavedChanges) {
    session s(folder.path);
    const std::string saved = folder / "chain.tumbla";
    s.at(1, [&] { EXPECT_EQ(s.io.currentTitle, "Tumbla Editor 55 - "); });
    drawChain(s, 2);
    s.at(12, [&] { EXPECT_EQ(s.io.currentTitle, "*Tumbla Editor 55 - "); });
    s.at(12, [&] { s.io.dialogAnswers.push_back(saved); });
    s.press(12, &toolbarPanel::saveAsButton);
    s.at(15, [&] { EXPECT_EQ(s.io.currentTitle, "Tumbla Editor 55 - " + saved); });
    s.clickAt(16, 400, 300);
    s.at(19, [&] { EXPECT_EQ(s.io.currentTitle, "*Tumbla Editor 55 - " + saved); });
    s.undoAt(20);
    s.at(23, [&] { EXPECT_EQ(s.io.currentTitle, "Tumbla Editor 55 - " + saved); });
    s.escape(24);
    s.run();
    EXPECT_FALSE(recoveryExists());
}

// In the background: at most a period after a change, and as soon as a Play
// run ends; a kill then loses nothing written. A save removes the file.
TEST_F(recovery, workIsKeptInTheBackgroundAndSurvivesAKill) {
    session first(folder.path);
    first.editor.recovery.periodMs = 1000;
    drawChain(first, 2);
    first.at(40, [&] { EXPECT_FALSE(recoveryExists()) << "written before its period"; });
    // Headless frames take microseconds: the test waits for the writer's
    // thread to be done, so the next write is not put off by one still running.
    first.at(80, [&] {
        EXPECT_TRUE(eventually([&] { return recoveryExists() && writerIdle(first.editor); })) << "no write after its period";
    });
    first.at(81, [&] { std::filesystem::remove(first.editor.recovery.path()); });
    first.key(82, keyP);
    first.key(90, keyP);  // the run ends: written at once, not a period later
    first.at(95, [&] { EXPECT_TRUE(eventually([&] { return recoveryExists(); })) << "no write after Play"; });
    std::string atKill;
    first.at(96, [&] { atKill = stateBytes(first.editor); });
    first.kill(96);
    first.run();
    ASSERT_TRUE(first.wasKilled);

    session second(folder.path);
    std::string restored;
    second.at(1, [&] { restored = stateBytes(second.editor); });
    const std::string saved = folder / "chain.tumbla";
    second.at(2, [&] { second.io.dialogAnswers.push_back(saved); });
    second.press(2, &toolbarPanel::saveAsButton);
    second.at(10, [&] { EXPECT_TRUE(eventually([&] { return !recoveryExists(); })) << "kept after a save"; });
    second.escape(11);
    second.run();
    EXPECT_EQ(restored, atKill);
    EXPECT_FALSE(recoveryExists());
}

// The view turned with the wheel after the last background write changes
// no figure, but a quit still keeps it: the next start goes on from the
// view the user left, not the one the last write happened to catch.
TEST_F(recovery, aViewChangedAfterTheLastWriteIsKeptOnQuit) {
    session first(folder.path);
    first.editor.recovery.periodMs = 1000;
    drawChain(first, 2);
    first.at(80, [&] {
        EXPECT_TRUE(eventually([&] { return recoveryExists() && writerIdle(first.editor); })) << "no write after its period";
    });
    first.at(81, [&] { first.io.turnWheel(3); });
    std::string atQuit;
    first.at(85, [&] { atQuit = stateBytes(first.editor); });
    first.closeWindow(85);
    first.run();
    ASSERT_EQ(first.status, 0);

    session second(folder.path);
    std::string restored;
    second.at(1, [&] { restored = stateBytes(second.editor); });
    second.escape(2);
    second.run();
    EXPECT_TRUE(restored == atQuit) << "the view came back as the last background write left it";
}

// A damaged recovery file is set aside, never deleted, with a message; the
// editor starts empty and keeps new work in a new recovery file.
TEST_F(recovery, aDamagedRecoveryFileIsSetAside) {
    session maker(folder.path);
    drawChain(maker, 2);
    maker.escape(12);
    maker.run();
    const std::string good = slurp(recoveryFile());
    ASSERT_FALSE(good.empty());
    std::string changed = good;
    changed[changed.size() / 2] = changed[changed.size() / 2] == '1' ? '2' : '1';
    const std::vector<std::pair<std::string, std::string>> damages = {
        {"cut short", good.substr(0, good.size() - 40)},
        {"one character changed", changed},
        {"a plain figure file", slurp(fixturePath("twoBalls.tumbla"))},
        {"empty", ""},
    };
    for (const auto& [damage, bytes] : damages) {
        SCOPED_TRACE(damage);
        scratchFolder state;
        spill(state / "recovery.tumbla", bytes);
        session s(state.path);
        s.at(1, [&] {
            EXPECT_TRUE(s.editor.fig.allBalls.empty());
            EXPECT_NE(s.editor.statusMessage.find("damaged"), std::string::npos);
            EXPECT_EQ(s.io.currentTitle, "Tumbla Editor 55 - ");
        });
        s.clickAt(2, 100, 300);
        s.escape(5);
        s.run();
        EXPECT_EQ(s.status, 0);
        int asides = 0;
        for (const auto& entry : std::filesystem::directory_iterator(state.path)) {
            if (entry.path().filename().string().find("damaged") == std::string::npos) continue;
            ++asides;
            EXPECT_EQ(slurp(entry.path()), bytes);
        }
        EXPECT_EQ(asides, 1);
        EXPECT_NE(slurp(s.editor.recovery.path()), bytes);  // the new work's
        EXPECT_EQ(recoveryFilesIn(state.path), std::vector<std::string>{s.editor.recovery.path()});
    }
}

// A file named on the command line opens after the splash as "Open" reads
// it: one undo step back to the empty start, nothing unsaved. One that does
// not read leaves the empty figure, says why on the status line and leaves
// no step.
TEST_F(recovery, aFileGivenAtStartOpensAfterTheSplash) {
    const std::string sample = std::string(TUMBLA_SOURCE_DIR) + "/figures/soft-wheel.tumbla";
    spill(folder / "notes.txt", "1\r\nNew Ball \r\n");
    const std::vector<std::pair<std::string, std::string>> files = {
        {sample, ""},
        {folder / "missing.tumbla", "No such file or directory"},
        {folder.path, "not a regular file"},
        {folder / "notes.txt", "not a figure file"},
    };
    for (const auto& entry : files) {
        // Named copies: lambdas may not capture a structured binding.
        const std::string file = entry.first, problem = entry.second;
        SCOPED_TRACE(file);
        scratchFolder state;
        session s(state.path);
        s.file = file;
        const bool opens = problem.empty();
        s.at(1, [&] {
            EXPECT_EQ(s.editor.fig.allBalls.empty(), !opens);
            EXPECT_EQ(s.editor.mode, figureMode::draw);
            EXPECT_EQ(s.io.currentTitle, "Tumbla Editor 55 - " + (opens ? file : ""));
            EXPECT_EQ(s.editor.statusMessage, opens ? "" : "Cannot open " + file + ": " + problem);
            EXPECT_EQ(s.editor.history.undoSteps.size(), opens ? 1u : 0u);
        });
        s.undoAt(2);
        s.at(4, [&] {
            EXPECT_TRUE(s.editor.fig.allBalls.empty());
            EXPECT_EQ(s.io.currentTitle, "Tumbla Editor 55 - ");
        });
        s.escape(5);
        s.run();
        EXPECT_EQ(s.status, 0);
        EXPECT_EQ(state.entries(), 0) << "nothing was unsaved";
    }
}

// Unsaved work of the last session never comes back in place of a file
// named on the command line, nor is it lost: it is set aside beside the
// recovery file, whether the file opens or not, and "Open" reads it.
TEST_F(recovery, aFileGivenAtStartSetsTheLastSessionsWorkAside) {
    for (const std::string& file : {std::string(TUMBLA_SOURCE_DIR) + "/figures/soft-wheel.tumbla", folder / "missing"}) {
        SCOPED_TRACE(file);
        scratchFolder state;
        session first(state.path);
        drawChain(first, 2);
        first.escape(12);
        first.run();
        ASSERT_EQ(recoveryFilesIn(state.path).size(), 1u);
        const std::string kept = slurp(recoveryFilesIn(state.path).front());
        ASSERT_FALSE(kept.empty());

        session second(state.path);
        second.file = file;
        std::string aside;
        second.at(1, [&] {
            ASSERT_EQ(filesBesideLocks(state.path).size(), 1u);
            aside = filesBesideLocks(state.path).front();
            EXPECT_NE(aside.find("/recovery-set-aside-"), std::string::npos);
            EXPECT_TRUE(aside.ends_with(".tumbla"));
            EXPECT_EQ(slurp(aside), kept);
            EXPECT_TRUE(second.editor.statusMessage.ends_with("Unsaved work of the last session was set aside as " + aside));
            EXPECT_EQ(second.editor.statusMessage.starts_with("Cannot open " + file), file.ends_with("missing"));
            EXPECT_NE(second.editor.fig.allBalls.size(), 3u);
        });
        second.undoAt(2);
        second.at(4, [&] { EXPECT_TRUE(second.editor.fig.allBalls.empty()); });
        second.escape(5);
        second.run();
        EXPECT_EQ(second.status, 0);
        EXPECT_EQ(state.entries(), 1);
        EXPECT_TRUE(second.editor.readFigureFile(readMode::replace, aside));
        EXPECT_EQ(second.editor.fig.allBalls.size(), 3u);
    }
}

// A recovery file whose checksum holds but whose values the editor never
// writes is damaged: set aside, never taken as it is.
TEST_F(recovery, valuesTheEditorNeverWritesMarkTheFileDamaged) {
    session maker(folder.path);
    drawChain(maker, 2);
    maker.escape(12);
    maker.run();
    ASSERT_FALSE(recoveryFile().empty());
    const std::string good = slurp(recoveryFile());
    std::filesystem::remove(recoveryFile());

    auto changed = [&](const std::string& starts, int after, const std::string& line) {
        return withLineReplaced(good, starts, after, line);
    };
    const std::string view = " 1.0000000000000000 0.0000000000000000 350.00000000000000";
    const std::string edges = " -390.00000000000000 390.00000000000000 0.0000000000000000 700.00000000000000";
    const std::string motion = "b 1 0.0000000000000000 0.0000000000000000 -290.00000000000000 300.00000000000000";
    const std::string screen = " 100.00000000000000 300.00000000000000 20.000000000000000";
    const std::vector<hostileLine> cases = {
        {"a jump state past the largest integer", "jump ", 0, "jump 2147483647"},
        {"a jump state the step never gives", "jump ", 0, "jump 2"},
        {"a jump state below the jump's count", "jump ", 0, "jump -6"},
        {"a zoom of NaN", "view ", 0, "view nan 0.0 350.0" + edges},
        {"a zoom of 0", "view ", 0, "view 0.0 0.0 350.0" + edges},
        {"a negative zoom", "view ", 0, "view -5.0 0.0 350.0" + edges},
        {"a zoom of 1e308", "view ", 0, "view 1e308 0.0 350.0" + edges},
        {"an infinite view centre", "view ", 0, "view 1.0 inf 350.0" + edges},
        {"an inverted view", "view ", 0, "view" + view + " 390.0 -390.0 0.0 700.0"},
        {"a NaN velocity", "b 1 ", 0, "b 1 nan 0.0 -290.0 300.0" + screen},
        {"an infinite velocity", "b 1 ", 0, "b 1 0.0 inf -290.0 300.0" + screen},
        {"a velocity of 1e308", "b 1 ", 0, "b 1 1e308 0.0 -290.0 300.0" + screen},
        {"a previous position of 1e308", "b 1 ", 0, "b 1 0.0 0.0 1e308 300.0" + screen},
        {"a NaN screen radius", "b 1 ", 0, motion + " 100.0 300.0 nan"},
        {"a file name with a NUL", "file", 0, "file /tmp/a%00b.tumbla"},
        {"a file name with a line end", "file", 0, "file /tmp/a%0Ab.tumbla"},
        {"a negative radius", "New Ball", 5, "-5"},
        {"a radius of 1e308", "New Ball", 5, "1e308"},
        {"a mass of 0", "New Ball", 2, "0"},
        {"a position of 1e200", "New Ball", 3, "1e200"},
    };
    for (const hostileLine& c : cases) {
        SCOPED_TRACE(c.what);
        expectSetAsideAsDamaged(changed(c.starts, c.after, c.line));
    }
    // The same edit with the editor's own values comes back: the edits
    // above are damage, not the way they were made.
    scratchFolder state;
    spill(state / "recovery.tumbla", changed("jump ", 0, "jump -5"));
    session s(state.path);
    s.at(1, [&] {
        EXPECT_EQ(s.editor.fig.allBalls.size(), 3u);
        EXPECT_EQ(s.editor.fig.jumpState, -5);
    });
    s.escape(2);
    s.run();
}

// The same of the links, tensions and virtual links a recovery file holds:
// a link or a tension out of the limits the editor keeps them in, or a
// virtual link's look that is no size, is damage (the figure text reads no
// NaN, so only the extras can give one); a virtual link is held to
// less than a link, and a link's rest length may be any world value.
TEST_F(recovery, linksAndTensionsTheEditorNeverKeepsMarkTheFileDamaged) {
    session maker(folder.path);
    openAt(maker, 1, std::string(TUMBLA_SOURCE_DIR) + "/figures/every-kind.tumbla");
    maker.key(5, keyP);
    maker.closeWindow(8);
    maker.run();
    ASSERT_FALSE(recoveryFile().empty());
    const std::string good = slurp(recoveryFile());
    std::filesystem::remove(recoveryFile());
    ASSERT_NE(good.find("\r\nv "), std::string::npos) << "the figure has a virtual link";

    const std::vector<hostileLine> cases = {
        {"a rest length of 1e200", "New Link", 3, "1e200"},
        {"a link width below the limits", "New Link", 4, "0.25"},
        {"an infinite link width", "New Link", 4, "inf"},
        {"a tension strength of 0", "New Tension", 5, "0"},
        {"a negative virtual rest length", "v ", 0, "v -1.0 3.0 0 0 0"},
        {"a virtual rest length of 1e200", "v ", 0, "v 1e200 3.0 0 0 0"},
        {"a negative virtual width", "v ", 0, "v 10.0 -1.0 0 0 0"},
        {"a NaN virtual width", "v ", 0, "v 10.0 nan 0 0 0"},
    };
    for (const hostileLine& c : cases) {
        SCOPED_TRACE(c.what);
        expectSetAsideAsDamaged(withLineReplaced(good, c.starts, c.after, c.line));
    }

    // What the editor may hold comes back.
    const std::vector<hostileLine> kept = {
        {"a negative link rest length", "New Link", 3, "-5.0"},
        {"a virtual link of no width", "v ", 0, "v 0.0 0.0 1 2 3"},
    };
    for (const hostileLine& c : kept) {
        SCOPED_TRACE(c.what);
        scratchFolder state;
        spill(state / "recovery.tumbla", withLineReplaced(good, c.starts, c.after, c.line));
        session s(state.path);
        s.at(1, [&] {
            EXPECT_FALSE(s.editor.fig.allBalls.empty());
            EXPECT_NE(s.editor.statusMessage.find("was restored"), std::string::npos) << s.editor.statusMessage;
        });
        s.escape(2);
        s.run();
        EXPECT_EQ(s.status, 0);
    }
}

// A clock that runs fast (every reading some milliseconds later), and a
// user who presses Escape once the progress has been shown a few times.
struct slowDiskPlatform : headlessPlatform {
    int escapeAfterPresents = -1;
    int msPerReading = 50;
    int millisecs() override { return clock += msPerReading; }
    void present() override {
        headlessPlatform::present();
        if (presents == escapeAfterPresents) pressKey(keyEscape);
    }
};

// A large recovery file is read as a long "Open" is: its progress shown,
// Escape cancelling it, within the read's memory share. Work that cannot
// come back now stays where it is for the next start, neither damaged nor
// set aside.
TEST_F(recovery, aLargeRecoveryFileShowsItsProgressAndCanWait) {
    {
        liveEditor maker(folder.path);
        figures::gridSpec g;
        g.rows = 100;
        g.columns = 150;
        figures::addGrid(maker.editor, g);
        figures::finish(maker.editor);
        maker.editor.noteChange();
        maker.editor.endFrameHistory();
        maker.quit();
    }
    const std::string file = recoveryFile();
    ASSERT_GT(std::filesystem::file_size(file), std::size_t{9} << 20);
    const std::string bytes = slurp(file);
    // The recovery section is read in three parts of the file, each
    // reading the clock once: only a slow one shows its progress there.
    struct start {
        std::string what;
        int msPerReading, escapeAfterPresents;
        std::size_t memory;
        std::string says;
    };
    const std::vector<start> starts = {
        {"cancelled while its recovery section is read", 400, 2, 0, "cancelled"},
        {"cancelled while its figure is read", 50, 6, 0, "cancelled"},
        {"too large for the read's memory", 50, -1, std::size_t{2} << 20, "too large"},
        {"read to the end", 50, -1, 0, "was restored"},
    };
    for (const start& s : starts) {
        SCOPED_TRACE(s.what);
        slowDiskPlatform io;
        editorState editor(io);
        prepareHeadlessEditor(editor, io, 1);
        editor.recovery.folder = folder.path;
        editor.readBudget = s.memory;
        io.escapeAfterPresents = s.escapeAfterPresents;
        io.msPerReading = s.msPerReading;
        const bool restored = editor.restoreUnsavedWork();
        if (s.msPerReading == 400) {
            EXPECT_EQ(io.presents, 2) << "the figure's read began";
        }
        EXPECT_EQ(restored, s.says == "was restored");
        EXPECT_NE(editor.statusMessage.find(s.says), std::string::npos) << editor.statusMessage;
        bool shown = false;
        for (const drawCall& c : io.calls) shown |= c.text.starts_with("Reading " + file);
        EXPECT_EQ(shown, s.memory == 0) << "progress";
        if (restored) {
            EXPECT_EQ(editor.fig.allBalls.size(), 15000u);
            EXPECT_EQ(slurp(editor.recovery.path()), bytes);
            editor.keepWorkOnQuit();
        } else {
            EXPECT_TRUE(editor.fig.allBalls.empty());
            EXPECT_EQ(slurp(file), bytes) << "the work did not wait where it was";
            EXPECT_EQ(recoveryFilesIn(folder.path), std::vector<std::string>{file});
            editor.keepWorkOnQuit();
            EXPECT_EQ(filesBesideLocks(folder.path), std::vector<std::string>{file});
        }
    }
}

// A file given by a relative name shows as given; unsaved work on it comes
// back under its whole path, so a start from another folder saves it where
// it is.
TEST_F(recovery, unsavedWorkOnARelativeNameComesBackUnderItsWholePath) {
    spill(folder / "mine.tumbla", slurp(fixturePath("twoBalls.tumbla")));
    const std::string relative = std::filesystem::relative(folder / "mine.tumbla").string();
    ASSERT_FALSE(relative.starts_with("/"));
    session first(folder / "state");
    first.io.workDir = std::filesystem::current_path().string();
    first.file = relative;
    first.at(1, [&] { EXPECT_EQ(first.io.currentTitle, "Tumbla Editor 55 - " + relative); });
    first.clickAt(2, 100, 300);
    first.escape(5);
    first.run();

    session second(folder / "state");
    second.io.workDir = "/";
    second.at(1, [&] { EXPECT_EQ(second.editor.currentFileName, folder / "mine.tumbla"); });
    second.escape(2);
    second.run();
    EXPECT_EQ(second.status, 0);
}

// A state folder that cannot be made: a message, and the editor goes on
// and quits as always.
TEST_F(recovery, anUnwritableStateFolderGivesAMessage) {
    spill(folder / "plain-file", "not a folder");
    session s(folder / "plain-file/tumbla");
    s.editor.recovery.periodMs = 200;
    s.at(1, [&] { EXPECT_NE(s.editor.statusMessage.find("cannot be kept"), std::string::npos); });
    drawChain(s, 2);
    s.at(40, [&] { EXPECT_TRUE(eventually([&] { return writerIdle(s.editor); })); });
    s.at(42, [&] { EXPECT_NE(s.editor.statusMessage.find("could not be kept"), std::string::npos); });
    s.closeWindow(45);
    s.run();
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.editor.fig.allBalls.size(), 3u);
}

// Two editors on one state folder: whatever the order in which they start,
// change, quit or are killed, each one's work can be brought back whole, and
// no editor reads, restores, moves or removes the file of one still running.
TEST_F(recovery, twoEditorsNeverLoseOrMixEachOthersWork) {
    struct twoEditors {
        std::string story;
        std::function<void(const std::string&)> run;
        std::multiset<std::size_t> kept;  // the ball counts of the work to come back
    };
    const std::vector<twoEditors> cases = {
        {"B unchanged; A quits, then B",
         [](const std::string& f) {
             liveEditor a(f), b(f);
             a.place(3);
             a.quit();
             b.quit();
         },
         {3}},
        {"both changed; A quits, then B",
         [](const std::string& f) {
             liveEditor a(f), b(f);
             a.place(3);
             b.place(1);
             a.quit();
             b.quit();
         },
         {3, 1}},
        {"both changed; B quits, then A",
         [](const std::string& f) {
             liveEditor a(f), b(f);
             a.place(3);
             b.place(1);
             b.quit();
             a.quit();
         },
         {3, 1}},
        {"B starts after A's autosave; A is killed; B quits",
         [](const std::string& f) {
             liveEditor a(f, 100);
             a.place(3);
             a.autosaved();
             const std::string aFile = slurp(a.editor.recovery.path());
             liveEditor b(f);
             EXPECT_TRUE(b.editor.fig.allBalls.empty()) << "B took A's work while A ran";
             EXPECT_EQ(slurp(a.editor.recovery.path()), aFile);
             a.kill();
             b.place(1);
             b.quit();
         },
         {3, 1}},
        {"a third start while both run, both autosaved",
         [](const std::string& f) {
             liveEditor a(f, 100), b(f, 100);
             a.place(3);
             b.place(1);
             a.autosaved();
             b.autosaved();
             {
                 liveEditor c(f);
                 EXPECT_TRUE(c.editor.fig.allBalls.empty()) << "a running editor's work was restored";
                 EXPECT_EQ(c.editor.statusMessage, "");
                 c.quit();
             }
             EXPECT_TRUE(std::filesystem::exists(a.editor.recovery.path()));
             EXPECT_TRUE(std::filesystem::exists(b.editor.recovery.path()));
             b.kill();
             a.kill();
         },
         {3, 1}},
    };
    for (const twoEditors& c : cases) {
        SCOPED_TRACE(c.story);
        scratchFolder state;
        c.run(state.path);
        // The next start brings the newest work back and sets the rest
        // aside, naming it.
        liveEditor next(state.path);
        std::multiset<std::size_t> found;
        if (!next.editor.fig.allBalls.empty()) found.insert(next.editor.fig.allBalls.size());
        for (const std::string& file : filesBesideLocks(state.path)) {
            if (file == next.editor.recovery.path()) continue;
            EXPECT_NE(file.find("-set-aside-"), std::string::npos) << file;
            EXPECT_NE(next.editor.statusMessage.find(file), std::string::npos) << next.editor.statusMessage;
            found.insert(ballsIn(file));
        }
        EXPECT_EQ(found, c.kept);
        EXPECT_FALSE(next.editor.fig.allBalls.empty()) << "nothing was restored";
        next.quit();
    }
}

// A runner started as its own process, ended with SIGKILL when the test is
// done with it.
struct runnerProcess {
    pid_t pid = -1;
    explicit runnerProcess(const std::vector<std::string>& args) {
        const std::string program = std::string(TUMBLA_BINARY_DIR) + "/tumbla-run";
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            setenv("TUMBLA_AUTOSAVE_SECONDS", "1", 1);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    void kill() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~runnerProcess() { kill(); }
};

// The lock holds between processes: while a runner that has kept its work
// runs, another editor's start leaves its file alone; once it is killed,
// the next start brings its work back.
TEST_F(recovery, aRunningProgramsWorkIsLeftAloneUntilItEnds) {
    spill(folder / "place", "1 mouse-move 100 300\n1 button-down 1\n2 button-up 1\n");
    const std::string state = folder / "state";
    std::filesystem::create_directory(state);
    runnerProcess runner({"--recovery-folder", state, "--script", folder / "place", "--frames", "2000000000"});
    ASSERT_GT(runner.pid, 0);
    ASSERT_TRUE(eventually([&] { return recoveryFilesIn(state).size() == 1; })) << "the runner kept no work";
    const std::string kept = recoveryFilesIn(state).front();
    const std::string bytes = slurp(kept);
    {
        liveEditor other(state);
        EXPECT_TRUE(other.editor.fig.allBalls.empty());
        other.place(2);
        other.quit();
    }
    EXPECT_EQ(slurp(kept), bytes);
    runner.kill();
    liveEditor next(state);
    std::multiset<std::size_t> found{next.editor.fig.allBalls.size()};
    for (const std::string& file : filesBesideLocks(state))
        if (file != next.editor.recovery.path()) found.insert(ballsIn(file));
    EXPECT_EQ(found, (std::multiset<std::size_t>{1, 2}));
    next.quit();
}

// The writer hands its jobs to the runner it is given: inline with no
// helper (the job is done before start returns), on a background thread
// with one. Either way the same bytes reach the file, and a removal leaves
// nothing behind.
TEST(recoveryWriter, writesTheSameBytesInlineAndOnAHelper) {
    headlessPlatform io;
    editorState ed(io);
    buildTwoBalls(ed);
    scratchFolder folder;
    std::string written[2];
    for (int helpers : {0, 1}) {
        SCOPED_TRACE(std::to_string(helpers) + " helpers");
        taskThreads tasks(helpers);
        recoveryWriter writer;
        writer.runOn(tasks);
        recoveryWriter::job job;
        ed.captureFigure(job.figure);
        job.session.fileName = "two balls";
        job.path = folder / ("work-" + std::to_string(helpers));
        writer.start(std::move(job));
        EXPECT_TRUE(writer.busy());
        if (helpers == 0) {
            EXPECT_TRUE(writer.ready());
        }
        recoveryWriter::job done;
        ASSERT_TRUE(writer.wait(done));
        EXPECT_TRUE(done.ok) << done.error;
        EXPECT_FALSE(writer.busy());
        written[helpers] = slurp(done.path);

        recoveryWriter::job removal;
        removal.what = recoveryWriter::action::remove;
        removal.path = done.path;
        writer.start(std::move(removal));
        while (!writer.finished(done)) std::this_thread::yield();
        EXPECT_TRUE(done.ok) << done.error;
        EXPECT_FALSE(std::filesystem::exists(done.path));
    }
    EXPECT_FALSE(written[0].empty());
    EXPECT_EQ(written[0], written[1]);
}

}  // namespace
}  // namespace tumbla::fixtures
