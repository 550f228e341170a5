/*
 * Decodes form-encoded text in one pass into a byte buffer, converts that to UTF-8 at the end, and
 * zeroes the buffer before returning.
 */
#include "messaging/read/PercentDecode.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "identity/crypto/TextCodec.h"

namespace qv {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentDecode(std::string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            bytes.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            bytes.push_back(
                static_cast<uint8_t>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            bytes.push_back(static_cast<uint8_t>(c));
        }
    }
    std::string out = textcodec::utf8Lossy(bytes);
    std::fill(bytes.begin(), bytes.end(), 0);
    return out;
}

}  // namespace qv
