// SPDX-License-Identifier: MIT
// Figure files: ball numbering, and the figure text read from a file and
// written to one, with what the editor does around it (the dialog, a long
// read's progress, the status line).
//
// The writer never leaves a half-written figure behind: it writes a
// temporary file next to the target, flushes it to the disk and renames it
// over the target, so the old file stays whole until the new one is
// complete.
#include <cstdint>
#include <memory>
#include <string>

#include "files/fileContext.h"
#include "files/safeFileWriter.h"
#include "platform/machineFiles.h"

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

// A regular file's bytes, for the figure text's reader.
class fileSource final : public byteSource {
public:
    explicit fileSource(regularFileReader& file) : file(file) {}
    std::ptrdiff_t read(char* into, std::size_t most) override { return file.read(into, most); }
    std::uint64_t size() const override { return file.size(); }

private:
    regularFileReader& file;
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
    regularFileReader file;
    if (file.open(chosen, why)) {
        fileSource bytes(file);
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
                    if (replace) forgetCirclesOfGoneBalls();
                    read = true;
                } catch (const std::bad_alloc&) {
                    why = stopReason(readOutcome::outOfMemory);
                }
                break;
            case readOutcome::notAFigure:
                why = !file.failure().empty() ? file.failure() : "not a figure file";
                break;
            case readOutcome::readFailed:
                why = "reading failed: " + file.failure();
                break;
            case readOutcome::cancelled: escapeAnswered = true; break;
            case readOutcome::tooLarge:
            case readOutcome::outOfMemory: break;
        }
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
