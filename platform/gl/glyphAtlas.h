// SPDX-License-Identifier: MIT
// Text for the window: glyphs rasterised once, on first use, into one
// texture (the atlas) that the quad renderer samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gl/glHeaders.h"
#include "platform/gl/glyphs.h"

namespace tumbla {

struct atlasGlyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int width = 0, height = 0, left = 0, top = 0, advance = 0;
};

class glyphAtlas {
public:
    static constexpr int side = 1024;

    explicit glyphAtlas(std::unique_ptr<glyphRasteriser> source);
    ~glyphAtlas();
    glyphAtlas(const glyphAtlas&) = delete;
    glyphAtlas& operator=(const glyphAtlas&) = delete;

    const atlasGlyph& find(char32_t character);
    int textWidth(const std::string& text);  // at scale 1
    int lineHeight() const { return source->lineHeight(); }

    // The texture with every glyph found so far; creates or updates it, so a
    // GL context must be current.
    GLuint texture();
    const std::vector<std::uint8_t>& texels() const { return pixels; }

private:
    bool place(const glyphBitmap& bitmap, atlasGlyph& out);
    std::unique_ptr<glyphRasteriser> source;
    std::vector<std::uint8_t> pixels;  // side * side RGBA, premultiplied white
    std::unordered_map<char32_t, atlasGlyph> glyphs;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    int dirtyTop = side, dirtyBottom = 0;  // rows to upload: [dirtyTop, dirtyBottom)
    GLuint textureId = 0;
};

}  // namespace tumbla
