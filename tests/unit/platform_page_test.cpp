// SPDX-License-Identifier: MIT
// What the page is given instead of the desktop's files and events: the
// glyphs and texels made at build time read back as they were made, damaged
// ones are refused, and the page's key and button numbers reach the editor
// as the desktop's do.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/gl/glyphs.h"
#include "platform/gl/maskedImage.h"
#include "platform/platform.h"
#include "platform/web/pageInput.h"

namespace tumbla {
namespace {

std::u32string printable() {
    std::u32string set;
    for (char32_t c = 32; c < 127; ++c) set.push_back(c);
    return set;
}

TEST(pageAssets, glyphsReadBackAsRasterisedAndOnlyThose) {
    auto source = builtInFont();
    const std::string bytes = packGlyphs(*source, printable() + U"\u00e9");  // é: not in the font
    auto font = unpackGlyphs(bytes);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->lineHeight(), source->lineHeight());
    for (char32_t c : printable()) {
        glyphBitmap made, read;
        ASSERT_TRUE(source->rasterise(c, made));
        ASSERT_TRUE(font->rasterise(c, read)) << static_cast<int>(c);
        EXPECT_EQ(read.coverage, made.coverage) << static_cast<int>(c);
        EXPECT_EQ(std::make_tuple(read.width, read.height, read.left, read.top, read.advance),
                  std::make_tuple(made.width, made.height, made.left, made.top, made.advance));
    }
    glyphBitmap none;
    EXPECT_FALSE(font->rasterise(U'\u00e9', none)) << "a character the font lacks stays missing";

    // Cut anywhere, or not such a set at all: refused, never read past the end.
    for (std::size_t cut : {std::size_t{0}, std::size_t{10}, std::size_t{20}, bytes.size() / 2, bytes.size() - 1})
        EXPECT_EQ(unpackGlyphs(bytes.substr(0, cut)), nullptr) << cut;
    EXPECT_EQ(unpackGlyphs("\x89PNG\r\n"), nullptr);
}

TEST(pageAssets, texelsReadBackAsMadeAndDamagedOnesAreRefused) {
    maskedImage image;
    image.width = 3;
    image.height = 2;
    for (int i = 0; i < 3 * 2 * 4; ++i) image.rgba.push_back(static_cast<std::uint8_t>(i * 11));
    const std::string bytes = packMaskedImage(image);
    maskedImage read;
    ASSERT_TRUE(unpackMaskedImage(bytes, read));
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.rgba, image.rgba);

    for (const std::string& damaged : {bytes.substr(0, bytes.size() - 1), bytes + "x", bytes.substr(0, 5),
                                       std::string("\x89PNG\r\n\x1a\n")})
        EXPECT_FALSE(unpackMaskedImage(damaged, read)) << damaged.size();
}

TEST(pageInput, keysAndButtonsReachTheEditorAsOnTheDesktop) {
    struct keyCase {
        unsigned long page, location;
        int editor;
    };
    const keyCase keys[] = {
        {65, 0, keyA},         {90, 0, keyZ},           {48, 0, 48},          {57, 0, 57},
        {8, 0, keyBackspace},  {9, 0, keyTab},          {13, 0, keyReturn},   {13, 3, keyReturn},
        {16, 1, keyShift},     {16, 2, keyShift},       {17, 1, keyLeftControl}, {17, 2, keyRightControl},
        {19, 0, keyPause},     {27, 0, keyEscape},      {32, 0, keySpace},    {36, 0, keyHome},
        {37, 0, keyLeft},      {38, 0, keyUp},          {39, 0, keyRight},    {40, 0, keyDown},
        {46, 0, keyDelete},    {112, 0, keyF1},         {114, 0, keyF3},      {122, 0, keyF11},
        {188, 0, keyComma},    {190, 0, keyPeriod},
        {18, 1, -1} /* Alt */, {113, 0, -1} /* F2 */,   {116, 0, -1} /* F5: the page's reload */,
        {123, 0, -1} /* F12 */, {91, 1, -1} /* the system key */, {300, 0, -1},
    };
    for (const keyCase& k : keys) EXPECT_EQ(pageKeyCode(k.page, k.location), k.editor) << k.page << " at " << k.location;

    EXPECT_EQ(pageButton(0), mouseLeft);
    EXPECT_EQ(pageButton(1), mouseMiddle);
    EXPECT_EQ(pageButton(2), mouseRight);
    EXPECT_EQ(pageButton(3), -1) << "the back button";
}

}  // namespace
}  // namespace tumbla
