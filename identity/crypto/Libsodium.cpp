/*
 * Turns keys, passwords and texts into addresses, hashes, signatures and encrypted data. Box and
 * signature keys that arrive as hex pass through HexToBinary, and requireLength checks their size
 * before libsodium receives bare pointers. Digests and AES come from primitives and the text
 * encodings from textcodec, so a change in either changes what is stored or sent. The once-flag in
 * ensureSodium is the one piece of state that calls share. Malformed input mostly throws a subtype
 * of CryptoError, while a PIN, password or signature that merely does not match gives false.
 */
#include "identity/crypto/Libsodium.h"

#include <sodium.h>

#include <algorithm>
#include <mutex>

#include "identity/crypto/PasswordKey.h"
#include "identity/crypto/Primitives.h"
#include "identity/crypto/TextCodec.h"
#include "identity/crypto/Wipe.h"

namespace qv {
namespace {

using Bytes = Libsodium::Bytes;
using ByteView = Libsodium::ByteView;

// If the lambda throws, the flag stays unset, so the next caller tries the initialisation again
// instead of running on an unprepared library.
void ensureSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) throw CryptoError("libsodium could not be initialised");
    });
}

// libsodium reads a fixed number of bytes from each key, nonce or signature pointer, so a shorter
// view would be read past its end.
void requireLength(ByteView bytes, size_t n, const char* what) {
    if (bytes.size() != n)
        throw CryptoLengthError(std::string(what) + " must be " + std::to_string(n) + " bytes");
}

ByteView asBytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string hashText(std::string_view str, bool sha256) {
    // Hash texts are almost always ASCII already; only other text is re-encoded.
    bool ascii = std::all_of(str.begin(), str.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Declared outside the branch because str becomes a view of it and is still read by the hash
    // below. For example "é", two bytes of UTF-8, is hashed as one "?".
    std::string encoded;
    if (!ascii) {
        encoded = textcodec::asciiWithQuestionMarks(str);
        str = encoded;
    }
    if (sha256) return Libsodium::ByteToHex(primitives::sha256(asBytes(str)));
    return Libsodium::ByteToHex(primitives::ripemd160(asBytes(str)));
}

}  // namespace

KeyPair Libsodium::make_key_pair() {
    ensureSodium();
    Bytes pk(crypto_sign_PUBLICKEYBYTES);
    Bytes sk(crypto_sign_SECRETKEYBYTES);
    WipeOnExit forget{sk};
    if (crypto_sign_keypair(pk.data(), sk.data()) != 0) throw CryptoError("key generation failed");
    // libsodium lays out its 64-byte secret key as seed, then public key, so the first 32 bytes
    // are enough to rebuild the pair with the overload below.
    return KeyPair{pk, Bytes(sk.begin(), sk.begin() + crypto_sign_SEEDBYTES)};
}

std::string Libsodium::make_key_pair(ByteView privatekey) {
    requireLength(privatekey, crypto_sign_SEEDBYTES, "private key");
    ensureSodium();
    uint8_t pk[crypto_sign_PUBLICKEYBYTES];
    uint8_t sk[crypto_sign_SECRETKEYBYTES];
    WipeOnExit forget{sk};
    if (crypto_sign_seed_keypair(pk, sk, privatekey.data()) != 0)
        throw CryptoError("key derivation failed");
    return ByteToHex(pk);
}

// Uses the seed directly as the X25519 scalar, without the hashing step of Ed25519. The result
// therefore differs from the signing public key and cannot be computed from it; a peer needs this
// key to seal a box.
std::string Libsodium::MakePublicKeyBox(ByteView privateKey) {
    requireLength(privateKey, crypto_scalarmult_SCALARBYTES, "private key");
    ensureSodium();
    uint8_t pk[crypto_scalarmult_BYTES];
    if (crypto_scalarmult_base(pk, privateKey.data()) != 0)
        throw CryptoError("box key derivation failed");
    return ByteToHex(pk);
}

