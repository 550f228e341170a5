#include "devserver/WireChecks.h"

#include <algorithm>
#include <string>

#include "identity/crypto/Libsodium.h"

namespace qv::devserver {

bool isLowerHex(std::string_view text, std::size_t length) {
    if (length ? text.size() != length : text.empty() || text.size() % 2 != 0) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool isAddress(std::string_view text) {
    if (text.size() != 48 || text.substr(0, 4) != "0x1k") return false;
    if (!isLowerHex(text.substr(4), 44)) return false;
    const std::string body(text.substr(0, 44));
    return Libsodium::SHA256Hash(Libsodium::SHA256Hash(body)).substr(0, 4) == text.substr(44);
}

}  // namespace qv::devserver
