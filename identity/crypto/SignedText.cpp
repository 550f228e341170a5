/*
 * Hashes the text, then signs the hash's hex characters rather than the text itself, and returns
 * both with the public key.
 */
#include "identity/crypto/SignedText.h"

#include "identity/crypto/Libsodium.h"

namespace qv {

TextSignature signText(std::string_view text, const SignerKeys& keys) {
    TextSignature out;
    out.hash = Libsodium::make_transaction_hash(text);
    out.signature = Libsodium::make_signature(out.hash, keys.privateKey, keys.publicKey);
    out.publicKey = keys.publicKey;
    return out;
}

}  // namespace qv
