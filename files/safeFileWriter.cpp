// SPDX-License-Identifier: MIT
#include "files/safeFileWriter.h"

namespace tumbla {

bool safeFileWriter::open(const std::string& path) {
    if (!file.open(path)) return false;
    // A block is reserved only after the temporary file exists.
    reserveBlock();
    return true;
}

bool safeFileWriter::commit() {
    // Buffered lines are flushed first; otherwise the file's tail would be missing.
    flush();
    return file.commit();
}

void safeFileWriter::handOn(std::string_view block) { file.write(block); }

}  // namespace tumbla
