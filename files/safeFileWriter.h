// SPDX-License-Identifier: MIT
// Writing a text file so that a failure never damages what was there: the
// lines go to a temporary file beside the target, which is flushed to the
// disk and renamed over the target only when complete.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tumbla {

class safeFileWriter {
public:
    safeFileWriter() = default;
    safeFileWriter(const safeFileWriter&) = delete;
    safeFileWriter& operator=(const safeFileWriter&) = delete;
    ~safeFileWriter();

    // Starts the temporary file beside path (through symbolic links, beside
    // the file they name). False when it cannot be made; error() says why.
    bool open(const std::string& path);

    // The line's text; the caller then calls endLine.
    std::string& text() { return buffer; }
    void endLine();  // CR LF
    void line(std::string_view s);
    void integerLine(long long v);
    void realLine(double v);

    // A file that checks itself asks for this before its first line;
    // checksum() is then the CRC-32 of every byte written so far.
    void keepChecksum() { checksummed = true; }
    std::uint32_t checksum();

    // Puts the complete file in the target's place. False, with the target
    // as it was and the temporary file gone, when any write failed.
    bool commit();

    // Why open or commit failed, in words.
    const std::string& error() const { return why; }

private:
    static constexpr std::size_t bufferSize = 1 << 16;

    void flush();
    bool fail(const char* step, int code);  // step and code say why, when step is given

    std::string target, temporary;
    std::string buffer;
    int fd = -1;
    int failedWith = 0;  // the errno of the first failed write
    bool checksummed = false;
    std::uint32_t crc = 0;
    std::string why;
};

}  // namespace tumbla
