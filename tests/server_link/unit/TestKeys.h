/*
 * Helpers for tests that compare exact values: an account comes from a constant seed, and digests
 * and detached signatures are computed or checked by calling libsodium directly. The functions
 * keep no state between calls.
 */
#pragma once
// Fixed accounts for exact texts: keys derived from constant seeds.
#include <sodium.h>

#include <string>
#include <vector>

#include "identity/crypto/Libsodium.h"
#include "tests/support/TestAccount.h"

namespace qv::testkeys {

using Account = test::TestAccount;

inline Account account(uint8_t first) {
    std::vector<uint8_t> seed(32);
    // The bytes count up from first and wrap at 256: account(250) gives 250 to 255, then 0 to 25.
    for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<uint8_t>(first + i);
    return Account::fromSeed(seed);
}

inline std::vector<uint8_t> bytes(const std::string& hex) {
    return Libsodium::HexToBinary(hex);
}

// SHA-256 text straight from libsodium, independent of the facade.
inline std::string sha256Hex(const std::string& text) {
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // Two digits for each byte, plus the closing zero that sodium_bin2hex writes.
    char hex[2 * crypto_hash_sha256_BYTES + 1];
    sodium_bin2hex(hex, sizeof hex, out, sizeof out);
    return hex;
}

inline bool verifies(const std::string& signatureHex, const std::string& message,
                     const std::string& publicKeyHex) {
    auto sig = bytes(signatureHex);
    auto pk = bytes(publicKeyHex);
    // libsodium reads fixed lengths through both pointers, so input of another size must be turned
    // away before the call.
    if (sig.size() != crypto_sign_BYTES || pk.size() != crypto_sign_PUBLICKEYBYTES) return false;
    return crypto_sign_verify_detached(sig.data(),
                                       reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), pk.data()) == 0;
}

}  // namespace qv::testkeys
