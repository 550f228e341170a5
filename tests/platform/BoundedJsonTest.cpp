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
    for (const char* bad : {"", "{", "[1,]", "{\"a\":1} x", "nul", "\"\xff\""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseJson(bad), nlohmann::ordered_json::parse_error);
        EXPECT_FALSE(tryParseJson(bad).has_value());
    }
    EXPECT_EQ(parseJson("7").get<int>(), 7);
}

}  // namespace
}  // namespace qv::test
