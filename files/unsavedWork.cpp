// SPDX-License-Identifier: MIT
// Unsaved work kept in the recovery file. Quitting asks nothing, so the
// figure with changes no file holds is written there as the program ends,
// and in the background every little while (and when a Play run ends), so a
// crash loses at most that while. The next start brings it back as it was,
// still unsaved. A figure that a file holds needs no recovery file: it goes.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "files/fileContext.h"
#include "document/ballFields.h"
#include "document/linkFields.h"

namespace tumbla {

namespace {

std::uint64_t fingerprintNow(fileContext& e) {
    figureSnapshot s;
    e.snapshotFigure(s);
    return recoveryFingerprint(s, e.currentSession());
}

// A write that finished: what is on disk now, or why nothing is.
void takeResult(fileContext& e, recoveryWriter::job& done) {
    auto& r = e.keeping();
    if (done.what == recoveryWriter::action::remove) {
        if (done.ok) r.onDisk = false;
        return;
    }
    if (done.ok) {
        r.onDisk = true;
        r.writtenVersion = done.version;
        r.writtenFingerprint = done.fingerprint.value_or(0);
    } else {
        e.showStatus("Unsaved work could not be kept in " + r.folder + ": " + done.error,
                     {r.folder});
    }
}

recoveryWriter::job writeJob(fileContext& e) {
    recoveryWriter::job j;
    j.what = recoveryWriter::action::write;
    e.snapshotFigure(j.figure);
    j.session = e.currentSession();
    j.path = e.keeping().path();
    j.version = e.undoHistory().version;
    return j;
}

recoveryWriter::job removeJob(fileContext& e) {
    recoveryWriter::job j;
    j.what = recoveryWriter::action::remove;
    j.path = e.keeping().path();
    return j;
}

// The fields a figure file leaves out, put back on the figure just read.
bool applyExtras(fileContext& e, const recoveryExtras& x) {
    figure& f = e.fig;
    if (x.balls.size() != f.allBalls.size() || x.links != f.allLinks.size() || x.tensions != f.allTensions.size() ||
        x.virtualLinks.size() != f.virtualLinks.size())
        return false;
    for (std::size_t i = 0; i < x.balls.size(); ++i) applyBallExtras(*f.allBalls[i], e.circles.at(f.allBalls[i]->serial), x.balls[i]);
    for (std::size_t i = 0; i < x.virtualLinks.size(); ++i) applyLinkExtras(*f.virtualLinks[i], x.virtualLinks[i]);
    const sessionState& s = x.session;
    e.mode = s.mode;
    e.takeView(s.view);
    f.jumpState = s.jumpState;
    e.currentFileName = s.fileName;
    return true;
}

std::string joined(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list;
}

// What a start did with the recovery files it found, for the status line.
struct startReport {
    std::string restored;
    std::vector<std::string> problems;  // damaged, too large, cancelled, not set aside
    std::vector<std::string> setAside;
    std::vector<std::string> fileNames;  // every file the text names

