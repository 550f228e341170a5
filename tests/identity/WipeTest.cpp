// Wiped secrets: the bytes are zero where they lay and the text reads as none.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "identity/crypto/Wipe.h"

namespace qv {
namespace {

TEST(Wipe, TextsAndBytesAreZeroedWhereTheyLayAndThenEmpty) {
    std::string text(100, 'k');  // long enough to live on the heap
    const char* where = text.data();
    wipe(text);
    EXPECT_TRUE(text.empty());
    for (size_t i = 0; i < 100; ++i) ASSERT_EQ(where[i], '\0') << i;

    std::vector<uint8_t> bytes(64, 0xAB);
    const uint8_t* at = bytes.data();
    wipe(bytes);
    EXPECT_TRUE(bytes.empty());
    for (size_t i = 0; i < 64; ++i) ASSERT_EQ(at[i], 0) << i;

    std::array<uint8_t, 32> key;
    key.fill(0x5A);
    wipe(key);
    for (uint8_t b : key) ASSERT_EQ(b, 0);

    std::string none;
    wipe(none);  // nothing to overwrite
    EXPECT_TRUE(none.empty());
}

TEST(Wipe, WipeOnExitWipesEverySecretAlsoWhenTheScopeThrows) {
    std::string pin = "1234";
    std::vector<uint8_t> seed(32, 7);
    uint8_t raw[16];
    std::fill(std::begin(raw), std::end(raw), uint8_t{9});
    auto cutShort = [&] {
        WipeOnExit forget{pin, seed, raw};
        throw std::runtime_error("cut short");
    };
    EXPECT_THROW(cutShort(), std::runtime_error);
    EXPECT_TRUE(pin.empty());
    EXPECT_TRUE(seed.empty());
    for (uint8_t b : raw) ASSERT_EQ(b, 0);
}

}  // namespace
}  // namespace qv
