// SPDX-License-Identifier: MIT
#include "files/recoveryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

#include "document/numberText.h"
#include "editing/view.h"
#include "files/figureFile.h"
#include "files/safeFileWriter.h"

namespace tumbla {

namespace {

constexpr std::string_view recoveryStem = "recovery";
constexpr std::string_view lockExtension = ".lock";

// A regular file read at any place.
class fileAtPlaces final : public placedSource {
public:
    explicit fileAtPlaces(int fd) : fd(fd) {}
    bool readAt(char* into, std::size_t want, std::uint64_t from, std::string& error) override {
        std::size_t got = 0;
        while (got < want) {
            const ssize_t n = pread(fd, into + got, want - got, static_cast<off_t>(from + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = n < 0 ? std::strerror(errno) : "the file became shorter while it was read";
                return false;
            }
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int fd;
};

}  // namespace

bool writeRecoveryFile(const figureSnapshot& figure, const sessionState& session, const std::string& path,
                       std::string& error) {
    safeFileWriter out;
    if (!out.open(path)) {
        error = out.error();
        return false;
    }
    writeRecoveryText(out, figure, session);
    if (!out.commit()) {
        error = out.error();
        return false;
    }
    return true;
}

recoveryFound readRecoveryExtras(const std::string& path, recoveryExtras& extras, std::string& error,
                                 const recoveryReading& how) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return recoveryFound::none;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return recoveryFound::damaged;
    }
    recoveryFound found = recoveryFound::damaged;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file";
    } else {
        fileAtPlaces bytes(fd);
        found = readRecoveryText(bytes, static_cast<std::uint64_t>(st.st_size), extras, error, how,
                                 {zoomLowest, zoomHighest});
    }
    close(fd);
    return found;
}

int autosavePeriodMillisecs() {
    constexpr int standard = 30000;
    const char* text = std::getenv("TUMBLA_AUTOSAVE_SECONDS");
    if (text == nullptr) return standard;
    double seconds = 0.0;
    auto r = realFromChars(text, text + std::strlen(text), seconds);
    if (r.ec != std::errc{} || *r.ptr != '\0' || !(seconds > 0.0) || seconds > 86400.0) return standard;
    return static_cast<int>(seconds * 1000.0);
}

std::string defaultRecoveryFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // The base directory specification: a relative path is to be ignored.
    if (state != nullptr && state[0] == '/') return std::string(state) + "/tumbla";
    const char* home = std::getenv("HOME");
    std::string homeFolder = home != nullptr ? home : "";
    if (homeFolder.empty()) {
        if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) homeFolder = user->pw_dir;
    }
    if (homeFolder.empty()) return "";
    return homeFolder + "/.local/state/tumbla";
}

bool makeFolders(const std::string& folder, std::string& error) {
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = folder + ": not a folder";
        return false;
    }
    return true;
}

namespace {

std::string timeStamp() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// recovery.tumbla (kept by editors that shared one file), or
// recovery-PID-DATE-TIME.tumbla; set-aside and damaged files start with a
// word after "recovery-", and a writer's temporary files with a dot.
bool isRecoveryName(std::string_view name) {
    const std::string extension(figureFileExtension);
    if (!name.starts_with(recoveryStem) || !name.ends_with(extension)) return false;
    const std::string_view middle = name.substr(recoveryStem.size(), name.size() - recoveryStem.size() - extension.size());
    return middle.empty() || (middle.size() >= 2 && middle[0] == '-' && middle[1] >= '0' && middle[1] <= '9');
}

std::string lockPathOf(const std::string& recoveryPath) {
    return recoveryPath.substr(0, recoveryPath.size() - figureFileExtension.size()) + std::string(lockExtension);
}

// The lock of a recovery file, taken without waiting: the descriptor, -1
// when a running editor holds it, -2 when there is no lock file.
int tryLock(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? -2 : -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::int64_t modifiedNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

std::string setAside(const std::string& path, const std::string& why, std::string& error) {
    const std::string stamp = timeStamp();
    const std::string extension(figureFileExtension);
    const std::string stem = folderOf(path) + "/" + std::string(recoveryStem);
    for (int n = 1; n < 1000; ++n) {
        std::string aside = stem + "-" + why + "-" + stamp;
        if (n > 1) {
            aside += '-';
            aside += std::to_string(n);
        }
        aside += extension;
        // A hard link never replaces a file; the old name goes only
        // once the new one stands.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            unlink(path.c_str());
            return aside;
        }
        if (errno == EEXIST) continue;
        // Where links cannot be made (some file systems), a rename that
        // checks first.
        struct stat st;
        if (lstat(aside.c_str(), &st) == 0) continue;
        if (rename(path.c_str(), aside.c_str()) == 0) return aside;
        error = std::strerror(errno);
        return "";
    }
    error = "no free name beside it";
    return "";
}

bool recoveryClaim::take(const std::string& folder, std::string& error) {
    finish();
    static int taken = 0;  // editors of one process (the tests) take names in turn
    const std::string stem =
        folder + "/" + std::string(recoveryStem) + "-" + std::to_string(getpid()) + "-" + timeStamp();
    for (int n = 1; n < 1000; ++n) {
        const std::string name = stem + "-" + std::to_string(++taken);
        const std::string lock = name + std::string(lockExtension);
        const std::string recovery = name + std::string(figureFileExtension);
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            // Writes still try this name, and say why they fail.
            error = lock + ": " + std::strerror(errno);
            ownRecovery = recovery;
            return false;
        }
        struct stat st;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || lstat(recovery.c_str(), &st) == 0) {
            // Someone else's after all: leave it to them.
            close(fd);
            unlink(lock.c_str());
            continue;
        }
        lockFd = fd;
        lockPath = lock;
        ownRecovery = recovery;
        return true;
    }
    error = "no free name in " + folder;
    return false;
}