Bytes Libsodium::make_Nonce() {
    ensureSodium();
    Bytes nonce(crypto_box_NONCEBYTES);
    randombytes_buf(nonce.data(), nonce.size());
    return nonce;
}

Bytes Libsodium::make_Box(std::string_view message, ByteView nonce, ByteView MyPrivatekey,
                          ByteView TargetPublickey) {
    requireLength(nonce, crypto_box_NONCEBYTES, "nonce");
    requireLength(MyPrivatekey, crypto_box_SECRETKEYBYTES, "private key");
    requireLength(TargetPublickey, crypto_box_PUBLICKEYBYTES, "box public key");
    ensureSodium();
    // The 16-byte tag comes first and the ciphertext has the length of the message, so a 5-byte
    // message gives a 21-byte box.
    Bytes out(message.size() + crypto_box_MACBYTES);
    if (crypto_box_easy(out.data(), reinterpret_cast<const uint8_t*>(message.data()),
                        message.size(), nonce.data(), TargetPublickey.data(),
                        MyPrivatekey.data()) != 0)
        throw CryptoError("box encryption failed");
    return out;
}

// A box opens only with the nonce that sealed it, so the fresh nonce is returned beside the box
// and must travel with it.
enc_data_type Libsodium::encryption(std::string_view message, ByteView MyPrivatekey,
                                    ByteView TargetPublickey) {
    Bytes nonce = make_Nonce();
    Bytes box = make_Box(message, nonce, MyPrivatekey, TargetPublickey);
    return enc_data_type{std::move(box), std::move(nonce)};
}

Bytes Libsodium::decryption(ByteView encrypt_message, ByteView nonce, ByteView MyPrivatekey,
                            ByteView TargetPublickey) {
    requireLength(nonce, crypto_box_NONCEBYTES, "nonce");
    requireLength(MyPrivatekey, crypto_box_SECRETKEYBYTES, "private key");
    requireLength(TargetPublickey, crypto_box_PUBLICKEYBYTES, "box public key");
    ByteView c = encrypt_message;
    // The older zero-padded layout carries 16 leading zero bytes before the tag.
    if (c.size() >= 15 && std::all_of(c.begin(), c.begin() + 15, [](uint8_t b) { return b == 0; }))
        c = c.size() >= crypto_box_BOXZEROBYTES ? c.subspan(crypto_box_BOXZEROBYTES) : ByteView{};
    // A padded 5-byte message arrives as 16 + 16 + 5 = 37 bytes; the skip leaves 21, and out gets
    // 5. An input of just 15 zero bytes has become an empty view, since subspan(16) would pass its
    // end, and is refused here. Without this check the subtraction below would wrap around to a
    // huge size.
    if (c.size() < crypto_box_MACBYTES)
        throw CryptoLengthError("box ciphertext is shorter than its authentication tag");
    ensureSodium();
    Bytes out(c.size() - crypto_box_MACBYTES);
    if (crypto_box_open_easy(out.data(), c.data(), c.size(), nonce.data(), TargetPublickey.data(),
                             MyPrivatekey.data()) != 0)
        throw CryptoAuthError("box does not open");
    return out;
}

// The box is authenticated before its text is decoded: an altered box throws, while a genuine one
// holding invalid UTF-8 still returns, with U+FFFD in the broken places.
std::string Libsodium::Decryption(std::string_view encryptedMessage, std::string_view nonce,
                                  std::string_view myPrivateKey,
                                  std::string_view targetBoxPublicKey) {
    Bytes seed = HexToBinary(myPrivateKey);
    WipeOnExit forget{seed};
    Bytes plain = decryption(HexToBinary(encryptedMessage), HexToBinary(nonce), seed,
                             HexToBinary(targetBoxPublicKey));
    WipeOnExit forgetPlain{plain};
    return Byte2String(plain);
}

