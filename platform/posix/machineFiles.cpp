// SPDX-License-Identifier: MIT
#include "platform/machineFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace tumbla {

namespace {

// Follows symbolic links from path to the file they finally name, so that
// saving through a link replaces the file it points to and the link stays.
// False for a loop of links.
bool resolveLinks(const std::string& path, std::string& target) {
    // Each pass follows one link. A path that is not a link, or that cannot be examined at all (it
    // may not exist yet), ends the walk and is itself the answer. After 40 links the walk is taken
    // to be a loop.
    target = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        // The buffer is the link's stated length plus 256 spare bytes, since the stated length can
        // be zero.
        std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
        ssize_t n = readlink(target.c_str(), to.data(), to.size());
        // A result that fills the whole buffer may have been cut short, so it is refused rather
        // than followed.
        if (n < 0 || static_cast<std::size_t>(n) >= to.size()) return false;
        to.resize(static_cast<std::size_t>(n));
        if (!to.empty() && to[0] == '/') {
            target = to;
        } else {
            // A relative link is read from the link's own folder: /home/a/fig.txt pointing to
            // ../b/fig.txt becomes /home/a/../b/fig.txt. A target without a slash takes the link
            // text as it is.
            std::size_t slash = target.rfind('/');
            target = slash == std::string::npos ? to : target.substr(0, slash + 1) + to;
        }
    }
    return false;
}

// "a/b/fig" gives "a/b", "/fig" gives "/" and a bare "fig" gives the current folder ".".
std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// With no slash, rfind's npos plus one wraps to 0, so the whole path is the name.
std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Temporary files are named after their target and the process that writes
// them: ".NAME.PID-N.tumbla-save". A save that was killed leaves its file
// behind; the next save of the same target removes those whose process has
// ended.
std::string temporaryPrefix(const std::string& target) {
    // Appended piece by piece: GCC 12 warns falsely of an overlap in "." + name.
    std::string prefix(1, '.');
    // For /x/fig.txt the prefix is ".fig.txt.". Another file's leftover such as
    // ".fig.txt.bak.12-0.tumbla-save" also starts with it, but the number parse in removeLeftovers
    // then rejects it.
    prefix += nameOf(target);
    prefix += '.';
    return prefix;
}
constexpr std::string_view temporarySuffix = ".tumbla-save";

void removeLeftovers(const std::string& folder, const std::string& target) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    const std::string prefix = temporaryPrefix(target);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix) || !name.ends_with(temporarySuffix)) continue;
        // The middle is "PID-N", e.g. "4312-0" from ".fig.txt.4312-0.tumbla-save".
        const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - temporarySuffix.size());
        int pid = 0;
        auto parsed = std::from_chars(middle.data(), middle.data() + middle.size(), pid);
        // The number must be followed by the dash. d_name ends in a NUL, so reading at parsed.ptr
        // stays inside the name.
        if (parsed.ec != std::errc{} || *parsed.ptr != '-' || pid <= 0) continue;
        // Signal 0 only checks for the process. Only ESRCH proves it gone; EPERM means it lives
        // under another user, so its file is kept.
        if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // still being written
        // Removed relative to the open folder, so the name is looked up in the folder being
        // listed.
        unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

// A write beyond the process's file size limit must fail like a full disk,
// not end the program with the figure unsaved. Asked at every save, since
// anything may have set the signal back.
void ignoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

}  // namespace

