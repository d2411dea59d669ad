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

}  // namespace tumbla
