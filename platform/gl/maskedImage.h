// SPDX-License-Identifier: MIT
// An image as the window draws it: RGBA texels with the mask applied. Pure
// black (0, 0, 0), and any texel the file itself marks fully transparent,
// becomes (0, 0, 0, 0); every other texel is opaque.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tumbla {

struct maskedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // row-major from the top row
};

// The image as bytes a page loads instead of the image file (no image
// decoder runs there), and back; false when the bytes are no such image.
std::string packMaskedImage(const maskedImage& image);
bool unpackMaskedImage(const std::string& bytes, maskedImage& image);

}  // namespace tumbla