// Key and IV both come from the password, so nothing but the ciphertext is stored and equal inputs
// give equal output. A 4-letter text becomes 8 bytes of UTF-16LE, is padded to 16 and comes out as
// 24 Base64 characters.
std::string Libsodium::EncryptString(std::string_view InputText, std::string_view Password) {
    PasswordKeyIv k = derivePasswordKeyIv(Password);
    WipeOnExit forgetKey{k};
    Bytes plain = textcodec::utf16leBytes(textcodec::utf8ToUtf16(InputText));
    WipeOnExit forgetPlain{plain};
    return textcodec::base64Encode(primitives::aes256CbcEncrypt(plain, k.key, k.iv));
}

// Reverses the steps of EncryptString. An empty text is valid Base64 but holds no AES block, so it
// throws CryptoLengthError, as does any other length that is not a multiple of 16 bytes.
std::string Libsodium::DecryptString(std::string_view InputText, std::string_view Password) {
    Bytes cipher = textcodec::base64Decode(InputText);
    PasswordKeyIv k = derivePasswordKeyIv(Password);
    WipeOnExit forgetKey{k};
    Bytes plain = primitives::aes256CbcDecrypt(cipher, k.key, k.iv);
    WipeOnExit forgetPlain{plain};
    return textcodec::utf16ToUtf8(textcodec::fromUtf16leBytes(plain));
}

bool Libsodium::tryDecryptPin(std::string_view encryptedPin, std::string_view typedPin) {
    if (encryptedPin.empty()) return false;
    // The PIN is its own proof: the typed PIN serves as the password and must also be the
    // decrypted text. Bad padding, broken UTF-16 and damaged Base64 all arrive as CryptoError and
    // count as "no match".
    try {
        std::string pin = DecryptString(encryptedPin, typedPin);
        // Lengths first: the comparison must never read past the shorter text.
        bool same = pin.size() == typedPin.size() &&
                    sodium_memcmp(pin.data(), typedPin.data(), typedPin.size()) == 0;
        wipe(pin);
        return same;
    } catch (const CryptoError&) {
        return false;
    }
}

// Errors of DecryptString pass through unchanged. Text that decrypts but does not look like a seed
// is wiped before the throw, as the caller never receives it.
std::string Libsodium::DecryptSeed(std::string_view encryptedSeed, std::string_view password) {
    std::string seed = DecryptString(encryptedSeed, password);
    if (!isSeedHex(seed)) {
        wipe(seed);
        throw CryptoPasswordError("decrypted text is not a private key");
    }
    return seed;
}

// Stricter than HexToBinary, which also takes upper case: 64 upper-case digits are refused here.
bool Libsodium::isSeedHex(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The limits are 4 passes and 33554432 bytes (32 MiB) of memory. The returned string carries its
// own random salt and limits, so hashing the same PIN twice gives different strings; compare with
// VerifyHashString, not with ==.
std::string Libsodium::HashString(std::string_view pin, StrengthArgon /*limit*/) {
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pin.data(), pin.size(), 4, 33554432) != 0)
        throw CryptoError("password hashing failed");
    return std::string(out);
}

bool Libsodium::VerifyHashString(ByteView hash, ByteView password) {
    // The verifier expects a NUL-terminated string. Refusing a hash that fills the buffer leaves
    // at least one of the zero bytes below as its end.
    if (hash.size() >= crypto_pwhash_STRBYTES) return false;
    ensureSodium();
    char str[crypto_pwhash_STRBYTES] = {};
    std::copy(hash.begin(), hash.end(), str);
    return crypto_pwhash_str_verify(str, reinterpret_cast<const char*>(password.data()),
                                    password.size()) == 0;
}

std::string Libsodium::Byte2String(ByteView strByte) {
    return textcodec::utf8Lossy(strByte);
}

