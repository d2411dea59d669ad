// SPDX-License-Identifier: MIT
// The recovery file: the figure with unsaved changes, kept in the user's
// state folder when the editor ends and every little while as it runs, and
// brought back at the next start. Its format is document/recoveryFormat.h;
// here are its place on the machine, the claims and locks that keep each
// editor's own, and the writer that keeps it in the background.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/recoveryFormat.h"
#include "platform/machineFiles.h"

namespace tumbla {

// Writes the snapshot and the session atomically, as every save. False,
// with the reason in error, when it could not be written.
bool writeRecoveryFile(const figureSnapshot& figure, const sessionState& session, const std::string& path,
                       std::string& error);

// Checks the whole file and reads what it keeps besides the figure (which
// the figure reader then reads), streaming it so that only the recovery
// section is held. damaged: unreadable, cut short, changed, not a recovery
// file at all, or holding a value the editor never writes; error says how.
recoveryFound readRecoveryExtras(const std::string& path, recoveryExtras& extras, std::string& error,
                                 const recoveryReading& how = {});

// How often unsaved work is written in the background: 30 s, or
// TUMBLA_AUTOSAVE_SECONDS (tests shorten it).
int autosavePeriodMillisecs();

// $XDG_STATE_HOME/tumbla, else ~/.local/state/tumbla; "" when there is no
// home folder to find.
std::string defaultRecoveryFolder();

// Renames a recovery file to a name of its own in its folder,
// recovery-WHY-DATE-TIME with the figure files' extension, never replacing
// anything; the new path, or "" with the reason in error.
std::string setAside(const std::string& path, const std::string& why, std::string& error);

// Every running editor keeps its unsaved work in a recovery file of its
// own, recovery-PID-DATE-TIME.tumbla, and holds an advisory lock on the
// lock file of the same name (.lock) while it runs. So two editors never
// write, restore or remove each other's work, and a file whose lock no one
// holds is the work of an editor that ended without removing it.
class recoveryClaim {
public:
    recoveryClaim() = default;
    recoveryClaim(const recoveryClaim&) = delete;
    recoveryClaim& operator=(const recoveryClaim&) = delete;
    ~recoveryClaim() { finish(); }

    // Takes a name no other editor has in the folder and locks it. False,
    // with the reason, when the lock file cannot be made; the recovery
    // file's name is then still the one to try.
    bool take(const std::string& folder, std::string& error);
    bool held() const { return ownLock.holds(); }
    const std::string& recoveryPath() const { return ownRecovery; }

    // The program ends: the lock file goes (the recovery file, if one was
    // written, stays for the next start), and the lock with it.
    void finish();
    // The lock goes as it does when the process dies, files left as they are.
    void release();

private:
    fileLock ownLock;
    std::string lockPath, ownRecovery;
};

// A recovery file no running editor holds, locked by this editor while it
// reads it, sets it aside or takes it over; the lock file goes with it.
class orphanRecovery {
public:
    orphanRecovery(std::string recoveryPath, std::string lockPath, fileLock taken, std::int64_t modified)
        : path(std::move(recoveryPath)), lock(std::move(lockPath)), held(std::move(taken)), modifiedNs(modified) {}
    orphanRecovery(orphanRecovery&& other) noexcept;
    orphanRecovery& operator=(orphanRecovery&& other) noexcept;
    ~orphanRecovery();

    std::string path;
    std::string lock;  // "" for a file that never had one
    fileLock held;
    std::int64_t modifiedNs = 0;

private:
    void letGo();  // the lock file and the lock go
};

// The recovery files in the folder whose editors no longer run, newest
// first, each locked; leftover lock files of such editors are removed.
std::vector<orphanRecovery> findOrphanRecoveries(const std::string& folder);

// Takes an orphan's file over as this editor's own recovery file. False,
// with the reason, when it cannot be renamed.
bool adoptRecovery(const orphanRecovery& orphan, const recoveryClaim& claim, std::string& error);

// One background write or removal of the recovery file at a time, a task
// of the runner it is handed (inline when that has no helpers). The job is
// the writer's from start until finished() hands it back, so the snapshot's
// memory is released on the editor's thread.
class recoveryWriter {
public:
    enum class action { write, remove };
    struct job {
        action what = action::write;
        figureSnapshot figure;
        sessionState session;
        std::string path;
        std::uint64_t version = 0;  // the figure's version it keeps
        // What it keeps (recoveryFingerprint): taken on the writer's thread
        // unless the job comes with it.
        std::optional<std::uint64_t> fingerprint;
        bool ok = false;
        std::string error;
    };

    recoveryWriter() = default;
    recoveryWriter(const recoveryWriter&) = delete;
    recoveryWriter& operator=(const recoveryWriter&) = delete;
    ~recoveryWriter() { wait(); }

    // The runner the jobs go to from now on; only while idle.
    void runOn(taskRunner& runner) { tasks = &runner; }

    bool busy() const { return holding; }
    bool ready() const { return holding && writing.idle(); }  // finished() would hand the job back
    void start(job next);          // only when not busy
    bool finished(job& done);      // the job, once done; false while it runs or when idle
    bool wait(job& done);          // waits for the job in hand; false when idle
    void wait();

private:
    static void perform(job& j);
    taskRunner* tasks = &inlineTasks();
    taskGroup writing;
    job current;
    bool holding = false;  // started, and not yet handed back
};

}  // namespace tumbla
