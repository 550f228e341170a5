/*
 * Zeroes secrets with libsodium's sodium_memzero; strings and vectors are overwritten before
 * clear(), which alone would leave the bytes in memory.
 */
#include "identity/crypto/Wipe.h"

#include <sodium.h>

namespace qv {

void wipe(void* data, std::size_t size) {
    if (data && size > 0) sodium_memzero(data, size);
}

void wipe(std::string& secret) {
    wipe(secret.data(), secret.size());
    secret.clear();
}

void wipe(std::vector<uint8_t>& secret) {
    wipe(secret.data(), secret.size());
    secret.clear();
}

}  // namespace qv
