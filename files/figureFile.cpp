// SPDX-License-Identifier: MIT
// Figure files: ball numbering, and the figure text read from a file and
// written to one, with what the editor does around it (the dialog, a long
// read's progress, the status line).
//
// The writer never leaves a half-written figure behind: it writes a
// temporary file next to the target, flushes it to the disk and renames it
// over the target, so the old file stays whole until the new one is
// complete.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "files/fileContext.h"
#include "files/safeFileWriter.h"

namespace tumbla {

void fileContext::numberBalls() {
    int n = 0;
    for (ball* b : fig.allBalls) b->number = ++n;
}

bool fileContext::writeFigureFile(const std::string& path, figurePart part, headerStyle style) {
    safeFileWriter out;
    if (!out.open(path)) {
        lastWriteError = out.error();
        return false;
    }
    writeFigureText(out, fig, part, style);
    if (out.commit()) return true;
    lastWriteError = out.error();
    return false;
}

std::string fileContext::figureTextOf(const std::vector<ball*>& part) const { return tumbla::figureTextOf(fig, part); }

bool writeSnapshotFile(const figureSnapshot& s, const std::string& path) {
    safeFileWriter out;
    if (!out.open(path)) return false;
    writeSnapshotRecords(out, s, ballNumbers::asTaken);
    return out.commit();
}

namespace {

// A regular file's bytes, read until its end or a failed read.
class fileSource final : public byteSource {
public:
    explicit fileSource(int fd) : fd(fd) {
        struct stat st;
        if (fstat(fd, &st) == 0 && st.st_size > 0) bytes = static_cast<std::uint64_t>(st.st_size);
    }

    std::ptrdiff_t read(char* into, std::size_t most) override {
        for (;;) {
            const ssize_t n = ::read(fd, into, most);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failedWith = errno;
            return n < 0 ? -1 : n;
        }
    }
    std::uint64_t size() const override { return bytes; }