// Opens a temporary file beside the target; nothing touches the target until commit renames over
// it. A target that does not exist yet is allowed, and the save creates it.
bool atomicFile::open(const std::string& path) {
    if (path.empty()) {
        why = "no file name";
        return false;
    }
    if (!resolveLinks(path, target)) {
        why = "too many symbolic links";
        return false;
    }
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {  // a folder, a device, a pipe
        why = "not a regular file";
        return false;
    }
    // Whoever may write anything (root too) is refused a file its owner
    // made read-only, as the trusted editors do.
    if (exists && (st.st_mode & 0222) == 0) {
        why = "the file is read-only";
        return false;
    }
    ignoreFileSizeSignal();
    // Shared by every atomicFile in the process, so two saves of one target in the same process
    // get different names.
    static std::atomic<unsigned> counter{0};
    const std::string folder = folderOf(target);
    removeLeftovers(folder, target);
    // O_EXCL never opens an existing file. A taken name (EEXIST) moves on to the next number, and
    // any other error stops at once. After 100 taken names the open gives up.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "/" + temporaryPrefix(target) + std::to_string(getpid()) + "-" + std::to_string(counter++) +
                    std::string(temporarySuffix);
        // 0666 is narrowed by the process's umask; an old file's permissions are applied below.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        // errno here is the one left by the last failed open.
        why = "cannot create a file in " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (exists) {
        // The new file takes the old one's permissions (and owner, where
        // we may set it).
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
        }
        // 07777 keeps the permission bits with setuid, setgid and sticky, and drops the file-type
        // bits. A failure here deletes the temporary file.
        if (fchmod(fd, st.st_mode & 07777) != 0) return fail("cannot give the new file the old one's permissions", errno);
    }
    return true;
}

atomicFile::~atomicFile() {
    // Dropped without commit, the temporary file is closed and deleted, and the target stays as it
    // was. The null step leaves why unchanged.
    if (fd >= 0) fail(nullptr, 0);
}

