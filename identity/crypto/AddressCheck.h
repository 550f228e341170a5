#pragma once
// Whether a text is an account address: "0x1k", 40 lower-case hex digits, and
// the 4 check digits that make_address writes for them. A typing error in any
// digit almost always breaks the check, so a mistyped address is refused
// before points or notes go to nobody.
#include <string_view>

namespace qv {

bool isValidAddress(std::string_view text);

}  // namespace qv
