// SPDX-License-Identifier: MIT
#include "platform/gl/glyphAtlas.h"

#include <algorithm>

namespace tumbla {

namespace {

// Half of the padding goes before the glyph and half after, so each glyph has one empty texel on
// every side.
constexpr int glyphPadding = 2;  // empty texels around each glyph, so filtering never bleeds
constexpr char32_t replacement = U'?';

}  // namespace

glyphAtlas::glyphAtlas(std::unique_ptr<glyphRasteriser> s)
    : source(std::move(s)), pixels(static_cast<std::size_t>(side) * side * 4, 0) {}

glyphAtlas::~glyphAtlas() {
    if (textureId != 0) glDeleteTextures(1, &textureId);
}

// Packs glyphs in shelves: left to right along a row, and when the next glyph is too wide for the
// rest of the row, a new row starts below the tallest glyph so far. For example, with shelfX 1020
// and a 6-wide bitmap, w is 8 and 1028 exceeds 1024, so the row wraps. It returns false when the
// glyph is larger than the atlas or the rows run out.
bool glyphAtlas::place(const glyphBitmap& bitmap, atlasGlyph& out) {
    const int w = bitmap.width + glyphPadding;
    const int h = bitmap.height + glyphPadding;
    if (w > side || h > side) return false;
    if (shelfX + w > side) {
        shelfX = 0;
        shelfY += shelfHeight;
        shelfHeight = 0;
    }
    if (shelfY + h > side) return false;
    const int x0 = shelfX + glyphPadding / 2;
    const int y0 = shelfY + glyphPadding / 2;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            const std::uint8_t c = bitmap.coverage[y * bitmap.width + x];
            std::uint8_t* texel = &pixels[(static_cast<std::size_t>(y0 + y) * side + x0 + x) * 4];
            // All four channels take the coverage, which is white premultiplied by coverage, so
            // the shader's tint alone sets the colour.
            texel[0] = texel[1] = texel[2] = texel[3] = c;
        }
    }
    // The texture coordinates cover only the glyph's own texels and leave out the padding.
    out.u0 = static_cast<float>(x0) / side;
    out.v0 = static_cast<float>(y0) / side;
    out.u1 = static_cast<float>(x0 + bitmap.width) / side;
    out.v1 = static_cast<float>(y0 + bitmap.height) / side;
    out.width = bitmap.width;
    out.height = bitmap.height;
    out.left = bitmap.left;
    out.top = bitmap.top;
    out.advance = bitmap.advance;
    shelfX += w;
    shelfHeight = std::max(shelfHeight, h);
    // The dirty range covers the whole band of the row, so that texture() can upload just those
    // rows.
    dirtyTop = std::min(dirtyTop, shelfY);
    dirtyBottom = std::max(dirtyBottom, shelfY + h);
    return true;
}

// Every result is cached under its character, including failures, so the rasteriser is asked at
// most once per character. The recursion stops at the replacement, which at worst gets an empty
// glyph.
const atlasGlyph& glyphAtlas::find(char32_t character) {
    auto known = glyphs.find(character);
    if (known != glyphs.end()) return known->second;
    glyphBitmap bitmap;
    atlasGlyph placed;
    if (source->rasterise(character, bitmap) && place(bitmap, placed))
        return glyphs.emplace(character, placed).first->second;
    // Unknown characters (and any that no longer fit) show as the
    // replacement, or take no room when even that is missing.
    if (character != replacement) {
        // The unknown character takes a copy of the replacement's placement, so it samples the
        // same texels and measures with the same advance.
        const atlasGlyph stand = find(replacement);
        return glyphs.emplace(character, stand).first->second;
    }
    // An empty glyph has advance 0 and a zero-size quad, so it draws nothing and takes no width.
    return glyphs.emplace(character, atlasGlyph{}).first->second;
}

int glyphAtlas::textWidth(const std::string& text) {
    int width = 0;
    // nextCharacter moves at forward past each character. The width is the sum of the advances at
    // scale 1, with no kerning.
    for (std::size_t at = 0; at < text.size();) width += find(nextCharacter(text, at)).advance;
    return width;
}

// The first call uploads the whole atlas. Later calls upload only the full-width rows in
// [dirtyTop, dirtyBottom). For example, a glyph placed on a row at 40 with h 26 sends rows 40 to
// 65. The range is then reset to empty.
GLuint glyphAtlas::texture() {
    if (textureId == 0) {
        glGenTextures(1, &textureId);
        glBindTexture(GL_TEXTURE_2D, textureId);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The internal format and the format are both GL_RGBA, because OpenGL ES 2 and WebGL need
        // the two to match.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        dirtyTop = side;
        dirtyBottom = 0;
    } else if (dirtyTop < dirtyBottom) {
        glBindTexture(GL_TEXTURE_2D, textureId);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirtyTop, side, dirtyBottom - dirtyTop, GL_RGBA, GL_UNSIGNED_BYTE,
                        &pixels[static_cast<std::size_t>(dirtyTop) * side * 4]);
        dirtyTop = side;
        dirtyBottom = 0;
    }
    return textureId;
}

}  // namespace tumbla
