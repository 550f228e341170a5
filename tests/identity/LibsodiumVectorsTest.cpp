// Interoperability vectors: texts stored or signed by other devices and the
// servers must come out byte for byte the same.
#include <gtest/gtest.h>

#include "identity/crypto/Libsodium.h"

namespace qv {
namespace {

// Holds the crypto facade to fixed outputs for password encryption, key derivation, addresses and
// hashing. Unlike a round trip, which still passes if both directions change together, these
// comparisons fail as soon as any output differs, and stored texts or signatures would then no
// longer match. The seed serves both as a plaintext and as the source of the public key.
constexpr const char* kSeed = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
constexpr const char* kPub = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
const std::string kZeroKey(64, '0');

TEST(LibsodiumVectors, EncryptStringMatchesStoredTexts) {
    struct Case {
        const char *text, *password, *expected;
    } cases[] = {
        {"", "1234", "1aDJNUYUefMTIbopBlBZZg=="},
        {"hello", "1234", "TFCWimJq2U9VCQ68w1Hibw=="},
        {kSeed, "0000",
         "wsSVe0EAUnYz4qyz6GgN2Y05/PHvloEprNk+K2EyNr9Fnby/NDGkBANf17WeotDSOkvuKMYDzX1fBTK6PKvK/"
         "iRESuf3dOyaNjOwrZ3UxWVdtTbFzKWaj/v/"
         "MZzQaQaJJ+6mNr05EXgo0GcQhoksGcoJQ6Xk2TmJ7Kqc4eR8PzGSUjOEjySwoQFrkHMiP3uT"},
    };
    for (const auto& c : cases) {
        // Comparing ciphertext works because key and IV both come from the password, so the same
        // input gives the same output each time.
        EXPECT_EQ(Libsodium::EncryptString(c.text, c.password), c.expected) << c.text;
        EXPECT_EQ(Libsodium::DecryptString(c.expected, c.password), c.text) << c.text;
    }
}

TEST(LibsodiumVectors, SeedGivesStandardEd25519PublicKey) {
    EXPECT_EQ(Libsodium::make_key_pair(Libsodium::HexToBinary(kSeed)), kPub);
}

TEST(LibsodiumVectors, AddressOfTheZeroKeyAndItsSteps) {
    // The hash runs over the text "0x00" followed by the key's hex digits, not over key bytes.
    const std::string h1 = Libsodium::SHA256Hash("0x00" + kZeroKey);
    EXPECT_EQ(h1, "b358a2e763727b70c536daaad86dfcbe267821f39ed8c93c4dca805c1d2f9948");
    // RIPEMD-160 likewise takes the hex text of the first hash. The address puts "0x1k" before
    // this result and four check digits, d269, after it.
    EXPECT_EQ(Libsodium::RIPEMD160Hash(h1), "d152bf4f65e1cef4f1fda0fa05458cfe2f63e252");
    EXPECT_EQ(Libsodium::make_address(kZeroKey),
              "0x1kd152bf4f65e1cef4f1fda0fa05458cfe2f63e252d269");
}

TEST(LibsodiumVectors, Sha256HashIsLowerCaseHex) {
    EXPECT_EQ(Libsodium::SHA256Hash("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Libsodium::make_transaction_hash("abc"), Libsodium::SHA256Hash("abc"));
}

TEST(LibsodiumVectors, NonAsciiCharactersHashAsQuestionMarks) {
    // Two-, three- and four-byte characters each count as one "?".
    EXPECT_EQ(Libsodium::SHA256Hash("caf\xC3\xA9"), Libsodium::SHA256Hash("caf?"));
    // The literal is split because a hex escape takes in all hex digits that follow, so an
    // adjoining "1" would become part of the last escape.
    EXPECT_EQ(Libsodium::SHA256Hash("\xE2\x82\xAC"
                                    "1"),
              Libsodium::SHA256Hash("?1"));
    // A four-byte character is two units in UTF-16 but must still give a single question mark.
    EXPECT_EQ(Libsodium::SHA256Hash("a\xF0\x9F\x98\x80z"), Libsodium::SHA256Hash("a?z"));
    EXPECT_EQ(Libsodium::RIPEMD160Hash("\xC3\xA9"), Libsodium::RIPEMD160Hash("?"));
    // The accent is not stripped to a plain "e".
    EXPECT_NE(Libsodium::SHA256Hash("caf\xC3\xA9"), Libsodium::SHA256Hash("cafe"));
}

}  // namespace
}  // namespace qv
