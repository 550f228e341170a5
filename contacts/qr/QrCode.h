#pragma once
// QR pictures of texts and back: the friend code shown on screen must read back
// exactly with a standard scanner.
#include <optional>
#include <string>

#include "platform/engine/View.h"  // Image

namespace qv {

struct QrError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Black modules on white, a four-module quiet zone, `moduleSize` pixels per
// module, as RGBA. Byte mode, error correction M. Throws QrError (text too long).
Image encodeQr(const std::string& text, int moduleSize = 8);

// The first QR code found in the picture, as UTF-8 text; nullopt when none.
std::optional<std::string> decodeQrFromImage(const Image& image);

}  // namespace qv
