// Outside JSON nested past the limit is refused before a value is built, with
// the error any malformed text gets; everything shallower parses as before.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/BoundedJson.h"

namespace qv::test {
namespace {

std::string nested(int levels, const std::string& open = "[", const std::string& close = "]",
                   const std::string& inner = "") {
    std::string s;
    for (int i = 0; i < levels; ++i) s += open;
    s += inner;
    for (int i = 0; i < levels; ++i) s += close;
    return s;
}

TEST(BoundedJson, NestingUpToTheLimitParsesAndOneMoreLevelIsRefused) {
    struct Case {
        std::string text;
        bool accepted;
    } cases[] = {
        {nested(kMaxJsonDepth), true},
        {nested(kMaxJsonDepth + 1), false},
        {nested(kMaxJsonDepth, "{\"a\":", "}", "1"), true},
        {nested(kMaxJsonDepth + 1, "{\"a\":", "}", "1"), false},
        {nested(kMaxJsonDepth / 2, "[{\"a\":", "}]", "1"), true},
        {nested(kMaxJsonDepth / 2 + 1, "{\"a\":[", "]}", "1"), false},
        // the attack: hundreds of thousands of levels, in a frame's "data"
        {"{\"type\":\"messaging\",\"data\":" + nested(150000) + "}", false},
        {nested(100000, "{\"x\":", "}", "0"), false},
        // brackets inside a text are not nesting
        {"[\"" + nested(1000) + "\"]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(tryParseJson(c.text).has_value(), c.accepted);
        EXPECT_EQ(tryParseJson<nlohmann::json>(c.text).has_value(), c.accepted);
        if (!c.accepted) {
            EXPECT_THROW(parseJson(c.text), nlohmann::ordered_json::parse_error);
            EXPECT_THROW(parseJson<nlohmann::json>(c.text), nlohmann::json::parse_error);
        }
    }
}

TEST(BoundedJson, ParsesLikeTheLibraryOtherwise) {
    auto ordered = parseJson("{\"b\":1,\"a\":[true,null,\"\\u00e9\"]}");
    EXPECT_EQ(ordered.dump(), "{\"b\":1,\"a\":[true,null,\"\xc3\xa9\"]}");  // order kept
    EXPECT_EQ(parseJson<nlohmann::json>("{\"b\":1,\"a\":2}").dump(), "{\"a\":2,\"b\":1}");
    for (const char* bad :
         {"", "{", "[1,]", "{\"a\":1} x", "nul", "\"\xff\"", "1e999", "[-4E651]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseJson(bad), nlohmann::ordered_json::parse_error);
        EXPECT_FALSE(tryParseJson(bad).has_value());
    }
    EXPECT_EQ(parseJson("7").get<int>(), 7);
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// The same value as the library's own parser builds, repeated members included,
// and a large object in time proportional to its size.
TEST(BoundedJson, BuildsTheLibrarysValue) {
    for (const char* text :
         {R"({"a":1,"b":2,"a":3})", R"({"x":{"y":[1,{"y":2,"y":3}]},"x":null,"z":-0.5})",
          R"([18446744073709551615,-9223372036854775808,1e300,"",{}])", R"("text")"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseJson(text).dump(), nlohmann::ordered_json::parse(text).dump());
        EXPECT_EQ(parseJson<nlohmann::json>(text).dump(), nlohmann::json::parse(text).dump());
    }
    std::string big = "{";
    for (int i = 0; i < 200000; ++i) big += (i ? ",\"" : "\"") + std::to_string(i) + "\":1";
    big += "}";
    auto value = parseJson(big);
    ASSERT_EQ(value.size(), 200000u);
    EXPECT_EQ(value.begin().key(), "0");
    EXPECT_EQ((--value.end()).key(), "199999");
}

}  // namespace
}  // namespace qv::test
