#pragma once
// Form decoding of a received note: "%XX" becomes that byte and "+" a space;
// the bytes are read as UTF-8 (broken sequences become U+FFFD).
#include <string>
#include <string_view>

namespace qv {

// A "%" without two hex digits after it stays as it is.
std::string percentDecode(std::string_view text);

}  // namespace qv