    std::string text(fileContext::lastSession what) const {
        std::vector<std::string> parts;
        if (!restored.empty()) parts.push_back(restored);
        if (!setAside.empty()) {
            const bool one = setAside.size() == 1;
            const std::string whose = what == fileContext::lastSession::setAside
                                          ? (one ? "the last session" : "the last sessions")
                                          : (one ? "another session" : "other sessions");
            parts.push_back("Unsaved work of " + whose + " was set aside as " + joined(setAside));
        }
        parts.insert(parts.end(), problems.begin(), problems.end());
        std::string message;
        for (const std::string& part : parts) message += (message.empty() ? "" : ". ") + part;
        return message;
    }
};

// A damaged recovery file is never deleted, nor written over: it is renamed
// beside it, and when even that fails it stays where it is.
void setAsideDamaged(const orphanRecovery& orphan, const std::string& why, startReport& report) {
    std::string error;
    const std::string aside = setAside(orphan.path, "damaged", error);
    report.fileNames.push_back(aside.empty() ? orphan.path : aside);
    if (aside.empty())
        report.problems.push_back("The recovery file " + orphan.path + " is damaged (" + why +
                                  ") and could not be set aside: " + error);
    else
        report.problems.push_back("The recovery file was damaged (" + why + "); it is kept as " + aside);
}

// Work that is not brought back now waits under a name of its own, which
// "Open" reads like any figure file.
void setAsideWhole(const orphanRecovery& orphan, startReport& report) {
    std::string error;
    const std::string aside = setAside(orphan.path, "set-aside", error);
    report.fileNames.push_back(aside.empty() ? orphan.path : aside);
    if (aside.empty())
        report.problems.push_back("Unsaved work in " + orphan.path + " could not be set aside: " + error);
    else
        report.setAside.push_back(aside);
}

// A read that could not finish leaves the file for the next start.
void leaveForLater(const orphanRecovery& orphan, recoveryFound found, const std::string& why, startReport& report) {
    report.fileNames.push_back(orphan.path);
    report.problems.push_back(found == recoveryFound::cancelled
                                  ? "Restoring unsaved work was cancelled: it stays in " + orphan.path +
                                        " for the next start"
                                  : "Unsaved work in " + orphan.path + " could not be restored (" + why +
                                        "): it stays there");
}

}  // namespace

recoveryReading fileContext::recoveryReadingOf(const std::string& path) {
    recoveryReading how;
    how.memoryShare = readMemoryShare();
    const int startedAt = io.millisecs();
    how.goesOn = [this, path, startedAt](double fraction) { return showReadProgress(path, fraction, startedAt); };
    return how;
}

// The newest recovery file no running editor holds comes back, read as
// "Open" reads a file and then given every field a figure file leaves out.
recoveryFound fileContext::restoreFrom(const orphanRecovery& orphan, std::string& why) {
    recoveryExtras extras;
    const recoveryFound found = readRecoveryExtras(orphan.path, extras, why, recoveryReadingOf(orphan.path));
    if (found != recoveryFound::whole) return found;
    // One undo step, back to the empty start.
    beforeFileChange();
    std::string problem;
    recoveryFound result = recoveryFound::whole;
    if (!readFigureFile(readMode::replace, orphan.path, &problem)) {
        // Besides a cancel, Open's reasons that are no damage of the file
        // are the two of memory.
        why = problem;
        result = problem == "cancelled"                                ? recoveryFound::cancelled
                 : problem.find("memory") != std::string::npos ? recoveryFound::tooLarge
                                                                       : recoveryFound::damaged;
    } else if (!applyExtras(*this, extras)) {
        why = "its figure does not match its recovery section";
        result = recoveryFound::damaged;
    } else if (!recoveredFigureIsSound(fig, why)) {
        result = recoveryFound::damaged;
    }
    if (result == recoveryFound::whole) {
        fileChangeDone();
        return result;
    }
    fig.retireFigure();
    fig.regroup();
    currentFileName.clear();
    mode = figureMode::draw;
    afterFileChange();
    return result;
}

bool fileContext::hasUnsavedWork() const {
    const editHistory& history = undoHistory();
    // An empty figure with no file is the one a start gives: nothing to keep.
    return history.version != history.savedVersion && !(fig.allBalls.empty() && currentFileName.empty());
}

void fileContext::markSaved() {
    editHistory& history = undoHistory();
    history.savedVersion = history.version;
}

sessionState fileContext::currentSession() const {
    // A name relative to this session's working folder is kept whole: the
    // next start may be in another folder.
    const std::string fileName =
        currentFileName.empty()
            ? ""
            : (std::filesystem::path(io.workingDirectory()) / currentFileName).lexically_normal().string();
    return {mode, viewNow(), fig.jumpState, fileName};
}

bool fileContext::restoreUnsavedWork(lastSession what) {
    recoveryKeeping& recovery = keeping();
    const editHistory& history = undoHistory();
    if (recovery.folder.empty()) return false;
    recovery.lastWriteAt = io.millisecs();
    recovery.active = true;
    std::string error, claimError;
    const bool folderMade = makeFolders(recovery.folder, error);
    // Without its lock, every write still tries the editor's own name, and
    // says why it fails.
    if (!recovery.claim.take(recovery.folder, claimError) || !folderMade) {
        showStatus("Unsaved work cannot be kept: " + (folderMade ? claimError : error),
                   {recovery.folder});
        return false;
    }
    startReport report;
    bool restored = false;
    for (orphanRecovery& orphan : findOrphanRecoveries(recovery.folder)) {
        if (what == lastSession::setAside || restored) {
            recoveryExtras extras;
            // Damage is told apart from work set aside whole.
            if (readRecoveryExtras(orphan.path, extras, error, recoveryReadingOf(orphan.path)) ==
                recoveryFound::damaged)
                setAsideDamaged(orphan, error, report);
            else
                setAsideWhole(orphan, report);
            continue;
        }
        std::string why;
        const recoveryFound found = restoreFrom(orphan, why);
        if (found == recoveryFound::damaged) setAsideDamaged(orphan, why, report);
        if (found == recoveryFound::tooLarge || found == recoveryFound::cancelled)
            leaveForLater(orphan, found, why, report);
        if (found == recoveryFound::cancelled) escapeAnswered = !quitPending;
        // A quit cut the read short: the rest waits for the next start.
        if (quitPending) break;
        if (found != recoveryFound::whole) continue;
        restored = true;
        // The work is this editor's own from now on: its file takes the
        // orphan's place, so no other start brings it back twice.
        recovery.onDisk = adoptRecovery(orphan, recovery.claim, error);
        recovery.writtenVersion = history.version;
        recovery.writtenFingerprint = fingerprintNow(*this);
        recovery.modeBefore = mode;
        report.restored = currentFileName.empty() ? "Unsaved work was restored"
                                                  : "Unsaved work on " + currentFileName + " was restored";
        report.fileNames.push_back(currentFileName);
        if (!recovery.onDisk) {
            report.fileNames.push_back(orphan.path);
            report.problems.push_back("It could not be moved from " + orphan.path + ": " + error);
        }
    }
    const std::string message = report.text(what);
    if (!message.empty()) showStatus(message, report.fileNames);
    return restored;
}

void fileContext::keepUnsavedWork() {
    recoveryKeeping& recovery = keeping();
    const editHistory& history = undoHistory();
    if (!recovery.active) return;
    recoveryWriter::job done;
    if (recovery.writer.finished(done)) takeResult(*this, done);
    if (recovery.modeBefore == figureMode::play && mode == figureMode::draw) recovery.writeSoon = true;
    recovery.modeBefore = mode;
    if (recovery.writer.busy()) return;
    if (!hasUnsavedWork()) {
        if (recovery.onDisk) recovery.writer.start(removeJob(*this));
        return;
    }
    if (history.version == recovery.writtenVersion && recovery.onDisk) return;
    const int now = io.millisecs();
    if (!recovery.writeSoon && now - recovery.lastWriteAt < recovery.periodMs) return;
    recovery.writeSoon = false;
    recovery.lastWriteAt = now;
    recovery.writer.start(writeJob(*this));
}

void fileContext::keepWorkOnQuit() {
    recoveryKeeping& recovery = keeping();
    if (!recovery.active) return;
    recoveryWriter::job done;
    if (recovery.writer.wait(done)) takeResult(*this, done);
    recoveryWriter::job last;
    if (hasUnsavedWork()) {
        // The view, or balls still settling in Draw mode, may have changed
        // since the last write without a new version: then it is written.
        recoveryWriter::job final = writeJob(*this);
        final.fingerprint = recoveryFingerprint(final.figure, final.session);
        if (recovery.onDisk && final.fingerprint == recovery.writtenFingerprint) return endKeeping();
        recovery.writer.start(std::move(final));
    } else {
        recovery.writer.start(removeJob(*this));
    }
    recovery.writer.wait(last);
    takeResult(*this, last);
    if (!last.ok && last.what == recoveryWriter::action::write)
        tellOnStandardError("Tumbla Editor: unsaved work could not be kept in " + recovery.path() + ": " + last.error);
    endKeeping();
}

void fileContext::endKeeping() {
    recoveryKeeping& recovery = keeping();
    // The lock goes with the program; what the recovery file holds now
    // stays for the next start.
    recovery.active = false;
    recovery.claim.finish();
}

}  // namespace tumbla
