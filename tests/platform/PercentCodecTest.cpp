// The project's one percent codec and its tables.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/text/PercentCodec.h"

namespace qv {
namespace {

using Cases = std::initializer_list<std::pair<std::string, std::string>>;

// Checks percentEncode and percentDecode with three tables, which differ in the characters they
// keep, the case of their hex digits and how they write a space. expectRoundTrip runs each pair
// both ways, so a pair must hold exactly the form the encoder writes. Input that is only ever
// read, such as mixed-case or broken escapes, is decoded on its own.
void expectRoundTrip(const Cases& cases, const PercentTable& table) {
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(percentEncode(in, table), out) << in;
        EXPECT_EQ(percentDecode(out, table), in) << out;
    }
}

TEST(PercentCodec, MessageText) {
    expectRoundTrip({{"a b", "a+b"},
                     {"100%", "100%25"},
                     {"\xC3\xA9", "%C3%A9"},  // é
                     {"'", "%27"},
                     {"AZaz09!()*-._", "AZaz09!()*-._"},
                     {"~+&=/?#", "%7E%2B%26%3D%2F%3F%23"},
                     {"line\nbreak", "line%0Abreak"},
                     {"", ""}},
                    PercentTable::MessageText);
    // As a sender wrote it, lower-case escapes included.
    EXPECT_EQ(percentDecode("Gr%C3%BC%c3%9Fe+%2B+100%25+%27ok%27", PercentTable::MessageText),
              "Grüße + 100% 'ok'");
}

TEST(PercentCodec, WalletBodyEscapesExactlyItsTwentyFiveCharacters) {
    const std::string escaped = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    ASSERT_EQ(escaped.size(), 25u);
    for (int c = 0; c < 256; ++c) {
        const std::string one(1, static_cast<char>(c));
        // Kept are the printable ASCII characters outside the list. Space, control characters,
        // 0x7F and every byte from 0x80 up are escaped.
        const bool kept =
            c > 0x20 && c < 0x7F && escaped.find(static_cast<char>(c)) == std::string::npos;
        const char* hex = "0123456789abcdef";
        // The high four bits give the first digit and the low four the second: '/' is 0x2F and
        // becomes %2f, in lower case for this table.
        const std::string expected = kept ? one : std::string{'%', hex[c >> 4], hex[c & 15]};
        EXPECT_EQ(percentEncode(one, PercentTable::WalletBody), expected) << c;
        EXPECT_EQ(percentDecode(expected, PercentTable::WalletBody), one) << c;
    }
    expectRoundTrip({{R"({"a":"x y","n":-1.5})", "%7b%22a%22%3a%22x%20y%22%2c%22n%22%3a-1.5%7d"}},
                    PercentTable::WalletBody);
}

TEST(PercentCodec, QueryValuesCannotChangeTheUrl) {
    expectRoundTrip({{"0x1k0123456789abcdefABCDEF", "0x1k0123456789abcdefABCDEF"},
                     {"tok-_.~", "tok-_.~"},
                     {"a&token=b", "a%26token%3Db"},
                     {"x/../y?z#w", "x%2F..%2Fy%3Fz%23w"},
                     {"sp ace+plus", "sp%20ace%2Bplus"},
                     {"", ""}},
                    PercentTable::QueryValue);
}

TEST(PercentCodec, BrokenEscapesStayAsTheyAre) {
    for (const auto* table :
         {&PercentTable::MessageText, &PercentTable::WalletBody, &PercentTable::QueryValue}) {
        EXPECT_EQ(percentDecode("100%", *table), "100%");
        EXPECT_EQ(percentDecode("%zz%4", *table), "%zz%4");
        EXPECT_EQ(percentDecode("%4", *table), "%4");
        // Decoding works on bytes: a lone 0xFF is not valid UTF-8, but comes out unchanged.
        EXPECT_EQ(percentDecode("%FF", *table), "\xFF");
    }
    // A plus sign means a space in MessageText; here it stands for itself.
    EXPECT_EQ(percentDecode("a+b", PercentTable::WalletBody), "a+b");
}

}  // namespace
}  // namespace qv
