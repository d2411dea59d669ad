// SPDX-License-Identifier: MIT
// Lines of text as figure files have them (CR LF), gathered in a buffer
// that is handed on a block at a time, to a file or kept in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tumbla {

class textLines {
public:
    textLines(const textLines&) = delete;
    textLines& operator=(const textLines&) = delete;

    // The line's text; the caller then calls endLine.
    std::string& text() { return buffer; }
    void endLine();  // CR LF
    void line(std::string_view s);
    void integerLine(long long v);
    void realLine(double v);

    // A text that checks itself asks for this before its first line;
    // checksum() is then the CRC-32 of every byte written so far.
    void keepChecksum() { checksummed = true; }
    std::uint32_t checksum();

protected:
    // Lines are handed on once the buffer holds a block of them.
    explicit textLines(std::size_t blockSize) : blockSize(blockSize) {}
    ~textLines() = default;

    // Hands the buffered lines on and empties the buffer.
    void flush();
    // Where the lines go; a text kept in memory hands nothing on.
    virtual void handOn(std::string_view block) = 0;
    void reserveBlock() { buffer.reserve(blockSize + 1024); }

    std::string buffer;

private:
    std::size_t blockSize;
    bool checksummed = false;
    std::uint32_t crc = 0;
};

// Lines kept whole in memory (a figure's text for the clipboard).
class textInMemory final : public textLines {
public:
    textInMemory() : textLines(~std::size_t{0}) {}
    std::string take() { return std::move(buffer); }

private:
    void handOn(std::string_view) override {}
};

}  // namespace tumbla
