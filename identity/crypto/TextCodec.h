#pragma once
// Text encodings the facade needs exactly: UTF-8 <-> UTF-16LE, the ASCII form
// that is hashed, and strict Base64 without line breaks.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::textcodec {

// Invalid UTF-8 (overlong, surrogate code points, truncated) throws CryptoFormatError.
std::u16string utf8ToUtf16(std::string_view utf8);
// A lone or reversed surrogate throws CryptoFormatError.
std::string utf16ToUtf8(std::u16string_view utf16);

// UTF-16 little-endian bytes without byte-order mark, and back (odd length throws).
std::vector<uint8_t> utf16leBytes(std::u16string_view text);
std::u16string fromUtf16leBytes(std::span<const uint8_t> bytes);

// One byte per character: 7-bit ASCII kept, every other character (and every
// byte of a broken sequence) becomes '?'.
std::string asciiWithQuestionMarks(std::string_view utf8);

// UTF-8 decoding that never fails: broken sequences become U+FFFD.
std::string utf8Lossy(std::span<const uint8_t> bytes);

// Standard Base64 with '=' padding, no line breaks.
std::string base64Encode(std::span<const uint8_t> bytes);
// Strict: only the standard alphabet, length a multiple of 4, at most two '='
// at the end and nothing else; anything else throws CryptoFormatError.
std::vector<uint8_t> base64Decode(std::string_view text);

}  // namespace qv::textcodec
