// Behaviour of the facade beyond the fixed vectors: keys, boxes, signatures,
// password encryption and the errors callers rely on.
#include <gtest/gtest.h>
#include <sodium.h>

#include "identity/crypto/Libsodium.h"
#include "identity/crypto/PasswordKey.h"
#include "identity/crypto/Primitives.h"
#include "identity/crypto/TextCodec.h"

namespace qv {
namespace {

using Bytes = Libsodium::Bytes;

// The private key kept is the 32-byte seed, so it alone must bring back the public key. The
// overload taking a seed returns hex, while the one without arguments returns raw bytes, hence the
// conversion.
TEST(LibsodiumKeys, GeneratedPairRestoresFromItsSeed) {
    KeyPair pair = Libsodium::make_key_pair();
    ASSERT_EQ(pair.privateKey.size(), 32u);
    ASSERT_EQ(pair.publicKey.size(), 32u);
    EXPECT_EQ(Libsodium::make_key_pair(pair.privateKey), Libsodium::ByteToHex(pair.publicKey));
    EXPECT_NE(Libsodium::ByteToHex(Libsodium::make_key_pair().privateKey),
              Libsodium::ByteToHex(pair.privateKey));
}

// The seed is used directly as the X25519 scalar. The second half derives the key by libsodium's
// Ed25519 conversion, which hashes the seed first, and requires a different result; switching to
// that method would change the box key of existing accounts.
TEST(LibsodiumKeys, BoxKeyIsX25519OfTheSeedItself) {
    KeyPair pair = Libsodium::make_key_pair();
    uint8_t expected[32];
    ASSERT_EQ(crypto_scalarmult_base(expected, pair.privateKey.data()), 0);
    EXPECT_EQ(Libsodium::MakePublicKeyBox(pair.privateKey), Libsodium::ByteToHex(expected));
    uint8_t converted[32];
    uint8_t sk[64];
    // The buffer is reused: it takes the Ed25519 public key here and is overwritten below with the
    // X25519 key from the converted secret.
    crypto_sign_seed_keypair(expected, sk, pair.privateKey.data());
    crypto_sign_ed25519_sk_to_curve25519(converted, sk);
    crypto_scalarmult_base(expected, converted);
    EXPECT_NE(Libsodium::MakePublicKeyBox(pair.privateKey), Libsodium::ByteToHex(expected));
}

// Each call has exactly one argument of the wrong length, so the error can be traced to that
// argument.
TEST(LibsodiumKeys, WrongKeyLengthsAreRefused) {
    Bytes short31(31), long33(33), key32(32), nonce(24), nonce23(23);
    EXPECT_THROW(Libsodium::make_key_pair(short31), CryptoLengthError);
    EXPECT_THROW(Libsodium::MakePublicKeyBox(long33), CryptoLengthError);
    EXPECT_THROW(Libsodium::make_Box("m", nonce23, key32, key32), CryptoLengthError);
    EXPECT_THROW(Libsodium::make_Box("m", nonce, short31, key32), CryptoLengthError);
    EXPECT_THROW(Libsodium::make_Box("m", nonce, key32, long33), CryptoLengthError);
    // The box is 32 bytes, long enough for a tag, which leaves the 31-byte key as the cause.
    EXPECT_THROW(Libsodium::decryption(Bytes(32), nonce, key32, short31), CryptoLengthError);
}

// A signing pair with the box key derived from it. The order of the fields matters: pair must be
// initialised before boxPublic reads it.
struct Account {
    KeyPair pair = Libsodium::make_key_pair();
    Bytes boxPublic = Libsodium::HexToBinary(Libsodium::MakePublicKeyBox(pair.privateKey));
};

// Each side combines its own private key with the other's box public key and reaches the same
// shared key, so either can open what the other sealed.
TEST(LibsodiumBox, OpensInBothDirectionsBetweenTwoAccounts) {
    Account alice, bob;
    enc_data_type toBob =
        Libsodium::encryption("hi bob \xE2\x9C\x93", alice.pair.privateKey, bob.boxPublic);
    EXPECT_EQ(toBob.nonce.size(), 24u);
    // The box is the message plus a 16-byte tag, with the nonce kept apart. Here the text is 10
    // bytes, as the check mark takes three, and the box is 26.
    EXPECT_EQ(toBob.box.size(), std::string("hi bob \xE2\x9C\x93").size() + 16);
    EXPECT_EQ(Libsodium::Byte2String(Libsodium::decryption(toBob.box, toBob.nonce,
                                                           bob.pair.privateKey, alice.boxPublic)),
              "hi bob \xE2\x9C\x93");

    enc_data_type toAlice = Libsodium::encryption("hi alice", bob.pair.privateKey, alice.boxPublic);
    // The hex form accepts either case.
    std::string boxHex = Libsodium::ByteToHex(toAlice.box);
    for (auto& c : boxHex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // This variant takes all its arguments as hex and returns text, where decryption takes and
    // returns bytes.
    EXPECT_EQ(Libsodium::Decryption(boxHex, Libsodium::ByteToHex(toAlice.nonce),
                                    Libsodium::ByteToHex(alice.pair.privateKey),
                                    Libsodium::ByteToHex(bob.boxPublic)),
              "hi alice");
}

// A wrong recipient key, one flipped bit in the box and one in the nonce all fail authentication
// with the same error, so a caller cannot tell them apart and never gets partial text.
TEST(LibsodiumBox, AlteredOrMisaddressedBoxesDoNotOpen) {
    Account alice, bob, eve;
    enc_data_type sealed = Libsodium::encryption("secret", alice.pair.privateKey, bob.boxPublic);
    EXPECT_THROW(
        Libsodium::decryption(sealed.box, sealed.nonce, eve.pair.privateKey, alice.boxPublic),
        CryptoAuthError);
    Bytes altered = sealed.box;
    altered.back() ^= 1;
    EXPECT_THROW(Libsodium::decryption(altered, sealed.nonce, bob.pair.privateKey, alice.boxPublic),
                 CryptoAuthError);
    Bytes otherNonce = sealed.nonce;
    otherNonce[0] ^= 1;
    EXPECT_THROW(
        Libsodium::decryption(sealed.box, otherNonce, bob.pair.privateKey, alice.boxPublic),
        CryptoAuthError);
}

// The older layout puts 16 zero bytes before the tag: 16 for padding, 16 for the tag and 6 for the
// text give 38 bytes, which must open like the plain 22-byte box.
TEST(LibsodiumBox, OldZeroPaddedLayoutOpens) {
    Account alice, bob;
    enc_data_type sealed = Libsodium::encryption("legacy", alice.pair.privateKey, bob.boxPublic);
    Bytes padded(16, 0);
    padded.insert(padded.end(), sealed.box.begin(), sealed.box.end());
    EXPECT_EQ(Libsodium::Byte2String(Libsodium::decryption(padded, sealed.nonce,
                                                           bob.pair.privateKey, alice.boxPublic)),
              "legacy");
}

TEST(LibsodiumBox, CiphertextShorterThanTheTagIsAnError) {
    Account alice, bob;
    Bytes nonce = Libsodium::make_Nonce();
    // The sizes stay below the 16-byte tag. The filler is non-zero so that these inputs are not
    // taken for the old zero-padded layout.
    for (size_t n : {0u, 1u, 15u}) {
        EXPECT_THROW(
            Libsodium::decryption(Bytes(n, 7), nonce, bob.pair.privateKey, alice.boxPublic),
            CryptoLengthError)
            << n;
    }
    // Fifteen leading zeros mark the old layout; without the rest it is too short.
    EXPECT_THROW(Libsodium::decryption(Bytes(20, 0), nonce, bob.pair.privateKey, alice.boxPublic),
                 CryptoLengthError);
    // An empty message seals to exactly the tag and opens to nothing.
    Bytes empty = Libsodium::make_Box("", nonce, alice.pair.privateKey, bob.boxPublic);
    EXPECT_EQ(empty.size(), 16u);
    EXPECT_TRUE(Libsodium::decryption(empty, nonce, bob.pair.privateKey, alice.boxPublic).empty());
}

TEST(LibsodiumSignature, SignsTheAsciiCharactersOfTheHashText) {
    KeyPair pair = Libsodium::make_key_pair();
    std::string seedHex = Libsodium::ByteToHex(pair.privateKey);
    std::string pubHex = Libsodium::ByteToHex(pair.publicKey);
    std::string hash = Libsodium::SHA256Hash("{\"a\":1}");
    std::string sig = Libsodium::make_signature(hash, seedHex, pubHex);
    // An Ed25519 signature is 64 bytes, written as 128 hex digits.
    ASSERT_EQ(sig.size(), 128u);
    Bytes sigBytes = Libsodium::HexToBinary(sig);

    EXPECT_EQ(
        crypto_sign_verify_detached(sigBytes.data(), reinterpret_cast<const uint8_t*>(hash.data()),
                                    hash.size(), pair.publicKey.data()),
        0);
    // The same signature must fail over the 32 raw hash bytes, which pins down that the 64 hex
    // characters are what is signed.
    Bytes hashBytes = Libsodium::HexToBinary(hash);
    EXPECT_NE(crypto_sign_verify_detached(sigBytes.data(), hashBytes.data(), hashBytes.size(),
                                          pair.publicKey.data()),
              0);
    EXPECT_TRUE(Libsodium::validate_signature(sig, hash, pubHex));
    EXPECT_EQ(Libsodium::make_signature(hash, seedHex, pubHex), sig);  // Ed25519 is deterministic
}

// Separates two outcomes callers must handle differently: a well-formed signature that does not
// match gives false, while input of the wrong length or with non-hex characters throws.
TEST(LibsodiumSignature, BadSignaturesAreFalseAndMalformedOnesErrors) {
    KeyPair pair = Libsodium::make_key_pair();
    std::string pubHex = Libsodium::ByteToHex(pair.publicKey);
    std::string hash = Libsodium::SHA256Hash("x");
    std::string sig =
        Libsodium::make_signature(hash, Libsodium::ByteToHex(pair.privateKey), pubHex);
    std::string tampered = sig;
    // Picks a digit sure to differ from the present one, and keeps the text valid hex of the right
    // length so that the comparison is reached.
    tampered[0] = tampered[0] == '0' ? '1' : '0';
    EXPECT_FALSE(Libsodium::validate_signature(tampered, hash, pubHex));
    EXPECT_FALSE(Libsodium::validate_signature(sig, Libsodium::SHA256Hash("y"), pubHex));
    EXPECT_FALSE(Libsodium::validate_signature(
        sig, hash, Libsodium::ByteToHex(Libsodium::make_key_pair().publicKey)));
    // Dropping two digits leaves 63 bytes, and the extra "00" on the next line makes the key 33;
    // both are length errors, not mismatches.
    EXPECT_THROW(Libsodium::validate_signature(sig.substr(2), hash, pubHex), CryptoLengthError);
    EXPECT_THROW(Libsodium::validate_signature(sig, hash, pubHex + "00"), CryptoLengthError);
    EXPECT_THROW(Libsodium::make_signature(hash, "abcd", pubHex), CryptoLengthError);
    // The length is right here, so the non-hex characters decide and the error is about format.
    EXPECT_THROW(Libsodium::make_signature(hash, std::string(64, 'g'), pubHex), CryptoFormatError);
}

TEST(LibsodiumPassword, RoundTripsAnyText) {
    // The texts cover empty input, one that fills whole blocks, characters of two to four UTF-8
    // bytes, and control characters.
    const char* texts[] = {"",
                           "0",
                           "1234",
                           "exactly 8 chars!",
                           "caf\xC3\xA9 \xE2\x82\xAC",
                           "emoji \xF0\x9F\x94\xA5 pair",
                           "{\"FriendList\":[]}\n\ttabs"};
    for (const char* t : texts) {
        for (const char* pw : {"1234", "", "p\xC3\xA4ss word"}) {
            std::string enc = Libsodium::EncryptString(t, pw);
            // The base64 must stay on one line.
            EXPECT_EQ(enc.find('\n'), std::string::npos);
            EXPECT_EQ(Libsodium::DecryptString(enc, pw), t) << t << " / " << pw;
        }
    }
    // Empty text is still padded to one 16-byte block, which is 24 base64 characters.
    EXPECT_EQ(Libsodium::EncryptString("", "1234").size(), 24u);
    // Eight UTF-16 units fill one block exactly, so PKCS#7 adds a whole block.
    EXPECT_EQ(textcodec::base64Decode(Libsodium::EncryptString("12345678", "1234")).size(), 32u);
}

// A wrong password usually leaves invalid padding and throws, but now and then the garbage ends in
// valid padding by chance. The test therefore accepts either an error or some other text, and
// rejects only the real seed.
TEST(LibsodiumPassword, OtherLengthPasswordNeverYieldsTheText) {
    const std::string seed(Libsodium::ByteToHex(Libsodium::make_key_pair().privateKey));
    std::string enc = Libsodium::EncryptString(seed, "1234");
    for (const char* pw : {"123", "12345", "0000", "12344"}) {
        try {
            EXPECT_NE(Libsodium::DecryptString(enc, pw), seed) << pw;
        } catch (const CryptoError&) {
            // the usual outcome
        }
    }
}

TEST(LibsodiumPassword, DamagedInputIsTypedError) {
    // The four format errors are characters outside the alphabet, a missing padding sign, a
    // trailing newline, and a padding sign in the middle.
    EXPECT_THROW(Libsodium::DecryptString("not base64!", "1234"), CryptoFormatError);
    EXPECT_THROW(Libsodium::DecryptString("1aDJNUYUefMTIbopBlBZZg=", "1234"), CryptoFormatError);
    EXPECT_THROW(Libsodium::DecryptString("1aDJNUYUefMTIbopBlBZZg==\n", "1234"), CryptoFormatError);
    EXPECT_THROW(Libsodium::DecryptString("1aDJ=UYUefMTIbopBlBZZg==", "1234"), CryptoFormatError);
    // Valid base64 whose decoded size is zero or not a whole number of blocks is a length error
    // instead.
    EXPECT_THROW(Libsodium::DecryptString("", "1234"), CryptoLengthError);
    EXPECT_THROW(Libsodium::DecryptString("AAAA", "1234"), CryptoLengthError);  // 3 bytes
    // A whole block that does not end in valid padding (checked with the real key).
    auto k = derivePasswordKeyIv("1234");
    // Sixteen zero bytes encrypt to 32, the second block being padding. With that block cut off,
    // the text ends in a zero byte, and PKCS#7 padding values run from 1 to 16, so the result is
    // reported as a password error.
    Bytes badPad = primitives::aes256CbcEncrypt(Bytes(16, 0), k.key, k.iv);
    badPad.resize(16);  // drop the padding block: the first block decrypts to zeros
    EXPECT_THROW(Libsodium::DecryptString(textcodec::base64Encode(badPad), "1234"),
                 CryptoPasswordError);
}

TEST(LibsodiumPassword, InvalidUtf16IsRejectedOnDecryptAndInvalidUtf8OnEncrypt) {
    auto k = derivePasswordKeyIv("1234");
    const Bytes cases[] = {
        {0x00, 0xD8},              // lone high surrogate
        {0x00, 0xDC, 0x41, 0x00},  // lone low surrogate
        {0x41, 0x00, 0x42},        // odd number of bytes
    };
    // Encrypting with the key and IV of the right password lets decryption and padding succeed, so
    // only the UTF-16 check can raise the error.
    for (const Bytes& plain : cases) {
        std::string text =
            textcodec::base64Encode(primitives::aes256CbcEncrypt(plain, k.key, k.iv));
        EXPECT_THROW(Libsodium::DecryptString(text, "1234"), CryptoFormatError);
    }
    // The first text is a two-byte character cut short; the next is a surrogate written as three
    // UTF-8 bytes, which UTF-8 does not allow.
    EXPECT_THROW(Libsodium::EncryptString("\xC3", "1234"), CryptoFormatError);
    EXPECT_THROW(Libsodium::EncryptString("\xED\xA0\x80", "1234"), CryptoFormatError);
}

// Valid padding alone does not prove a password right, so these helpers also examine what came
// out: the PIN must equal the one tried, and a seed must look like a seed.
TEST(LibsodiumPassword, CheckedHelpersSeeThroughLuckyPadding) {
    std::string encPin = Libsodium::EncryptString("1234", "1234");
    EXPECT_TRUE(Libsodium::tryDecryptPin(encPin, "1234"));
    EXPECT_FALSE(Libsodium::tryDecryptPin(encPin, "1235"));
    EXPECT_FALSE(Libsodium::tryDecryptPin("", "1234"));
    // Decrypts fine under "1234" but holds another PIN.
    EXPECT_FALSE(Libsodium::tryDecryptPin(Libsodium::EncryptString("9999", "1234"), "1234"));
    // A shorter decrypted text is refused without reading past its end (ASan build).
    EXPECT_FALSE(Libsodium::tryDecryptPin(Libsodium::EncryptString("12", "1234"), "1234"));

    std::string seed = Libsodium::ByteToHex(Libsodium::make_key_pair().privateKey);
    EXPECT_EQ(Libsodium::DecryptSeed(Libsodium::EncryptString(seed, "0000"), "0000"), seed);
    // The password is right but the content is no seed, and the caller still gets the password
    // error.
    EXPECT_THROW(Libsodium::DecryptSeed(Libsodium::EncryptString("garbage", "0000"), "0000"),
                 CryptoPasswordError);
    EXPECT_TRUE(Libsodium::isSeedHex(seed));
    std::string upper = seed;
    // Only lower-case digits count as a seed, though HexToBinary accepts either case; the last
    // check drops one digit to leave 63.
    upper[0] = 'A';
    EXPECT_FALSE(Libsodium::isSeedHex(upper));
    EXPECT_FALSE(Libsodium::isSeedHex(seed.substr(1)));
}

TEST(LibsodiumConversions, HexBase64AndText) {
    // Hex is written in lower case but read in either.
    EXPECT_EQ(Libsodium::ByteToHex(Bytes{0x00, 0xAB, 0xFF}), "00abff");
    EXPECT_EQ(Libsodium::HexToBinary("00aBfF"), (Bytes{0x00, 0xAB, 0xFF}));
    EXPECT_TRUE(Libsodium::HexToBinary("").empty());
    // An odd digit count, a non-hex letter and a separator are refused rather than skipped.
    EXPECT_THROW(Libsodium::HexToBinary("abc"), CryptoFormatError);
    EXPECT_THROW(Libsodium::HexToBinary("zz"), CryptoFormatError);
    EXPECT_THROW(Libsodium::HexToBinary("ab:cd"), CryptoFormatError);
    // Unlike ByteToHex, this one writes upper case.
    EXPECT_EQ(Libsodium::str2hex("a\xC3\xA9"), "61C3A9");
    EXPECT_EQ(Libsodium::StringToByte("a\xC3\xA9"), (Bytes{0x61, 0xC3, 0xA9}));
    EXPECT_EQ(Libsodium::Byte2String(Bytes{0x61, 0xC3, 0xA9}), "a\xC3\xA9");
    // A byte that is not valid UTF-8 becomes the replacement character U+FFFD instead of raising
    // an error.
    EXPECT_EQ(Libsodium::Byte2String(Bytes{0x61, 0xFF}), "a\xEF\xBF\xBD");
    EXPECT_EQ(Libsodium::base64_encode(""), "");
    EXPECT_EQ(Libsodium::base64_encode("hello"), "aGVsbG8=");
    // 100 bytes give 136 characters, long enough to show that no line breaks are inserted.
    EXPECT_EQ(Libsodium::base64_encode(std::string(100, 'x')).find('\n'), std::string::npos);
}

TEST(LibsodiumAddress, HasTheShapeAndIgnoresKeyCase) {
    KeyPair pair = Libsodium::make_key_pair();
    std::string pub = Libsodium::ByteToHex(pair.publicKey);
    std::string address = Libsodium::make_address(pub);
    // Four characters of prefix, 40 hex digits of RIPEMD-160 and four check digits.
    ASSERT_EQ(address.size(), 48u);
    EXPECT_EQ(address.substr(0, 4), "0x1k");
    std::string body = address.substr(0, 44);
    // The check digits cover the prefix as well as the hash, and the second SHA-256 runs over the
    // hex text of the first, not its bytes.
    EXPECT_EQ(address.substr(44), Libsodium::SHA256Hash(Libsodium::SHA256Hash(body)).substr(0, 4));
    std::string upper = pub;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Libsodium::make_address(upper), address);
    // A key of 62 digits is a format error here, not the length error that the key functions above
    // raise.
    EXPECT_THROW(Libsodium::make_address(pub.substr(2)), CryptoFormatError);
    EXPECT_THROW(Libsodium::make_address(std::string(64, 'x')), CryptoFormatError);
}

// The hash is checked by its prefix and cost parameters and then by verifying, not against a fixed
// text, since Argon2 hash strings carry a salt.
TEST(LibsodiumHashString, VerifiesOnlyTheRightPassword) {
    std::string hash = Libsodium::HashString("1234", StrengthArgon::Sensitive);
    EXPECT_EQ(hash.rfind("$argon2", 0), 0u);
    // Argon2 counts memory in KiB, so this is 32 MiB with four passes; a change of cost shows up
    // here.
    EXPECT_NE(hash.find("m=32768,t=4"), std::string::npos);
    EXPECT_TRUE(Libsodium::VerifyHashString(Libsodium::StringToByte(hash),
                                            Libsodium::StringToByte("1234")));
    EXPECT_FALSE(Libsodium::VerifyHashString(Libsodium::StringToByte(hash),
                                             Libsodium::StringToByte("1235")));
    // A stored value that is no Argon2 hash counts as a mismatch and does not throw.
    EXPECT_FALSE(Libsodium::VerifyHashString(Libsodium::StringToByte("junk"),
                                             Libsodium::StringToByte("1234")));
}

}  // namespace
}  // namespace qv
