// SPDX-License-Identifier: MIT
// The machine's files, as the file commands need them: a file put in its
// target's place only once it is whole, a regular file read to its end, and
// how much memory a read may take. The desktop's and the runner's are in
// posix/; nothing above platform/ touches a file any other way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tumbla {

// A file written so that a failure never damages what was there: the bytes
// go to a temporary file beside the target, which is flushed to the disk and
// renamed over the target only when complete.
class atomicFile {
public:
    atomicFile() = default;
    atomicFile(const atomicFile&) = delete;
    atomicFile& operator=(const atomicFile&) = delete;
    ~atomicFile();  // one never committed leaves no temporary file

    // Starts the temporary file beside path (through symbolic links, beside
    // the file they name). False when it cannot be made; error() says why.
    bool open(const std::string& path);
    // Appends the bytes; after a failed write the rest are dropped and
    // commit fails.
    void write(std::string_view bytes);
    // Puts the complete file in the target's place. False, with the target
    // as it was and the temporary file gone, when any write failed.
    bool commit();
    // Why open or commit failed, in words.
    const std::string& error() const { return why; }

private:
    bool fail(const char* step, int code);  // step and code say why, when step is given

    std::string target, temporary;
    int fd = -1;
    int failedWith = 0;  // the errno of the first failed write
    std::string why;
};

// A regular file's bytes, read until its end or a failed read.
class regularFileReader {
public:
    regularFileReader() = default;
    regularFileReader(const regularFileReader&) = delete;
    regularFileReader& operator=(const regularFileReader&) = delete;
    ~regularFileReader();

    // Opens a regular file for reading; false, and why, for anything else.
    // Not blocking on the open keeps a named pipe from stalling the editor;
    // devices and pipes are refused since they can stream without end.
    bool open(const std::string& path, std::string& problem);
    std::ptrdiff_t read(char* into, std::size_t most);  // -1 when the read failed
    // Exactly want bytes from the place given; false, and why, when the file
    // ends before them or the read fails.
    bool readAt(char* into, std::size_t want, std::uint64_t from, std::string& error);
    std::uint64_t size() const { return bytes; }        // as the file was when opened
    // Why the read that failed did, in words; "" when none did.
    std::string failure() const;

private:
    int fd = -1;
    std::uint64_t bytes = 0;
    int failedWith = 0;
};

// Half of the machine's memory, or of the process's own limit where one is set.
std::size_t memoryShare();

// Whether anything, a symbolic link included, stands at the path; and
// whether the path is known to hold nothing (not merely unreachable).
bool pathExists(const std::string& path);
bool pathMissing(const std::string& path);
// When what stands at the path (a link itself) last changed, in nanoseconds;
// false when nothing does.
bool modifiedAt(const std::string& path, std::int64_t& nanoseconds);
// The names in a folder, in the folder's own order; none when it cannot be read.
std::vector<std::string> folderEntries(const std::string& folder);
// Makes the folder and the folders above it, new ones for the user alone.
// False, with the reason, when it cannot be made.
bool makeFolders(const std::string& folder, std::string& error);
bool renameFile(const std::string& from, const std::string& to, std::string& error);  // false, and why
// Removes a file; one already gone counts as removed. False, and why.
bool removeFile(const std::string& path, std::string& error);
// Gives the file the new name and takes the old one away, never replacing
// anything: false with taken set when something has the new name already,
// else false with why.
bool moveToFreeName(const std::string& from, const std::string& to, bool& taken, std::string& error);

// An advisory lock on a lock file, which no other process can take while
// this one holds it; it goes when let go or when the process ends.
class fileLock {
public:
    // held: by another process; exists: create found the name taken.
    enum class outcome { locked, held, missing, exists, failed };
    fileLock() = default;
    fileLock(fileLock&& other) noexcept;
    fileLock& operator=(fileLock&& other) noexcept;
    ~fileLock() { release(); }

    // A new lock file (for the user alone, never through a link), locked.
    // failed: why in error.
    outcome create(const std::string& path, std::string& error);
    // The lock of a lock file that is there, taken without waiting.
    outcome lockExisting(const std::string& path);
    bool holds() const { return fd >= 0; }
    void release();

private:
    int fd = -1;
};

// The process's environment: the value, "" when it is not set.
std::string environmentValue(const char* name);
// The user's home folder as the user database has it; "" when it has none.
std::string userDatabaseHome();
int processId();
// Now, in local time: YYYYMMDD-HHMMSS.
std::string localTimeStamp();
// A line for the user on the standard error, where no window can show it.
void tellOnStandardError(const std::string& line);

}  // namespace tumbla
