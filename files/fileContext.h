// SPDX-License-Identifier: MIT
// What the file commands see of the editor: the edit context, the file
// state (the figure's file, where the dialogs go on, why a write failed),
// and the few hooks of the editor around them (undo steps, the view a
// session keeps, the Save button's label). The editor (app/) owns one and
// fills in the hooks; nothing here knows the toolbar, the frame or the
// history's policy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/sessionState.h"
#include "editing/editContext.h"
#include "editing/history.h"
#include "files/figureFile.h"
#include "files/recoveryFile.h"

namespace tumbla {

// Keeping unsaved work in the recovery file.
struct recoveryKeeping {
    std::string folder;  // "" keeps nothing (the runner, unless asked)
    int periodMs = 30000;
    bool active = false;     // this session keeps its work in its own recovery file
    bool onDisk = false;     // a recovery file of this session may be there
    bool writeSoon = false;  // a Play run has ended
    std::uint64_t writtenVersion = 0;
    // What the file holds, in 64 bits (figure and session), so a quit
    // writes only what changed.
    std::uint64_t writtenFingerprint = 0;
    int lastWriteAt = 0;
    figureMode modeBefore = figureMode::draw;
    recoveryWriter writer;
    recoveryClaim claim;  // this editor's own recovery file, locked while it runs
    const std::string& path() const { return claim.recoveryPath(); }
};

class fileContext : public editContext {
public:
    explicit fileContext(platform& io) : editContext(io) {}

    // Files.
    std::string currentFileName;
    std::string lastFilePath;
    std::string lastFolderUsed;  // where the last dialog chose a file: a new figure's name is proposed there
    std::string lastWriteError;  // why the last write that failed did
    // The memory a read may spend on a figure: readBudget, or half of what
    // the machine (or the process's limit) has when it is 0.
    std::size_t readBudget = 0;
    bool escapeAnswered = false;  // Escape cancelled something: it quits only once let go
    // A quit asked for while something else was answering it (a long read),
    // kept for the frame's pollQuit.
    bool quitPending = false;

    // --- Figure files (files/figureFile.cpp) ---
    void numberBalls();
    bool writeFigureFile(const std::string& path, figurePart part, headerStyle headers);
    // False, with why in problem when asked (else on the status line), when
    // nothing was read. No path asks for one, and reads when the answer comes
    // (false while it waits).
    bool readFigureFile(readMode how, const std::string& path, std::string* problem = nullptr);
    // Asks for the file, then reads it and tells then whether it did.
    void chooseFileToRead(readMode how, std::function<void(bool read)> then);
    std::size_t readMemoryShare() const;
    // A read that takes long shows its progress; false when Escape or a quit
    // cancels it.
    bool showReadProgress(const std::string& path, double fraction, int startedAt);
    void showInPlaceOfFrame(const std::string& text);  // one line in the middle of the window
    std::string figureTextOf(const std::vector<ball*>& part) const override;
    addedPart addFigureText(std::string text, std::string& problem) override;

    // --- File commands (files/fileCommands.cpp) ---
    void saveFile();
    void saveFileAs();
    void saveOnScreen();
    void revertToSaved();
    void openFigure();
    void addObject();  // "Add Object": a chosen file read into the figure
    void openGivenFile(const std::string& path);  // the file named on the command line, as "Open" reads it
    void noteDialogAnswer(const std::string& path);  // a chosen file's folder is where new names go

    // --- Choosing a file (files/fileCommands.cpp) ---
    // A command that needs a file asks the platform and goes on with the
    // answer: at once when the platform has it, else in a later frame,
    // which holds meanwhile as a dialog held the editor. Nothing else of the
    // command runs before the answer.
    void chooseFile(const fileRequest& request, std::function<void(const std::string& path)> then);
    void afterFileChoice(std::function<void()> next);  // at once, or after the waiting command
    bool choosingFile() const { return static_cast<bool>(waitingCommand); }
    bool fileChoiceAnswered();  // polls the platform: the waiting command can go on
    void finishFileChoice();    // the waiting command, with its answer

    // --- Unsaved work (files/unsavedWork.cpp) ---
    // Nothing a user made is lost when the program ends: a figure with
    // changes no file has goes to the recovery file on quitting, and in the
    // background every little while, and returns at the next start.
    bool hasUnsavedWork() const;
    void markSaved();  // the figure is what a file now holds
    // After the splash: the last session's unsaved work comes back, or, when
    // a file is to open instead, is set aside beside the recovery file.
    enum class lastSession { restore, setAside };
    bool restoreUnsavedWork(lastSession what = lastSession::restore);  // true when a figure returned
    void keepUnsavedWork();  // each frame: the background write when one is due
    void keepWorkOnQuit();   // just before the program ends
    void endKeeping();       // the last write is done: the lock goes
    recoveryFound restoreFrom(const orphanRecovery& orphan, std::string& why);
    recoveryReading recoveryReadingOf(const std::string& path);  // progress and memory as a long read's
    sessionState currentSession() const;

    // --- What the editor around provides ---
    // Undo steps around a file command: the step begins before it may
    // change the figure or its name, is dropped when it changed nothing,
    // and joins the stack at once where no frame follows.
    virtual void beforeFileChange() = 0;
    virtual void afterFileChange() = 0;
    virtual void fileChangeDone() = 0;
    virtual void snapshotFigure(figureSnapshot& snapshot) = 0;
    virtual editHistory& undoHistory() = 0;
    virtual const editHistory& undoHistory() const = 0;
    virtual viewState viewNow() const = 0;
    virtual void takeView(const viewState& v) = 0;
    // Before a message still shown, which stays.
    virtual void addFileStatus(const std::string& message, const std::vector<std::string>& fileNames) = 0;
    virtual void showSaveLabel(bool saved) = 0;  // "Saved!" or "Save failed!" on the Save button
    // Owned by the editor, after the threads its writer runs on, so it
    // ends before them.
    virtual recoveryKeeping& keeping() = 0;

protected:
    ~fileContext() = default;

private:
    bool readChosenFile(readMode how, const std::string& chosen, std::string* problem);
    std::function<void(const std::string& path)> waitingCommand;
    std::optional<fileAnswer> waitingAnswer;
};

}  // namespace tumbla
