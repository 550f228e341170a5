#pragma once
// Key and IV of the password encryption, derived from the password by
// PBKDF1-SHA1 (100 iterations) extended with counter-prefixed blocks. Stored
// texts depend on this exact layout.
#include <string_view>

#include "identity/crypto/Primitives.h"

namespace qv {

struct PasswordKeyIv {
    primitives::AesKey key{};
    primitives::AesIv iv{};
};

PasswordKeyIv derivePasswordKeyIv(std::string_view password);

}  // namespace qv
