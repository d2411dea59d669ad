// SPDX-License-Identifier: MIT
// Turns the editor's images and font into the form a page loads: images as
// masked texels, the font as its glyphs rasterised at the editor's size. A
// page has no image decoder or font program of ours, so this runs at build
// time, natively.
//
//     tumbla-web-assets OUT_FOLDER FONT_FILE IMAGE.png...
//
// writes OUT_FOLDER/NAME.png.texels for each image and
// OUT_FOLDER/FONT_NAME.24.glyphs for the font.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/sdl/freetypeFont.h"
#include "platform/sdl/maskedImage.h"

namespace {

constexpr int fontSize = 24;  // the only size the editor asks for

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Printable ASCII and the Latin-1 letters: the texts the editor writes, the
// names the user types and the stand-in for any other character.
std::u32string characterSet() {
    std::u32string set;
    for (char32_t c = 32; c < 127; ++c) set.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c) set.push_back(c);
    set.push_back(0xFFFD);
    return set;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: tumbla-web-assets OUT_FOLDER FONT_FILE IMAGE.png...\n";
        return 2;
    }
    const std::string out = std::string(argv[1]) + "/";
    const std::string fontPath = argv[2];
    auto font = tumbla::openFreetypeFont(fontPath, fontSize);
    if (font == nullptr) {
        std::cerr << "tumbla-web-assets: cannot read the font " << fontPath << "\n";
        return 1;
    }
    const std::string glyphsPath = out + baseName(fontPath) + "." + std::to_string(fontSize) + ".glyphs";
    if (!writeFile(glyphsPath, tumbla::packGlyphs(*font, characterSet()))) {
        std::cerr << "tumbla-web-assets: cannot write " << glyphsPath << "\n";
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        tumbla::maskedImage image;
        std::string error;
        if (!tumbla::decodeMaskedPng(argv[i], image, error)) {
            std::cerr << "tumbla-web-assets: " << argv[i] << ": " << error << "\n";
            return 1;
        }
        const std::string texelsPath = out + baseName(argv[i]) + ".texels";
        if (!writeFile(texelsPath, tumbla::packMaskedImage(image))) {
            std::cerr << "tumbla-web-assets: cannot write " << texelsPath << "\n";
            return 1;
        }
    }
    return 0;
}
