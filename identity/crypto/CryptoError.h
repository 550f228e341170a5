#pragma once
// Errors of the cryptographic facade. Callers that need to tell cases apart
// (a wrong password versus a damaged text) catch the subtype.
#include <stdexcept>
#include <string>

namespace qv {

struct CryptoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A key, nonce, signature or ciphertext of the wrong size; refused before
// libsodium sees it.
struct CryptoLengthError : CryptoError {
    using CryptoError::CryptoError;
};

// Text that is not what it claims to be: bad hex, bad Base64, invalid UTF-8
// or UTF-16.
struct CryptoFormatError : CryptoError {
    using CryptoError::CryptoError;
};

// A box that does not open: wrong key, or altered ciphertext or nonce.
struct CryptoAuthError : CryptoError {
    using CryptoError::CryptoError;
};

// Password decryption that does not hold up: invalid PKCS#7 padding after
// decryption, or (for the checked helpers) a result that is not what the
// password protected. Both mean "wrong password" to a screen.
struct CryptoPasswordError : CryptoError {
    using CryptoError::CryptoError;
};

}  // namespace qv
