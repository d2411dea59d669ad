// SPDX-License-Identifier: MIT
#include "files/recoveryFile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

#include "document/numberText.h"
#include "editing/view.h"
#include "files/figureFile.h"
#include "files/safeFileWriter.h"

namespace tumbla {

namespace {

// Every name this file makes or recognises starts with this stem: claimed names, set-aside names
// and the names that isRecoveryName accepts.
constexpr std::string_view recoveryStem = "recovery";
// A lock file's name is its recovery file's name with the figure extension swapped for this one.
constexpr std::string_view lockExtension = ".lock";

// A regular file read at any place.
class fileAtPlaces final : public placedSource {
public:
    // Only a reference is kept, so the reader must outlive this object; in readRecoveryExtras both
    // are locals and this one is declared after the reader, so it goes first.
    explicit fileAtPlaces(regularFileReader& file) : file(file) {}
    bool readAt(char* into, std::size_t want, std::uint64_t from, std::string& error) override {
        return file.readAt(into, want, from, error);
    }

private:
    regularFileReader& file;
};

}  // namespace

// The snapshot reaches the path only through commit, so a failure at open or commit leaves
// whatever file was there before.
bool writeRecoveryFile(const figureSnapshot& figure, const sessionState& session, const std::string& path,
                       std::string& error) {
    safeFileWriter out;
    if (!out.open(path)) {
        error = out.error();
        return false;
    }
    // No result is checked here: the writer's own rule is that commit returns false when any write
    // failed.
    writeRecoveryText(out, figure, session);
    if (!out.commit()) {
        error = out.error();
        return false;
    }
    return true;
}

recoveryFound readRecoveryExtras(const std::string& path, recoveryExtras& extras, std::string& error,
                                 const recoveryReading& how) {
    // A missing file is reported as none, not damaged, so a start with no recovery file has
    // nothing to report.
    if (pathMissing(path)) return recoveryFound::none;
    regularFileReader file;
    if (!file.open(path, error)) return recoveryFound::damaged;
    fileAtPlaces bytes(file);
    // The zoom bounds go to the format reader with the extras it reads.
    return readRecoveryText(bytes, file.size(), extras, error, how, {zoomLowest, zoomHighest});
}

// Only text that parses completely counts: "0.5" gives 500, while "10s", "0", "-3" or "90000" fall
// back to 30000.
int autosavePeriodMillisecs() {
    constexpr int standard = 30000;
    const std::string text = environmentValue("TUMBLA_AUTOSAVE_SECONDS");
    if (text.empty()) return standard;
    double seconds = 0.0;
    auto r = realFromChars(text.data(), text.data() + text.size(), seconds);
    // The form !(seconds > 0.0) also turns away NaN, which every comparison rejects; the 86400 cap
    // keeps the product at most 86,400,000, within int.
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size() || !(seconds > 0.0) || seconds > 86400.0)
        return standard;
    return static_cast<int>(seconds * 1000.0);
}

std::string defaultRecoveryFolder() {
    // With XDG_STATE_HOME set to "/s", the result is "/s/tumbla".
    const std::string state = environmentValue("XDG_STATE_HOME");
    // The base directory specification: a relative path is to be ignored.
    if (state.starts_with('/')) return state + "/tumbla";
    // When HOME is empty, the user database is asked next; if both are empty, the result is "".
    std::string homeFolder = environmentValue("HOME");
    if (homeFolder.empty()) homeFolder = userDatabaseHome();
    if (homeFolder.empty()) return "";
    return homeFolder + "/.local/state/tumbla";
}

namespace {

// "/a/b/f" gives "/a/b", "f" gives ".", and "/f" gives "", so that setAside builds "/recovery-…".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// recovery.tumbla (kept by editors that shared one file), or
// recovery-PID-DATE-TIME.tumbla; set-aside and damaged files start with a
// word after "recovery-", and a writer's temporary files with a dot.
bool isRecoveryName(std::string_view name) {
    // A name passes only with the stem in front and the figure extension at the end.
    const std::string extension(figureFileExtension);
    if (!name.starts_with(recoveryStem) || !name.ends_with(extension)) return false;
    const std::string_view middle = name.substr(recoveryStem.size(), name.size() - recoveryStem.size() - extension.size());
    // Between them there is either nothing or '-' plus a digit, which is the process id of a
    // claimed name. "-damaged-…" and "-set-aside-…" fail this test, so set-aside files are never
    // taken for orphans.
    return middle.empty() || (middle.size() >= 2 && middle[0] == '-' && middle[1] >= '0' && middle[1] <= '9');
}

std::string lockPathOf(const std::string& recoveryPath) {
    // The caller must pass a path that ends in the figure extension, because exactly that many
    // characters are cut off.
    return recoveryPath.substr(0, recoveryPath.size() - figureFileExtension.size()) + std::string(lockExtension);
}

}  // namespace

