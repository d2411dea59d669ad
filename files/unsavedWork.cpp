// SPDX-License-Identifier: MIT
// Unsaved work kept in the recovery file. Quitting asks nothing, so the
// figure with changes no file holds is written there as the program ends,
// and in the background every little while (and when a Play run ends), so a
// crash loses at most that while. The next start brings it back as it was,
// still unsaved. A figure that a file holds needs no recovery file: it goes.
#include <cstdio>
#include <filesystem>

#include "app/editorState.h"

namespace tumbla {

namespace {


// A write that finished: what is on disk now, or why nothing is.
void takeResult(editorState& e, recoveryWriter::job& done) {
    auto& r = e.recovery;
    if (done.what == recoveryWriter::action::remove) {
        if (done.ok) r.onDisk = false;
        return;
    }
    if (done.ok) {
        r.onDisk = true;
        r.writtenVersion = done.version;
    } else {
        e.showStatus("Unsaved work could not be kept in " + r.folder + ": " + done.error);
    }
}

recoveryWriter::job writeJob(editorState& e) {
    recoveryWriter::job j;
    j.what = recoveryWriter::action::write;
    e.captureFigure(j.figure);
    j.session = e.currentSession();
    j.path = e.recovery.path();
    j.version = e.history.version;
    return j;
}

recoveryWriter::job removeJob(editorState& e) {
    recoveryWriter::job j;
    j.what = recoveryWriter::action::remove;
    j.path = e.recovery.path();
    return j;
}

// The fields a figure file leaves out, put back on the figure just read.
bool applyExtras(editorState& e, const recoveryExtras& x) {
    figure& f = e.fig;
    if (x.balls.size() != f.allBalls.size() || x.links != f.allLinks.size() || x.tensions != f.allTensions.size() ||
        x.virtualLinks.size() != f.virtualLinks.size())
        return false;
    for (std::size_t i = 0; i < x.balls.size(); ++i) {
        ball& b = *f.allBalls[i];
        const ballMotion& m = x.balls[i];
        b.number = m.number;
        b.vx = m.vx;
        b.vy = m.vy;
        b.prevX = m.prevX;
        b.prevY = m.prevY;
        b.screenX = m.screenX;
        b.screenY = m.screenY;
        b.screenRadius = m.screenRadius;
    }
    for (std::size_t i = 0; i < x.virtualLinks.size(); ++i) {
        link& l = *f.virtualLinks[i];
        const virtualLinkLook& v = x.virtualLinks[i];
        l.restLength = v.restLength;
        l.width = v.width;
        for (int c = 0; c < 3; ++c) l.colour[c] = v.colour[c];
    }
    const sessionState& s = x.session;
    e.mode = s.mode;
    e.zoom = s.zoom;
    e.viewCentreX = s.viewCentreX;
    e.viewCentreY = s.viewCentreY;
    e.viewLeft = s.edges.left;
    e.viewRight = s.edges.right;
    e.viewTop = s.edges.top;
    e.viewBottom = s.edges.bottom;
    f.jumpState = s.jumpState;
    e.currentFileName = s.fileName;
    return true;
}

// A damaged recovery file is never deleted, nor written over: it is renamed
// beside it, and when even that fails this session keeps its hands off it.
void setAsideDamaged(editorState& e, const std::string& why) {
    std::string error;
    const std::string aside = setAside(e.recovery.path(), "damaged", error);
    if (aside.empty()) {
        e.recovery.active = false;
        e.showStatus("The recovery file " + e.recovery.path() + " is damaged (" + why +
                     ") and could not be set aside: " + error);
    } else {
        e.showStatus("The recovery file was damaged (" + why + "); it is kept as " + aside);
    }
}

}  // namespace

bool editorState::hasUnsavedWork() const {
    // An empty figure with no file is the one a start gives: nothing to keep.
    return history.version != history.savedVersion && !(fig.allBalls.empty() && currentFileName.empty());
}

void editorState::markSaved() { history.savedVersion = history.version; }

sessionState editorState::currentSession() const {
    // A name relative to this session's working folder is kept whole: the
    // next start may be in another folder.
    const std::string fileName =
        currentFileName.empty()
            ? ""
            : (std::filesystem::path(io.workingDirectory()) / currentFileName).lexically_normal().string();
    return {mode, zoom, viewCentreX, viewCentreY, visibleWorld(), fig.jumpState, fileName};
}

bool editorState::restoreUnsavedWork(lastSession what) {
    if (recovery.folder.empty()) return false;
    recovery.active = true;
    recovery.lastWriteAt = io.millisecs();
    std::string error;
    if (!makeFolders(recovery.folder, error)) {
        showStatus("Unsaved work cannot be kept: " + error);
        return false;
    }
    recoveryExtras extras;
    const recoveryFound found = readRecoveryExtras(recovery.path(), extras, error);
    if (found == recoveryFound::none) return false;
    if (found == recoveryFound::damaged) {
        setAsideDamaged(*this, error);
        return false;
    }
    if (what == lastSession::setAside) {
        // Another file opens in its place; the work waits under a name of
        // its own, which "Open" reads like any figure file.
        const std::string aside = setAside(recovery.path(), "set-aside", error);
        if (aside.empty()) {
            recovery.active = false;
            showStatus("Unsaved work of the last session could not be set aside: " + error);
        } else {
            showStatus("Unsaved work of the last session was set aside as " + aside);
        }
        return false;
    }
    // One undo step, back to the empty start.
    noteFileChange();
    if (!readFigureFile(readMode::replace, recovery.path()) || !applyExtras(*this, extras)) {
        // A quit cut the read short: the file is whole, for the next start.
        if (quitPending) return recovery.active = false;
        fig.retireFigure();
        fig.regroup();
        currentFileName.clear();
        mode = figureMode::draw;
        dropUnchangedStep();
        setAsideDamaged(*this, "its figure does not match its recovery section");
        return false;
    }
    endFrameHistory();
    recovery.onDisk = true;
    recovery.writtenVersion = history.version;
    recovery.modeBefore = mode;
    showStatus(currentFileName.empty() ? "Unsaved work was restored"
                                       : "Unsaved work on " + currentFileName + " was restored");
    return true;
}

void editorState::keepUnsavedWork() {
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

void editorState::keepWorkOnQuit() {
    if (!recovery.active) return;
    recoveryWriter::job done;
    if (recovery.writer.wait(done)) takeResult(*this, done);
    recoveryWriter::job last;
    if (hasUnsavedWork()) {
        if (history.version == recovery.writtenVersion && recovery.onDisk) return;
        recovery.writer.start(writeJob(*this));
    } else {
        recovery.writer.start(removeJob(*this));
    }
    recovery.writer.wait(last);
    takeResult(*this, last);
    if (!last.ok && last.what == recoveryWriter::action::write)
        std::fprintf(stderr, "Tumbla Editor: unsaved work could not be kept in %s: %s\n", recovery.path().c_str(),
                     last.error.c_str());
}

}  // namespace tumbla
