/*
 * Converts between UTF-8, UTF-16, little-endian bytes, ASCII and Base64. The UTF-8 readers share
 * nextCodePoint, which advances an index only on success. The strict conversions throw
 * CryptoFormatError on broken input, while asciiWithQuestionMarks and utf8Lossy substitute a
 * character and go on one byte later. No state is kept between calls.
 */
#include "identity/crypto/TextCodec.h"

#include <openssl/evp.h>

#include "identity/crypto/CryptoError.h"

namespace qv::textcodec {
namespace {

// Decodes one code point at `i`; returns false on a broken sequence.
bool nextCodePoint(std::string_view s, size_t& i, char32_t& cp) {
    // The caller must ensure that i is inside s. On failure i is unchanged but cp may hold a
    // partial value. For C3 A9 the lead byte gives 3, and (3 << 6) | 0x29 gives U+00E9.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    size_t len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        i += 1;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return false;
    }
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80. Surrogates are refused
    // because they are halves of UTF-16 pairs, not characters.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
    return true;
}

// Expects a valid code point, as its callers supply. U+20AC takes the three-byte branch and
// becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        if (!nextCodePoint(utf8, i, cp)) throw CryptoFormatError("text is not valid UTF-8");
        if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            // Characters above U+FFFF need a surrogate pair. U+1F600 leaves 0xF600, whose upper
            // bits give D83D and whose low ten bits give DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            // The bounds test comes first, so a high surrogate at the very end is refused without
            // reading past the text.
            if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF)
                throw CryptoFormatError("text is not valid UTF-16");
            u = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            throw CryptoFormatError("text is not valid UTF-16");
        }
        appendUtf8(out, u);
    }
    return out;
}

std::vector<uint8_t> utf16leBytes(std::u16string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() * 2);
    for (char16_t u : text) {
        // Splitting by arithmetic puts the low byte first whatever the byte order of the machine.
        out.push_back(static_cast<uint8_t>(u & 0xFF));
        out.push_back(static_cast<uint8_t>(u >> 8));
    }
    return out;
}

std::u16string fromUtf16leBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() % 2 != 0) throw CryptoFormatError("text is not valid UTF-16");
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); i += 2)
        out += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return out;
}

std::string asciiWithQuestionMarks(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        size_t at = i;
        if (nextCodePoint(utf8, i, cp)) {
            out += cp < 0x80 ? static_cast<char>(cp) : '?';
        } else {
            out += '?';
            i = at + 1;
        }
    }
    return out;
}

std::string utf8Lossy(std::span<const uint8_t> bytes) {
    std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp;
        size_t at = i;
        if (nextCodePoint(s, i, cp)) {
            appendUtf8(out, cp);
        } else {
            // One bad byte grows to three here, so the reserve above is only an estimate.
            appendUtf8(out, 0xFFFD);
            i = at + 1;
        }
    }
    return out;
}

std::string base64Encode(std::span<const uint8_t> bytes) {
    // Each started group of 3 bytes takes 4 characters, so 5 bytes give 8. EVP_EncodeBlock also
    // writes a NUL after them, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                            static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::vector<uint8_t> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) throw CryptoFormatError("text is not valid Base64");
    size_t pad = 0;
    while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    // EVP_DecodeBlock tolerates surrounding white space, so the alphabet is checked first. With
    // pad capped at 2, any further "=" fails here as well.
    for (size_t i = 0; i < text.size() - pad; ++i) {
        char c = text[i];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '+' || c == '/';
        if (!ok) throw CryptoFormatError("text is not valid Base64");
    }
    if (text.empty()) return {};
    std::vector<uint8_t> out(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0) throw CryptoFormatError("text is not valid Base64");
    // The decoder counts each "=" as a zero byte. "TWE=" decodes to 3 bytes, and removing 1 for
    // the padding leaves the 2 real ones.
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

}  // namespace qv::textcodec