std::string setAside(const std::string& path, const std::string& why, std::string& error) {
    // One stamp serves all tries; only the counter suffix changes between them.
    const std::string stamp = localTimeStamp();
    const std::string extension(figureFileExtension);
    const std::string stem = folderOf(path) + "/" + std::string(recoveryStem);
    // The first try has no suffix, then "-2" up to "-999".
    for (int n = 1; n < 1000; ++n) {
        std::string aside = stem + "-" + why + "-" + stamp;
        if (n > 1) {
            aside += '-';
            aside += std::to_string(n);
        }
        aside += extension;
        bool taken = false;
        // Only a name already taken moves on to the next try; any other failure ends the loop with
        // "" and the reason that moveToFreeName left in error.
        if (moveToFreeName(path, aside, taken, error)) return aside;
        if (taken) continue;
        return "";
    }
    error = "no free name beside it";
    return "";
}

bool recoveryClaim::take(const std::string& folder, std::string& error) {
    // An earlier claim is given up first, removing its lock file.
    finish();
    // The counter is shared by every claim in the process, so two editors with the same process id
    // and stamp still get different names.
    static int taken = 0;  // editors of one process (the tests) take names in turn
    const std::string stem =
        folder + "/" + std::string(recoveryStem) + "-" + std::to_string(processId()) + "-" + localTimeStamp();
    for (int n = 1; n < 1000; ++n) {
        const std::string name = stem + "-" + std::to_string(++taken);
        const std::string lock = name + std::string(lockExtension);
        const std::string recovery = name + std::string(figureFileExtension);
        std::string why;
        const fileLock::outcome made = ownLock.create(lock, why);
        if (made == fileLock::outcome::exists) continue;
        // On failure the name is still kept in ownRecovery, so recoveryPath() gives writes a path
        // to try.
        if (made == fileLock::outcome::failed) {
            // Writes still try this name, and say why they fail.
            error = lock + ": " + why;
            ownRecovery = recovery;
            return false;
        }
        // Any outcome other than locked, or a recovery file already under the name, means the name
        // is not free: the lock is released and its file removed.
        if (made != fileLock::outcome::locked || pathExists(recovery)) {
            // Someone else's after all: leave it to them.
            ownLock.release();
            removeFile(lock, why);
            continue;
        }
        lockPath = lock;
        ownRecovery = recovery;
        return true;
    }
    error = "no free name in " + folder;
    return false;
}

void recoveryClaim::finish() {
    // Does nothing when no lock is held, so calling it twice, or after release, is harmless.
    if (!ownLock.holds()) return;
    std::string ignored;
    // The lock file is removed while the lock is still held, as letGo does.
    removeFile(lockPath, ignored);
    release();
}

// The lock is released but the lock file stays, just as after a kill; findOrphanRecoveries later
// cleans such leftovers up.
void recoveryClaim::release() { ownLock.release(); }

orphanRecovery::orphanRecovery(orphanRecovery&& other) noexcept
    : path(std::move(other.path)), lock(std::move(other.lock)), held(std::move(other.held)),
      modifiedNs(other.modifiedNs) {}

orphanRecovery& orphanRecovery::operator=(orphanRecovery&& other) noexcept {
    // The self-check keeps letGo from removing the very lock that is about to be kept; otherwise
    // whatever this object held goes before the other's lock moves in.
    if (this != &other) {
        letGo();
        path = std::move(other.path);
        lock = std::move(other.lock);
        held = std::move(other.held);
        modifiedNs = other.modifiedNs;
    }
    return *this;
}

orphanRecovery::~orphanRecovery() { letGo(); }

