// SPDX-License-Identifier: MIT
// Writing a text file so that a failure never damages what was there: the
// lines go to a temporary file beside the target, which is flushed to the
// disk and renamed over the target only when complete.
#pragma once

#include <string>
#include <string_view>

#include "document/textLines.h"

namespace tumbla {

class safeFileWriter final : public textLines {
public:
    safeFileWriter() : textLines(bufferSize) {}
    safeFileWriter(const safeFileWriter&) = delete;
    safeFileWriter& operator=(const safeFileWriter&) = delete;
    ~safeFileWriter();

    // Starts the temporary file beside path (through symbolic links, beside
    // the file they name). False when it cannot be made; error() says why.
    bool open(const std::string& path);

    // Puts the complete file in the target's place. False, with the target
    // as it was and the temporary file gone, when any write failed.
    bool commit();

    // Why open or commit failed, in words.
    const std::string& error() const { return why; }

private:
    static constexpr std::size_t bufferSize = 1 << 16;

    void handOn(std::string_view block) override;
    bool fail(const char* step, int code);  // step and code say why, when step is given

    std::string target, temporary;
    int fd = -1;
    int failedWith = 0;  // the errno of the first failed write
    std::string why;
};

}  // namespace tumbla
