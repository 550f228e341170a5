#pragma once
// PNG encoding and decoding of pictures (libpng): the one place the app handles PNG.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/Services.h"

namespace qv {

struct PngError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<uint8_t> encodePng(const RgbPicture& picture);  // throws PngError
std::vector<uint8_t> encodePng(const Image& rgba);          // throws PngError
// Writes atomically (temporary file, then rename); throws PngError / StorageError.
void writePng(const std::string& path, const RgbPicture& picture);
RgbPicture decodePngRgb(const std::vector<uint8_t>& png);  // throws PngError

}  // namespace qv
