// The options of the figure file reader and writer (files/figureFile.cpp).
#pragma once

namespace tumbla {

// Which entities a figure file gets: all of them, or what is on screen (the
// active balls, links and tensions, and no virtual links).
enum class figurePart { everything, onScreen };

// Record headers with a trailing space, as every figure file has them, or
// without (Save with R held).
enum class headerStyle { spaced, plain };

// "Open" replaces the figure and takes the file's name; "Add Object" adds to
// it, placed at the view centre.
enum class readMode { add, replace };

}  // namespace tumbla
