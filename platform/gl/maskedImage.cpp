// SPDX-License-Identifier: MIT
#include "platform/gl/maskedImage.h"

#include <cstddef>

namespace tumbla {

namespace {

// sizeof counts the terminating NUL, so the code uses sizeof imageMark - 1 to get the mark's
// length.
const char imageMark[] = "tumbla texels 1\n";
constexpr int largestSide = 8192;  // beyond any texture the window may use

// Two bytes, low byte first, so sides up to 65535 survive the round trip.
void putSide(std::string& out, int side) {
    out.push_back(static_cast<char>(side & 0xFF));
    out.push_back(static_cast<char>((side >> 8) & 0xFF));
}

int takeSide(const std::string& in, std::size_t at) {
    return static_cast<unsigned char>(in[at]) | (static_cast<unsigned char>(in[at + 1]) << 8);
}

}  // namespace

// The layout is the mark, then width, then height, then the rgba bytes as they are.
std::string packMaskedImage(const maskedImage& image) {
    std::string out = imageMark;
    putSide(out, image.width);
    putSide(out, image.height);
    out.append(image.rgba.begin(), image.rgba.end());
    return out;
}

bool unpackMaskedImage(const std::string& bytes, maskedImage& image) {
    // The header is the mark's length plus four bytes of sides.
    const std::size_t header = sizeof imageMark - 1 + 4;
    if (bytes.size() < header || bytes.compare(0, sizeof imageMark - 1, imageMark) != 0) return false;
    const int width = takeSide(bytes, header - 4), height = takeSide(bytes, header - 2);
    if (width > largestSide || height > largestSide) return false;
    // Because sides are capped at 8192, the product stays at most 268,435,456 bytes.
    if (bytes.size() - header != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return false;
    image.width = width;
    image.height = height;
    image.rgba.assign(bytes.begin() + static_cast<std::ptrdiff_t>(header), bytes.end());
    return true;
}

}  // namespace tumbla