bool atomicFile::commit() {
    // An error recorded by write is reported only here, and it discards the file.
    if (failedWith != 0) return fail("writing failed", failedWith);
    // Flushed before the rename, so the target's name never points at data still unwritten.
    if (fsync(fd) != 0) return fail("writing to the disk failed", errno);
    int closing = fd;
    // fd is cleared before closing, so fail and the destructor never close it a second time.
    fd = -1;
    // rename replaces the target in one step: a reader sees the whole old file or the whole new
    // one. The close result is checked as well, so an error reported by close also stops the
    // rename.
    if (close(closing) != 0 || rename(temporary.c_str(), target.c_str()) != 0) {
        why = std::string("cannot put the new file in place: ") + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; the file is in place either way.
    int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

// Loops over short writes, and a write of zero bytes counts as a full disk. After the first
// failure further writes do nothing, and the error waits in failedWith for commit.
void atomicFile::write(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0 && failedWith == 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failedWith = n < 0 ? errno : ENOSPC;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Returns false so that a caller can write "return fail(...)". A null step leaves why as it was.
bool atomicFile::fail(const char* step, int code) {
    if (step != nullptr) why = std::string(step) + ": " + std::strerror(code);
    if (fd >= 0) close(fd);
    fd = -1;
    unlink(temporary.c_str());
    return false;
}

regularFileReader::~regularFileReader() {
    if (fd >= 0) close(fd);
}

// Opened without blocking, so that a named pipe, which would otherwise wait for a writer, is
// examined and refused. Reads become blocking again only once the file is known to be regular.
bool regularFileReader::open(const std::string& path, std::string& problem) {
    if (path.empty()) {
        problem = "no file was chosen";
        return false;
    }
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "not a regular file";
        close(fd);
        fd = -1;
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // An empty file leaves bytes at its earlier value.
    if (st.st_size > 0) bytes = static_cast<std::uint64_t>(st.st_size);
    return true;
}

std::ptrdiff_t regularFileReader::read(char* into, std::size_t most) {
    for (;;) {
        const ssize_t n = ::read(fd, into, most);
        if (n < 0 && errno == EINTR) continue;
        // The error is kept for failure(). The return is -1 for an error, 0 at the end and
        // otherwise the count read.
        if (n < 0) failedWith = errno;
        return n < 0 ? -1 : n;
    }
}

bool regularFileReader::readAt(char* into, std::size_t want, std::uint64_t from, std::string& error) {
    std::size_t got = 0;
    while (got < want) {
        // pread leaves the file offset alone, so read's sequential position is undisturbed.
        // Example: wanting 100 bytes from 4000, a first read of 60 asks next for 40 at 4060.
        const ssize_t n = pread(fd, into + got, want - got, static_cast<off_t>(from + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Zero bytes before want is reached means the file ended early.
            error = n < 0 ? std::strerror(errno) : "the file became shorter while it was read";
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::string regularFileReader::failure() const { return failedWith != 0 ? std::strerror(failedWith) : ""; }

// Half of the smaller of physical memory and the address-space and data limits. Example: 16 GiB of
// memory with a 2 GiB address-space limit gives 1 GiB. Without a page count it starts from 4 GiB.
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

bool pathExists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling link counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

bool pathMissing(const std::string& path) {
    struct stat st;
    // Only ENOENT counts as missing. A path that cannot be examined for another reason, such as a
    // forbidden folder, passes neither this test nor pathExists.
    return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool modifiedAt(const std::string& path, std::int64_t& nanoseconds) {
    struct stat st;
    // Taken from the link itself when path is a link.
    if (lstat(path.c_str(), &st) != 0) return false;
    // Example: 2 s and 5 ns give 2000000005.
    nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// Every name readdir gives, "." and ".." included, in its order; an unreadable folder gives none.
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
}

bool makeFolders(const std::string& folder, std::string& error) {
    // Makes each prefix that ends before a slash, then the whole path: "/a/b" tries "/a", then
    // "/a/b". Starting at 1 skips the root.
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        // An existing part is accepted here; whether it is a folder is checked once at the end.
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

bool renameFile(const std::string& from, const std::string& to, std::string& error) {
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    error = std::strerror(errno);
    return false;
}

bool removeFile(const std::string& path, std::string& error) {
    // A file already gone counts as removed.
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    error = std::strerror(errno);
    return false;
}

bool moveToFreeName(const std::string& from, const std::string& to, bool& taken, std::string& error) {
    taken = false;
    // A hard link never replaces a file; the old name goes only once the
    // new one stands.
    if (::link(from.c_str(), to.c_str()) == 0) {
        // Both names stand here, so removing the old one finishes the move.
        unlink(from.c_str());
        return true;
    }
    // Where links cannot be made (some file systems), a rename that checks
    // first.
    if (errno == EEXIST || pathExists(to)) {
        taken = true;
        return false;
    }
    return renameFile(from, to, error);
}

fileLock::fileLock(fileLock&& other) noexcept : fd(std::exchange(other.fd, -1)) {}

fileLock& fileLock::operator=(fileLock&& other) noexcept {
    if (this != &other) {
        release();
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

fileLock::outcome fileLock::create(const std::string& path, std::string& error) {
    release();
    // O_EXCL tells a lock file already there (exists) from one made now; O_NOFOLLOW refuses a
    // symbolic link at path.
    const int made = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (made < 0 && errno == EEXIST) return outcome::exists;
    if (made < 0) {
        error = std::strerror(errno);
        return outcome::failed;
    }
    // LOCK_NB turns a lock held elsewhere into an immediate held outcome instead of a wait. The
    // file just made stays on disk.
    if (flock(made, LOCK_EX | LOCK_NB) != 0) {
        close(made);
        return outcome::held;
    }
    fd = made;
    return outcome::locked;
}

fileLock::outcome fileLock::lockExisting(const std::string& path) {
    release();
    const int opened = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    // Any failure to open other than absence is reported as held.
    if (opened < 0) return errno == ENOENT ? outcome::missing : outcome::held;
    if (flock(opened, LOCK_EX | LOCK_NB) != 0) {
        close(opened);
        return outcome::held;
    }
    fd = opened;
    return outcome::locked;
}

// Closing the descriptor is what gives up the flock lock.
void fileLock::release() {
    if (fd >= 0) close(fd);
    fd = -1;
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one both give "".
    return value != nullptr ? value : "";
}

std::string userDatabaseHome() {
    // The home folder from the password database, regardless of HOME.
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) return user->pw_dir;
    return "";
}

int processId() { return static_cast<int>(getpid()); }

std::string localTimeStamp() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp is fifteen characters, well within the buffer.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

void tellOnStandardError(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace tumbla