void orphanRecovery::letGo() {
    if (!held.holds()) return;
    // Removed while still held, so no other editor takes the lock of a file
    // this one has just moved away.
    std::string ignored;
    removeFile(lock, ignored);
    held.release();
}

std::vector<orphanRecovery> findOrphanRecoveries(const std::string& folder) {
    std::vector<orphanRecovery> found;
    std::vector<std::string> lockNames;
    std::vector<std::string> recoveryNames;
    // Each entry can land in at most one of the two lists, since a name cannot end in both the
    // figure extension and ".lock".
    for (const std::string& entry : folderEntries(folder)) {
        const std::string_view name = entry;
        if (isRecoveryName(name)) recoveryNames.emplace_back(name);
        const std::string asRecovery =
            name.ends_with(lockExtension)
                ? std::string(name.substr(0, name.size() - lockExtension.size())) + std::string(figureFileExtension)
                : "";
        if (!asRecovery.empty() && isRecoveryName(asRecovery)) lockNames.emplace_back(name);
    }
    for (const std::string& name : recoveryNames) {
        const std::string path = folder + "/" + name;
        const std::string lock = lockPathOf(path);
        fileLock taken;
        // A lock held elsewhere means a running editor; any outcome other than held or locked
        // still adds the orphan, but with no lock path.
        const fileLock::outcome locked = taken.lockExisting(lock);
        if (locked == fileLock::outcome::held) continue;  // its editor is running
        std::int64_t modified = 0;
        // A file whose modification time cannot be read is skipped.
        if (!modifiedAt(path, modified)) continue;
        const bool hasLock = locked == fileLock::outcome::locked;
        found.emplace_back(path, hasLock ? lock : "", std::move(taken), modified);
    }
    // An editor that ended without unsaved work and without removing its
    // lock file (a kill) leaves the lock file alone.
    for (const std::string& name : lockNames) {
        const std::string lock = folder + "/" + name;
        const std::string recovery = lock.substr(0, lock.size() - lockExtension.size()) + std::string(figureFileExtension);
        // Lock files that still have a recovery file were already handled in the first pass.
        if (pathExists(recovery)) continue;
        fileLock taken;
        if (taken.lockExisting(lock) != fileLock::outcome::locked) continue;
        std::string ignored;
        // Existence is checked again once the lock is taken, so a recovery file that appeared in
        // between keeps its lock file.
        if (!pathExists(recovery)) removeFile(lock, ignored);
    }
    // Newest first; equal times are ordered by path, descending, so the order does not depend on
    // the folder listing.
    std::sort(found.begin(), found.end(), [](const orphanRecovery& a, const orphanRecovery& b) {
        return a.modifiedNs != b.modifiedNs ? a.modifiedNs > b.modifiedNs : a.path > b.path;
    });
    return found;
}

bool adoptRecovery(const orphanRecovery& orphan, const recoveryClaim& claim, std::string& error) {
    // Only the recovery file is renamed; the orphan keeps its lock, and its lock file goes when
    // the orphan lets go.
    return renameFile(orphan.path, claim.recoveryPath(), error);
}

void recoveryWriter::perform(job& j) {
    if (j.what == action::write) {
        // The fingerprint is computed on the runner's thread only when the job did not bring one.
        if (!j.fingerprint) j.fingerprint = recoveryFingerprint(j.figure, j.session);
        j.ok = writeRecoveryFile(j.figure, j.session, j.path, j.error);
    } else {
        j.ok = removeFile(j.path, j.error);
    }
}

void recoveryWriter::start(job next) {
    // The job stays in a member because the task captures this; the destructor's wait keeps the
    // writer alive until the task has run.
    current = std::move(next);
    holding = true;
    tasks->enqueue(writing, [this] { perform(current); });
}

bool recoveryWriter::finished(job& out) {
    // Never blocks: wait is reached only once the group is idle, so it returns at once.
    if (!holding || !writing.idle()) return false;
    return wait(out);
}

bool recoveryWriter::wait(job& out) {
    if (!holding) return false;
    tasks->wait(writing);
    out = std::move(current);
    // Reset to a fresh job so that nothing moved-from stays in the member.
    current = job{};
    holding = false;
    return true;
}

void recoveryWriter::wait() {
    job ignored;
    wait(ignored);
}

}  // namespace tumbla
