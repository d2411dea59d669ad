// SPDX-License-Identifier: MIT
// Writing a text file so that a failure never damages what was there: the
// lines go to a temporary file beside the target, which is flushed to the
// disk and renamed over the target only when complete.
#pragma once

#include <string>
#include <string_view>

#include "document/textLines.h"
#include "platform/machineFiles.h"

namespace tumbla {

class safeFileWriter final : public textLines {
public:
    safeFileWriter() : textLines(bufferSize) {}
    safeFileWriter(const safeFileWriter&) = delete;
    safeFileWriter& operator=(const safeFileWriter&) = delete;

    // Starts the temporary file beside path (through symbolic links, beside
    // the file they name). False when it cannot be made; error() says why.
    bool open(const std::string& path);

    // Puts the complete file in the target's place. False, with the target
    // as it was and the temporary file gone, when any write failed.
    bool commit();

    // Why open or commit failed, in words.
    const std::string& error() const { return file.error(); }

private:
    static constexpr std::size_t bufferSize = 1 << 16;

    void handOn(std::string_view block) override;

    atomicFile file;  // one never committed leaves no temporary file
};

}  // namespace tumbla
