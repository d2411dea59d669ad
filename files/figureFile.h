// SPDX-License-Identifier: MIT
// The options of the figure file reader and writer (files/figureFile.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editing/snapshot.h"

namespace tumbla {

// The name figure files are given by default; any name reads.
inline constexpr std::string_view figureFileExtension = ".tumbla";

// The file dialogs' filter for figure files (every dialog also offers all files).
std::string figureFileFilter();

// Which entities a figure file gets: all of them, or what is on screen (the
// active balls, links and tensions, and no virtual links).
enum class figurePart { everything, onScreen };

// Record headers with a trailing space, as every figure file has them, or
// without (Save with R held).
enum class headerStyle { spaced, plain };

// "Open" replaces the figure and takes the file's name; "Add Object" adds to
// it, placed at the view centre.
enum class readMode { add, replace };

// How many bytes this thread's figure reading has searched for line ends
// so far: a count that grows with the size of what was read, whatever ends
// its lines.
std::uint64_t lineSearchWork();

// Whether a text is a figure file with at least one ball: what a paste
// takes. Read by the rules of the figure reader.
bool figureTextHasBalls(std::string_view text);

// Writes a snapshot as the figure file that writing the whole figure, as it
// was when the snapshot was taken, would have given, byte for byte (spaced
// headers). Reads nothing but the snapshot, so it may run on any thread
// while the figure goes on. Atomic as every save: the old file stays whole
// until the new one is complete. False when the file could not be written.
bool writeSnapshotFile(const figureSnapshot& s, const std::string& path);

// How a snapshot's records number their balls: with the numbers the balls
// carried when it was taken (what a save, which numbers the balls first,
// writes), or by their places in the list, whatever they carried.
enum class ballNumbers { asTaken, byPlace };

// The figure file's lines for a snapshot: the version line and every record.
class safeFileWriter;
void writeSnapshotRecords(safeFileWriter& out, const figureSnapshot& s, ballNumbers numbering);

}  // namespace tumbla
