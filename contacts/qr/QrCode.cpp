/*
 * Draws text as an RGBA picture with libqrencode and reads a code back from a picture with ZXing.
 */
#include "contacts/qr/QrCode.h"

#include <memory>

#include <qrencode.h>

// Has to stand before the ZXing include: it makes text() return UTF-8 in a std::string.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace qv {

Image encodeQr(const std::string& text, int moduleSize) {
    // Version 0 lets the library pick the smallest code that fits; the deleter frees it also when
    // an exception leaves the function.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) throw QrError("text cannot be drawn as a QR code");
    const int quiet = 4;
    const int modules = code->width;
    Image img;
    // The quiet zone counts on both sides: 21 modules at 8 pixels give (21 + 8) * 8 = 232 pixels.
    img.width = img.height = (modules + 2 * quiet) * moduleSize;
    // Everything starts white and opaque, so only dark modules are written and alpha is left
    // alone.
    img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 0xFF);
    for (int my = 0; my < modules; ++my) {
        for (int mx = 0; mx < modules; ++mx) {
            // Only the lowest bit holds the module's colour.
            if (!(code->data[my * modules + mx] & 1)) continue;
            for (int py = 0; py < moduleSize; ++py) {
                int y = (my + quiet) * moduleSize + py;
                uint8_t* row = img.rgba.data() + static_cast<size_t>(y) * img.width * 4;
                for (int px = 0; px < moduleSize; ++px) {
                    uint8_t* p = row + static_cast<size_t>((mx + quiet) * moduleSize + px) * 4;
                    p[0] = p[1] = p[2] = 0;
                }
            }
        }
    }
    return img;
}

std::optional<std::string> decodeQrFromImage(const Image& image) {
    // The view below is given no buffer length, so too short a buffer would be read past its end.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
        return std::nullopt;
    ZXing::ImageView view(image.rgba.data(), image.width, image.height, ZXing::ImageFormat::RGBX);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return std::nullopt;
    return result.text();
}

}  // namespace qv
