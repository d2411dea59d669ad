// SPDX-License-Identifier: MIT
// Figure files: the figure text (document/figureText.h) read from and
// written to the machine's files (files/figureFile.cpp).
#pragma once

#include <string>
#include <string_view>

#include "document/figureText.h"

namespace tumbla {

// The name figure files are given by default; any name reads.
inline constexpr std::string_view figureFileExtension = ".tumbla";

// The file dialogs' filter for figure files (every dialog also offers all files).
std::string figureFileFilter();

// "Open" replaces the figure and takes the file's name; "Add Object" adds to
// it, placed at the view centre.
enum class readMode { add, replace };

// Writes a snapshot as the figure file that writing the whole figure, as it
// was when the snapshot was taken, would have given (writeSnapshotRecords),
// on any thread. Atomic as every save: the old file stays whole until the
// new one is complete. False when the file could not be written.
bool writeSnapshotFile(const figureSnapshot& s, const std::string& path);

}  // namespace tumbla
