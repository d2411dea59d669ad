// SPDX-License-Identifier: MIT
#include "document/textLines.h"

#include "document/checksum.h"
#include "document/numberText.h"

namespace tumbla {

void textLines::endLine() {
    buffer += "\r\n";
    // Flushes once a block's worth is buffered; textInMemory passes the largest size_t as
    // blockSize, so its buffer never flushes here.
    if (buffer.size() >= blockSize) flush();
}

void textLines::line(std::string_view s) {
    buffer += s;
    endLine();
}

void textLines::integerLine(long long v) {
    appendIntegerText(buffer, v);
    endLine();
}

void textLines::realLine(double v) {
    appendRealText(buffer, v);
    endLine();
}

std::uint32_t textLines::checksum() {
    // Flushing first folds the bytes still in the buffer into the CRC before it is returned.
    flush();
    return crc;
}

void textLines::flush() {
    if (checksummed) crc = crc32Update(crc, buffer.data(), buffer.size());
    handOn(buffer);
    buffer.clear();
}

}  // namespace tumbla
