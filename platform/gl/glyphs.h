// SPDX-License-Identifier: MIT
// Glyphs as coverage bitmaps, from wherever a platform gets them: a font
// file rasterised on the desktop, the set made at build time for the page,
// or the small bitmap font built into the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tumbla {

struct glyphBitmap {
    int width = 0, height = 0;
    int left = 0;     // from the pen to the bitmap's left edge
    int top = 0;      // from the line's top to the bitmap's top edge
    int advance = 0;  // pen movement, whole pixels
    std::vector<std::uint8_t> coverage;  // width * height, 0..255
};

class glyphRasteriser {
public:
    virtual ~glyphRasteriser() = default;
    // False when the font has no glyph for the character.
    virtual bool rasterise(char32_t character, glyphBitmap& out) = 0;
    virtual int lineHeight() const = 0;
};

// The built-in 5 x 7 font drawn at twice its size, close to a 24-pixel font.
std::unique_ptr<glyphRasteriser> builtInFont();

// Decodes one UTF-8 character starting at text[at] and moves `at` past it;
// malformed bytes decode as U+FFFD one byte at a time.
char32_t nextCharacter(const std::string& text, std::size_t& at);

// The glyphs of `characters` from `source`, as bytes a page loads instead
// of a font file (a font program cannot run there).
std::string packGlyphs(glyphRasteriser& source, const std::u32string& characters);
// Those bytes as a font; nullptr when they are no such set.
std::unique_ptr<glyphRasteriser> unpackGlyphs(const std::string& bytes);

}  // namespace tumbla
