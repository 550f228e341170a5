/*
 * Accepts a text only if its length, prefix and digits fit and its last 4 characters equal the
 * start of a double SHA-256 over the 44 before them.
 */
#include "identity/crypto/AddressCheck.h"

#include <algorithm>
#include <string>

#include "identity/crypto/Libsodium.h"

namespace qv {

bool isValidAddress(std::string_view text) {
    if (text.size() != 48 || text.substr(0, 4) != "0x1k") return false;
    const auto digits = text.substr(4);
    if (!std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return false;
    const std::string body(text.substr(0, 44));
    return Libsodium::SHA256Hash(Libsodium::SHA256Hash(body)).substr(0, 4) == text.substr(44);
}

}  // namespace qv
