#pragma once
// Shape checks of the texts the server accepts: addresses and hex fields.
#include <cstddef>
#include <string_view>

namespace qv::devserver {

// Lower-case hex of exactly `length` characters (any even length when 0).
bool isLowerHex(std::string_view text, std::size_t length = 0);
// "0x1k" + 40 hex + the 4-character check that make_address writes.
bool isAddress(std::string_view text);

}  // namespace qv::devserver
