/*
 * Tells by shape whether a text is lower-case hex, and leaves the verdict on an address to
 * isValidAddress.
 */
#include "devserver/WireChecks.h"

#include <algorithm>
#include <string>

#include "identity/crypto/AddressCheck.h"

namespace qv::devserver {

bool isLowerHex(std::string_view text, std::size_t length) {
    // Length 0 still refuses the empty text, since size 0 would pass as even.
    if (length ? text.size() != length : text.empty() || text.size() % 2 != 0) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool isAddress(std::string_view text) {
    return isValidAddress(text);
}

}  // namespace qv::devserver