std::string Libsodium::str2hex(std::string_view strData) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(strData.size() * 2);
    // The loop variable is unsigned so that bytes from 0x80 up do not become negative indexes. The
    // byte 0x6B gives "6B".
    for (unsigned char c : strData) {
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

Bytes Libsodium::StringToByte(std::string_view str) {
    return Bytes(str.begin(), str.end());
}

std::string Libsodium::ByteToHex(ByteView bytes) {
    // sodium_bin2hex also writes a closing NUL and needs room for it: 32 bytes take 65 characters,
    // and pop_back leaves 64.
    std::string out(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes.data(), bytes.size());
    out.pop_back();
    return out;
}

Bytes Libsodium::HexToBinary(std::string_view hex) {
    if (hex.size() % 2 != 0) throw CryptoFormatError("hex text has an odd number of characters");
    if (hex.empty()) return {};
    Bytes out(hex.size() / 2);
    size_t len = 0;
    const char* end = nullptr;
    // Because end is passed, the parser can stop at a foreign character and still report success.
    // "12zz" yields one byte instead of two, and the length and end comparisons turn that into an
    // error.
    if (sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &len, &end) != 0 ||
        len != out.size() || end != hex.data() + hex.size())
        throw CryptoFormatError("text is not hex");
    return out;
}

// Each hash is fed the hex text of the previous one, not its raw bytes. The 68-character text
// gives 64 characters of SHA-256, then 40 of RIPEMD-160; with the prefix the body has 44, and 4
// check digits make the 48 that isValidAddress expects.
std::string Libsodium::make_address(std::string_view public_key) {
    // The address hashes the key's text, so the text is normalised to lower case.
    if (public_key.size() != 64) throw CryptoFormatError("public key must be 64 hex characters");
    std::string text = "0x00";
    text.reserve(68);
    for (char c : public_key) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            throw CryptoFormatError("public key must be 64 hex characters");
        text += c;
    }
    std::string body = "0x1k" + RIPEMD160Hash(SHA256Hash(text));
    return body + SHA256Hash(SHA256Hash(body)).substr(0, 4);
}

std::string Libsodium::SHA256Hash(std::string_view str) {
    return hashText(str, true);
}

std::string Libsodium::RIPEMD160Hash(std::string_view str) {
    return hashText(str, false);
}

std::string Libsodium::make_transaction_hash(std::string_view json_str) {
    return SHA256Hash(json_str);
}

// The public key must belong to the seed. It is hashed into the signature, so a mismatched pair
// gives a signature that verifies under neither key.
std::string Libsodium::make_signature(std::string_view message, std::string_view private_key,
                                      std::string_view public_key) {
    Bytes seed = HexToBinary(private_key);
    WipeOnExit forgetSeed{seed};
    Bytes pk = HexToBinary(public_key);
    requireLength(seed, crypto_sign_SEEDBYTES, "private key");
    requireLength(pk, crypto_sign_PUBLICKEYBYTES, "public key");
    uint8_t sk[crypto_sign_SECRETKEYBYTES];
    WipeOnExit forget{sk};
    // Rebuilds libsodium's secret key layout, seed then public key, from the two stored halves.
    std::copy(seed.begin(), seed.end(), sk);
    std::copy(pk.begin(), pk.end(), sk + crypto_sign_SEEDBYTES);
    ensureSodium();
    uint8_t sig[crypto_sign_BYTES];
    if (crypto_sign_detached(sig, nullptr, reinterpret_cast<const uint8_t*>(message.data()),
                             message.size(), sk) != 0)
        throw CryptoError("signing failed");
    return ByteToHex(sig);
}

// False means that well-formed input does not match. Bad hex or a wrong length throws instead, so
// callers have to handle both outcomes.
bool Libsodium::validate_signature(std::string_view signature, std::string_view message,
                                   std::string_view public_key) {
    Bytes sig = HexToBinary(signature);
    Bytes pk = HexToBinary(public_key);
    requireLength(sig, crypto_sign_BYTES, "signature");
    requireLength(pk, crypto_sign_PUBLICKEYBYTES, "public key");
    ensureSodium();
    return crypto_sign_verify_detached(sig.data(), reinterpret_cast<const uint8_t*>(message.data()),
                                       message.size(), pk.data()) == 0;
}

std::string Libsodium::base64_encode(std::string_view str) {
    try {
        return textcodec::base64Encode(asBytes(str));
    } catch (const std::exception& e) {
        throw CryptoError(std::string("Error in Base64Encode: ") + e.what());
    }
}

}  // namespace qv
