// SPDX-License-Identifier: MIT
// Decoding an image file into the texels the window draws, with the mask
// applied.
#pragma once

#include <string>

#include "platform/gl/maskedImage.h"

namespace tumbla {

// False with the reason in `error` when the file is missing or not a PNG.
bool decodeMaskedPng(const std::string& path, maskedImage& image, std::string& error);

}  // namespace tumbla
