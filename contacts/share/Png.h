#pragma once
// PNG encoding of screen pictures (libpng). The one place the app writes PNG.
#include <cstdint>
#include <vector>

#include "platform/services/Services.h"  // RgbPicture

namespace qv {

struct PngError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// 8-bit RGB, rows top to bottom. Throws PngError.
std::vector<uint8_t> encodePng(const RgbPicture& picture);

}  // namespace qv
