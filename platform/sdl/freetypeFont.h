// SPDX-License-Identifier: MIT
// Glyphs from a font file through FreeType, smoothed.
#pragma once

#include <memory>
#include <string>

#include "platform/gl/glyphs.h"

namespace tumbla {

// A TrueType (or any FreeType-readable) font at a pixel size; nullptr when
// the file cannot be read as a font.
std::unique_ptr<glyphRasteriser> openFreetypeFont(const std::string& path, int pixelSize);

}  // namespace tumbla
