#pragma once
// The one door to keys, addresses, hashes, signatures, boxes and password
// encryption. Every rule here is a wire or storage format shared with the
// servers and with other devices: hex case, text encodings and lengths are
// exact. Stateless; safe on any thread. Errors are the types of CryptoError.h.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "identity/crypto/CryptoError.h"

namespace qv {

// Parameter type of HashString's limit (which the operation ignores).
enum class StrengthArgon { Interactive = 0, Medium = 1, Moderate = 2, Sensitive = 3 };

// Result of Libsodium::encryption.
struct enc_data_type {
    std::vector<uint8_t> box;
    std::vector<uint8_t> nonce;
};

// A key pair as this app keeps it: the private key is the 32-byte seed, never
// libsodium's 64-byte secret key.
struct KeyPair {
    std::vector<uint8_t> publicKey;
    std::vector<uint8_t> privateKey;
};

class Libsodium {
  public:
    using Bytes = std::vector<uint8_t>;
    using ByteView = std::span<const uint8_t>;

    static constexpr int NONCE_BYTES = 24;
    static constexpr int PrivateKeyBytes = 32;
    static constexpr int PublicKeyBytes = 32;

    // Keys.
    static KeyPair make_key_pair();                            // fresh Ed25519 pair
    static std::string make_key_pair(ByteView privatekey);     // seed -> public key hex
    static std::string MakePublicKeyBox(ByteView privateKey);  // seed -> X25519 public key hex

    // Public-key box (X25519 + XSalsa20-Poly1305). The own seed is the box secret key.
    static Bytes make_Nonce();
    static Bytes make_Box(std::string_view message, ByteView nonce, ByteView MyPrivatekey,
                          ByteView TargetPublickey);
    static enc_data_type encryption(std::string_view message, ByteView MyPrivatekey,
                                    ByteView TargetPublickey);
    static Bytes decryption(ByteView encrypt_message, ByteView nonce, ByteView MyPrivatekey,
                            ByteView TargetPublickey);
    // All four arguments hex; returns the plaintext as UTF-8 text.
    static std::string Decryption(std::string_view encryptedMessage, std::string_view nonce,
                                  std::string_view myPrivateKey,
                                  std::string_view targetBoxPublicKey);

    // Password encryption of a text: AES-256-CBC, key and IV derived from the
    // password, UTF-16LE plaintext, Base64 out. DecryptString throws
    // CryptoFormatError for bad Base64 or UTF-16 and CryptoPasswordError for
    // bad padding (the usual sign of a wrong password).
    static std::string EncryptString(std::string_view InputText, std::string_view Password);
    static std::string DecryptString(std::string_view InputText, std::string_view Password);

    // A wrong password passes the padding check about once in 256 tries and
    // then yields garbage. These helpers give callers certainty:
    // true only when the stored PIN ciphertext decrypts, under the typed PIN, to that PIN.
    static bool tryDecryptPin(std::string_view encryptedPin, std::string_view typedPin);
    // DecryptString that also demands a seed (64 lower-case hex) as the result;
    // anything else is CryptoPasswordError.
    static std::string DecryptSeed(std::string_view encryptedSeed, std::string_view password);
    static bool isSeedHex(std::string_view text);  // exactly 64 lower-case hex characters

    // Password hash strings (Argon2 via crypto_pwhash_str, fixed limits).
    static std::string HashString(std::string_view pin, StrengthArgon limit);
    static bool VerifyHashString(ByteView hash, ByteView password);

    // Conversions.
    static std::string Byte2String(ByteView strByte);      // UTF-8 decode (invalid -> U+FFFD)
    static std::string str2hex(std::string_view strData);  // upper-case hex of the bytes
    static Bytes StringToByte(std::string_view str);
    static std::string ByteToHex(ByteView bytes);    // lower case
    static Bytes HexToBinary(std::string_view hex);  // either case; odd length or non-hex throws

    // Address and hash texts (ASCII with "?" for anything else, lower-case hex out).
    static std::string make_address(std::string_view public_key);
    static std::string SHA256Hash(std::string_view str);
    static std::string RIPEMD160Hash(std::string_view str);
    static std::string make_transaction_hash(std::string_view json_str);

    // Ed25519 detached signature over the bytes of the message text (in this
    // system a 64-character hash text: its 64 ASCII bytes are signed).
    static std::string make_signature(std::string_view message, std::string_view private_key,
                                      std::string_view public_key);
    static bool validate_signature(std::string_view signature, std::string_view message,
                                   std::string_view public_key);

    static std::string base64_encode(std::string_view str);
};

}  // namespace qv
