// The address check the screens and the servers share, and the one signing rule.
#include <gtest/gtest.h>

#include <sodium.h>

#include <string>

#include "identity/crypto/AddressCheck.h"
#include "identity/crypto/Libsodium.h"
#include "identity/crypto/SignedText.h"

namespace qv {
namespace {

// Checks that an address is accepted only with matching check digits, and that signing hashes the
// text and then signs the characters of that hash. This helper derives a repeatable address from a
// seed of 32 consecutive byte values; the address test damages it one way at a time, while the
// signing test checks the result with libsodium directly.
std::string addressOf(uint8_t first) {
    Libsodium::Bytes seed(32);
    for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<uint8_t>(first + i);
    return Libsodium::make_address(Libsodium::make_key_pair(seed));
}

TEST(AddressCheck, OnlyAnAddressWhoseCheckDigitsHold) {
    EXPECT_TRUE(isValidAddress("0x1kd152bf4f65e1cef4f1fda0fa05458cfe2f63e252d269"));
    const std::string good = addressOf(7);
    ASSERT_TRUE(isValidAddress(good));
    // Any one digit changed, body or check, breaks it.
    for (size_t i = 4; i < good.size(); ++i)
        for (char c : std::string("0123456789abcdef")) {
            // Putting the same digit back would leave a valid address.
            if (c == good[i]) continue;
            std::string typo = good;
            typo[i] = c;
            EXPECT_FALSE(isValidAddress(typo)) << typo;
        }
    // Two neighbours swapped.
    for (size_t i = 4; i + 1 < good.size(); ++i) {
        std::string swapped = good;
        std::swap(swapped[i], swapped[i + 1]);
        // Swapping two equal digits changes nothing, so such pairs are skipped.
        if (swapped != good) {
            EXPECT_FALSE(isValidAddress(swapped)) << swapped;
        }
    }

    std::string upper = good;
    for (size_t i = 4; i < upper.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
    // Each entry breaks one thing: empty text, missing prefix, one character short or long,
    // altered prefix, upper-case digits, and a last character outside hex.
    for (const std::string& bad :
         {std::string(), std::string(48, 'a'), good.substr(0, 47), good + "0",
          "0x1K" + good.substr(4), "0x2k" + good.substr(4), upper, good.substr(0, 47) + "g"})
        EXPECT_FALSE(isValidAddress(bad)) << bad;
}

TEST(SignedText, HashOfTheTextAndSignatureOverTheHashCharacters) {
    Libsodium::Bytes seed(32, 9);
    const SignerKeys keys{Libsodium::ByteToHex(seed), Libsodium::make_key_pair(seed)};
    const std::string text = R"({"type":"X","timestamp":1})";
    const TextSignature s = signText(text, keys);
    EXPECT_EQ(s.hash, Libsodium::SHA256Hash(text));
    EXPECT_EQ(s.publicKey, keys.publicKey);
    const auto sig = Libsodium::HexToBinary(s.signature);
    const auto pk = Libsodium::HexToBinary(keys.publicKey);
    ASSERT_EQ(sig.size(), 64u);
    // The signed message is the hash as hex text, not the bytes it stands for.
    EXPECT_EQ(crypto_sign_verify_detached(sig.data(),
                                          reinterpret_cast<const unsigned char*>(s.hash.data()),
                                          s.hash.size(), pk.data()),
              0);
    // An empty private key raises an error instead of giving an unusable signature.
    EXPECT_THROW(signText(text, {"", keys.publicKey}), CryptoError);
}

}  // namespace
}  // namespace qv
