#pragma once
// The signing rule of every signed request, to the message server and to the
// wallet server alike: the hash is the SHA-256 text of exactly the compact
// JSON text that is sent, and the signature covers the 64 characters of that
// hash. Errors are those of Libsodium (a missing or malformed key throws).
#include <string>
#include <string_view>

namespace qv {

inline constexpr const char* BLOCK_CHAIN_PROTOCOL_VERSION = "0.0.9";

// The key that signs: seed hex and public key hex.
struct SignerKeys {
    std::string privateKey;
    std::string publicKey;
};

// The three members an envelope carries beside the signed text itself.
struct TextSignature {
    std::string hash;  // thash / rhash
    std::string publicKey;
    std::string signature;
};

TextSignature signText(std::string_view text, const SignerKeys& keys);

}  // namespace qv