void recoveryClaim::finish() {
    if (lockFd < 0) return;
    unlink(lockPath.c_str());
    release();
}

void recoveryClaim::release() {
    if (lockFd >= 0) close(lockFd);
    lockFd = -1;
}

orphanRecovery::orphanRecovery(orphanRecovery&& other) noexcept
    : path(std::move(other.path)), lock(std::move(other.lock)), fd(std::exchange(other.fd, -1)),
      modifiedNs(other.modifiedNs) {}

orphanRecovery& orphanRecovery::operator=(orphanRecovery&& other) noexcept {
    if (this != &other) {
        letGo();
        path = std::move(other.path);
        lock = std::move(other.lock);
        fd = std::exchange(other.fd, -1);
        modifiedNs = other.modifiedNs;
    }
    return *this;
}

orphanRecovery::~orphanRecovery() { letGo(); }

void orphanRecovery::letGo() {
    if (fd < 0) return;
    // Removed while still held, so no other editor takes the lock of a file
    // this one has just moved away.
    unlink(lock.c_str());
    close(fd);
    fd = -1;
}

std::vector<orphanRecovery> findOrphanRecoveries(const std::string& folder) {
    std::vector<orphanRecovery> found;
    std::vector<std::string> lockNames;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return found;
    std::vector<std::string> recoveryNames;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (isRecoveryName(name)) recoveryNames.emplace_back(name);
        const std::string asRecovery =
            name.ends_with(lockExtension)
                ? std::string(name.substr(0, name.size() - lockExtension.size())) + std::string(figureFileExtension)
                : "";
        if (!asRecovery.empty() && isRecoveryName(asRecovery)) lockNames.emplace_back(name);
    }
    closedir(dir);
    for (const std::string& name : recoveryNames) {
        const std::string path = folder + "/" + name;
        const std::string lock = lockPathOf(path);
        const int fd = tryLock(lock);
        if (fd == -1) continue;  // its editor is running
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            if (fd >= 0) close(fd);
            continue;
        }
        found.emplace_back(path, fd >= 0 ? lock : "", fd, modifiedNs(st));
    }
    // An editor that ended without unsaved work and without removing its
    // lock file (a kill) leaves the lock file alone.
    for (const std::string& name : lockNames) {
        const std::string lock = folder + "/" + name;
        const std::string recovery = lock.substr(0, lock.size() - lockExtension.size()) + std::string(figureFileExtension);
        struct stat st;
        if (lstat(recovery.c_str(), &st) == 0) continue;
        const int fd = tryLock(lock);
        if (fd < 0) continue;
        if (lstat(recovery.c_str(), &st) != 0) unlink(lock.c_str());
        close(fd);
    }
    std::sort(found.begin(), found.end(), [](const orphanRecovery& a, const orphanRecovery& b) {
        return a.modifiedNs != b.modifiedNs ? a.modifiedNs > b.modifiedNs : a.path > b.path;
    });
    return found;
}

bool adoptRecovery(const orphanRecovery& orphan, const recoveryClaim& claim, std::string& error) {
    if (rename(orphan.path.c_str(), claim.recoveryPath().c_str()) == 0) return true;
    error = std::strerror(errno);
    return false;
}

void recoveryWriter::perform(job& j) {
    if (j.what == action::write) {
        if (!j.fingerprint) j.fingerprint = recoveryFingerprint(j.figure, j.session);
        j.ok = writeRecoveryFile(j.figure, j.session, j.path, j.error);
    } else {
        j.ok = unlink(j.path.c_str()) == 0 || errno == ENOENT;
        if (!j.ok) j.error = std::strerror(errno);
    }
}

void recoveryWriter::start(job next) {
    current = std::move(next);
    holding = true;
    tasks->enqueue(writing, [this] { perform(current); });
}

bool recoveryWriter::finished(job& out) {
    if (!holding || !writing.idle()) return false;
    return wait(out);
}

bool recoveryWriter::wait(job& out) {
    if (!holding) return false;
    tasks->wait(writing);
    out = std::move(current);
    current = job{};
    holding = false;
    return true;
}

void recoveryWriter::wait() {
    job ignored;
    wait(ignored);
}

}  // namespace tumbla
