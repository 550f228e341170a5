#pragma once
// Forgets a secret text: overwrites its bytes before the string lets them go.
#include <string>

#include <sodium.h>

namespace qv {

inline void wipe(std::string& secret) {
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
    secret.shrink_to_fit();
}

}  // namespace qv
