// SPDX-License-Identifier: MIT
#include "platform/sdl/freetypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace tumbla {

namespace {

// One library for the process, made on first use. If that fails, this and every later call get
// null.
FT_Library freetype() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

class freetypeRasteriser : public glyphRasteriser {
public:
    explicit freetypeRasteriser(FT_Face f) : face(f) {
        // The metrics are in 1/64 pixel, and adding 32 before shifting by 6 rounds to the nearest
        // pixel: 1000 gives 16, from 15.625.
        ascent = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
        height = static_cast<int>((face->size->metrics.height + 32) >> 6);
    }
    ~freetypeRasteriser() override { FT_Done_Face(face); }

    // False for a character the font lacks (index 0), or for a glyph not drawn as 8-bit grey. An
    // empty bitmap, such as a space's, passes.
    bool rasterise(char32_t character, glyphBitmap& out) override {
        FT_UInt index = FT_Get_Char_Index(face, character);
        if (index == 0) return false;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return false;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) return false;
        out.width = static_cast<int>(bitmap.width);
        out.height = static_cast<int>(bitmap.rows);
        out.left = slot->bitmap_left;
        // bitmap_top is measured up from the baseline; out.top is measured down from the top of
        // the line.
        out.top = ascent - slot->bitmap_top;
        out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
        for (int y = 0; y < out.height; ++y)
            std::copy_n(bitmap.buffer + y * bitmap.pitch, out.width, out.coverage.begin() + y * out.width);
        return true;
    }

    int lineHeight() const override { return height; }

private:
    FT_Face face;
    int ascent = 0, height = 0;
};

}  // namespace

std::unique_ptr<glyphRasteriser> openFreetypeFont(const std::string& path, int pixelSize) {
    FT_Library library = freetype();
    if (library == nullptr || pixelSize <= 0) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) return nullptr;
    // A width of 0 takes the height's value.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return std::make_unique<freetypeRasteriser>(face);
}

}  // namespace tumbla
