#pragma once
// The compose screen's limit: 200 bytes of UTF-8, cut on whole characters.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

inline constexpr size_t kMessageByteLimit = 200;

// The longest prefix of text that ends on a character boundary (a user-
// perceived character, so an accent or an emoji sequence is never split) and
// takes at most limit bytes. Text within the limit comes back unchanged.
std::string cutToByteLimit(std::string_view text, size_t limit = kMessageByteLimit);

// "Byte : n/200".
std::string byteCounterText(size_t bytes);

}  // namespace qv