    // The errno of the read that failed; 0 when none did.
    int error() const { return failedWith; }

private:
    int fd;
    std::uint64_t bytes = 0;
    int failedWith = 0;
};

// The editor's new entities (their construction defaults drawn in record
// order) and its progress window, for a read.
class editorReadHooks final : public figureReadHooks {
public:
    editorReadHooks(fileContext& e, const std::string& path, int startedAt) : e(e), path(path), startedAt(startedAt) {}
    ball* newBall() override { return e.newBall(); }
    link* newLink() override { return e.newLink(); }
    bool goesOn(double fractionRead) override { return e.showReadProgress(path, fractionRead, startedAt); }

private:
    fileContext& e;
    const std::string& path;
    int startedAt;
};

// Opens a regular file for reading; -1, and why, for anything else. Not
// blocking on the open keeps a named pipe from stalling the editor; devices
// and pipes are refused since they can stream without end.
int openRegularFile(const std::string& path, std::string& problem) {
    if (path.empty()) {
        problem = "no file was chosen";
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "not a regular file";
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Half of the machine's memory, or of the process's own limit where one is set.
std::size_t memoryShare() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Counted in 64 bits: a 32-bit build's size_t holds neither a large
    // machine's memory nor the fallback.
    std::uint64_t most = pages > 0 && pageSize > 0
                             ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
                             : std::uint64_t{1} << 32;
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        struct rlimit limit;
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            most = std::min<std::uint64_t>(most, limit.rlim_cur);
    }
    return static_cast<std::size_t>(std::min<std::uint64_t>(most / 2, SIZE_MAX));
}

constexpr int progressAfterMillisecs = 500;

// Why a file could not be read, for the status line.
std::string readFailure(const std::string& path, const std::string& why) {
    return "Cannot open " + path + ": " + why;
}

}  // namespace

fileContext::addedPart fileContext::addFigureText(std::string text, std::string& problem) {
    static const std::string fromClipboard = "the clipboard";
    addedPart part;
    std::vector<ball*>& added = part.balls;
    const int startedAt = io.millisecs();
    {
        // Positions as written, numbers after the figure's, as "Add Object"
        // reads, and into the figure only when the whole text has been read:
        // a text too large, or cancelled, leaves the figure and its undo
        // steps as they were. What the read staged is let go before the
        // figure regroups.
        figureReadOptions how;
        how.named = namedBalls::byPlace;
        how.numberOffset = static_cast<long long>(fig.allBalls.size());
        how.budget = readMemoryShare();
        editorReadHooks hooks(*this, fromClipboard, startedAt);
        stagedFigure staged;
        const readOutcome outcome = readFigureText(text, fig, how, hooks, staged);
        problem = stopReason(outcome);
        if (outcome == readOutcome::read) {
            try {
                added = staged.balls;
                part.links = staged.links;
                part.links.insert(part.links.end(), staged.virtualLinks.begin(), staged.virtualLinks.end());
                staged.makeRoomIn(fig);
                noteChange();
                staged.appendTo(fig);
            } catch (const std::bad_alloc&) {
                added.clear();
                part.links.clear();
                problem = stopReason(readOutcome::outOfMemory);
            }
        }
        if (outcome == readOutcome::cancelled) escapeAnswered = true;
    }
    std::string().swap(text);  // nor is the text kept while the figure regroups
    if (added.empty()) return part;
    // Grouping a large paste into bodies takes a while after its read: the
    // window says what it does rather than keep the last progress.
    if (io.millisecs() - startedAt >= progressAfterMillisecs)
        showInPlaceOfFrame("Adding " + std::to_string(added.size()) + " balls from the clipboard");
    fig.regroup();
    numberBalls();
    return part;
}

bool fileContext::showReadProgress(const std::string& path, double fraction, int startedAt) {
    // A quit (a hangup, the window closed) does not wait for the read: the
    // figure as it was before the read is the work the frame then keeps.
    if (io.quitRequested()) quitPending = true;
    if (quitPending) return false;
    if (io.millisecs() - startedAt < progressAfterMillisecs) return true;
    showInPlaceOfFrame("Reading " + path + ": " + std::to_string(static_cast<int>(fraction * 100.0)) +
                       "% (Escape cancels)");
    return !io.keyDown(keyEscape);
}

void fileContext::showInPlaceOfFrame(const std::string& text) {
    io.clearScreen();
    io.setScale(1, 1);
    io.setColour(255, 255, 255);
    io.drawText(text, (displayWidth - static_cast<double>(io.textWidth(text))) / 2, displayHeight / 2.0);
    io.present();
}

std::size_t fileContext::readMemoryShare() const { return readBudget != 0 ? readBudget : memoryShare(); }

bool fileContext::readFigureFile(readMode how, const std::string& path, std::string* problem) {
    if (path.empty()) {
        // What the read gave when the dialog answered at once; false while
        // the answer waits, the read then coming with it.
        auto read = std::make_shared<bool>(false);
        chooseFileToRead(how, [read](bool done) { *read = done; });
        return *read;
    }
    numberBalls();
    return readChosenFile(how, path, problem);
}

void fileContext::chooseFileToRead(readMode how, std::function<void(bool read)> then) {
    numberBalls();
    chooseFile({"Open file:", figureFileFilter(), false, lastFilePath},
               [this, how, then = std::move(then)](const std::string& chosen) {
                   lastFilePath = chosen;
                   noteDialogAnswer(chosen);
                   const bool read = readChosenFile(how, chosen, nullptr);
                   if (then) then(read);
               });
}

bool fileContext::readChosenFile(readMode how, const std::string& chosen, std::string* problem) {
    const bool replace = how == readMode::replace;
    bool read = false;
    std::string why;  // when nothing is read
    int fd = openRegularFile(chosen, why);
    if (fd >= 0) {
        fileSource bytes(fd);
        figureReadOptions how;
        if (!replace) {
            how.named = namedBalls::byNumber;
            how.numberOffset = static_cast<long long>(fig.allBalls.size());
            how.placement = ballPlacement::atPoint;
            how.pointX = viewCentreX;
            how.pointY = viewCentreY;
        }
        how.budget = readMemoryShare();
        editorReadHooks hooks(*this, chosen, io.millisecs());
        stagedFigure staged;
        const readOutcome outcome = readFigureText(bytes, fig, how, hooks, staged);
        why = stopReason(outcome);
        switch (outcome) {
            case readOutcome::read:
                try {
                    if (replace) {
                        currentFileName = chosen;
                        fig.retireFigure();
                    }
                    staged.appendTo(fig);
                    read = true;
                } catch (const std::bad_alloc&) {
                    why = stopReason(readOutcome::outOfMemory);
                }
                break;
            case readOutcome::notAFigure:
                why = bytes.error() != 0 ? std::strerror(bytes.error()) : "not a figure file";
                break;
            case readOutcome::readFailed:
                why = std::string("reading failed: ") + std::strerror(bytes.error());
                break;
            case readOutcome::cancelled: escapeAnswered = true; break;
            case readOutcome::tooLarge:
            case readOutcome::outOfMemory: break;
        }
        close(fd);
    }

    fig.regroup();
    io.flushKeys();
    numberBalls();
    picked.clearSelected();
    // A caller that asks why reports it itself; a cancelled dialog is no failure.
    if (problem != nullptr)
        *problem = read ? "" : why;
    else if (!read && !chosen.empty())
        showStatus(readFailure(chosen, why), {chosen});
    return read;
}
}  // namespace tumbla
