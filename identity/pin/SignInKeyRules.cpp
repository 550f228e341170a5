/*
 * Checks a pasted key by size first and by characters second, and builds the byte counter text.
 */
#include "identity/pin/SignInKeyRules.h"

#include <algorithm>
#include <cstddef>

namespace qv::signinkey {
namespace {

// Characters as the user sees them: UTF-8 sequences, not bytes.
size_t characters(std::string_view s) {
    // UTF-8 continuation bytes start with the bits 10, so the mask leaves 0x80 and they are not
    // counted.
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string byteCounter(std::string_view input) {
    return "Bytes : " + std::to_string(input.size()) + "/64";
}

std::optional<std::string_view> check(std::string_view input) {
    // 63 hex digits plus one two-byte character pass here as 64, though byteCounter shows 65, and
    // fail as WrongCode below.
    if (characters(input) != 64) return WrongSize;
    const bool hex = std::all_of(input.begin(), input.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
    if (!hex) return WrongCode;
    return std::nullopt;
}

}  // namespace qv::signinkey
