/*
 * Checks the friend table's text form and the string rules around it by calling free functions on
 * values built in place, with no app process or stored file. A FriendMap goes through
 * serializeFriendList to JSON and back through parseFriendList, which accepts loosely filled
 * records, while parseImportedFriendList holds a record to stricter rules. Both readers report
 * refused text as FriendFileError. The remaining tests cover nickname order, case-insensitive
 * equality and the splitting of a friend code. The tests share nothing but the constant sample
 * addresses and keys.
 */
#include <gtest/gtest.h>

#include "contacts/store/FriendFile.h"
#include "contacts/store/FriendOrdering.h"
#include "contacts/store/FriendValidation.h"
#include "tests/support/DeepJson.h"

namespace qv {
namespace {

// 4 + 44 = 48 characters, the key length the import check asks for; the 64-character keys below
// likewise have the length and hex digits it accepts.
const std::string kAddrA = "0x1k" + std::string(44, 'a');
const std::string kAddrB = "0x1k" + std::string(44, 'b');
const std::string kKeyA(64, 'a');
const std::string kKeyB(64, 'B');

TEST(FriendFile, WritesCompactRecordsWithMembersInOrderAndUtf8AsIs) {
    FriendMap m;
    m[kAddrA] = {kKeyA, "J\u00fcrgen \"J\"", "TagBtn1", kAddrA};
    m[kAddrB] = {kKeyB, "\u674e", "TagBtn0", kAddrB};
    EXPECT_EQ(serializeFriendList(m),
              "{\"" + kAddrA + "\":{\"PublicKey\":\"" + kKeyA +
                  "\",\"NickName\":\"J\u00fcrgen \\\"J\\\"\",\"Tag\":\"TagBtn1\",\"Address\":\"" +
                  kAddrA + "\"},\"" + kAddrB + "\":{\"PublicKey\":\"" + kKeyB +
                  "\",\"NickName\":\"\u674e\",\"Tag\":\"TagBtn0\",\"Address\":\"" + kAddrB +
                  "\"}}");
    EXPECT_EQ(parseFriendList(serializeFriendList(m)).size(), 2u);
    EXPECT_EQ(parseFriendList(serializeFriendList(m)).at(kAddrA), m.at(kAddrA));
}

// Every kind of text a hand edit or an import can bring is written as the
// JSON writer writes it (escapes, DEL as is, bad UTF-8 as U+FFFD) and reads back.
TEST(FriendFile, OddTextsAreWrittenAsTheJsonWriterWritesThem) {
    using Json = nlohmann::ordered_json;
    for (const std::string& name :
         {std::string(), std::string("a\\b"), std::string("tab\tnew\nline"),
          std::string("\x01\x1f"), std::string("del\x7f"), std::string("\xf0\x9f\x98\x80 smile"),
          std::string("bad \xff\xfe"), std::string("cut \xe6\x9d"), std::string("\"q\""),
          std::string("plain name")}) {
        SCOPED_TRACE(name);
        FriendMap m;
        // The odd text is NickName and Tag here, then map key, PublicKey and Address in the next
        // record, so every position a string can take is covered.
        m[kAddrA] = {kKeyA, name, name, kAddrA};
        m[name] = {name, "n", "TagBtn0", name};
        // The ordered JSON type keeps insertion order; the default one sorts members by name and
        // would put Address first.
        Json doc = Json::object();
        for (const auto& [k, v] : m)
            doc[k] = {{"PublicKey", v.PublicKey},
                      {"NickName", v.NickName},
                      {"Tag", v.Tag},
                      {"Address", v.Address}};
        // -1 asks for compact output and false leaves non-ASCII text unescaped. Without the
        // replace handler, dump would throw on the invalid UTF-8 names.
        EXPECT_EQ(serializeFriendList(m), doc.dump(-1, ' ', false, Json::error_handler_t::replace));
        // Only the count is compared, since invalid bytes come back as U+FFFD and no longer equal
        // the original.
        EXPECT_EQ(parseFriendList(serializeFriendList(m)).size(), 2u);
    }
}

TEST(FriendFile, ReaderTakesMembersInAnyOrderAndLeavesMissingOnesEmpty) {
    auto m = parseFriendList(R"({"x":{"Tag":"TagBtn2","NickName":"bob"}})");
    ASSERT_EQ(m.size(), 1u);
    // The key "x" and the empty Address differ, which this reader accepts and the import check
    // does not.
    EXPECT_EQ(m.at("x"), (FriendInfo{"", "bob", "TagBtn2", ""}));
}

TEST(FriendFile, TextsThatAreNotAFriendTableAreErrors) {
    // The overflowing number and the deep array sit in a member "x" that no record uses: skipped
    // content must still be valid and within the nesting limit.
    for (const std::string& bad :
         {std::string(), std::string("{"), std::string("[]"), std::string("\"x\""),
          std::string(R"({"a":1})"), std::string(R"({"a":{"NickName":3}})"),
          std::string(R"({"a":{"x":2e21029006}})"), testing::deepObject(100000),
          R"({"a":{"NickName":"n","x":)" + testing::deepArray(100000) + "}}"}) {
        SCOPED_TRACE(bad.substr(0, 30));
        EXPECT_THROW(parseFriendList(bad), FriendFileError);
    }
}

TEST(FriendFile, ImportCheckIsConcrete) {
    auto rec = [](const std::string& key, const std::string& pub, const std::string& addr) {
        return "{\"" + key + "\":{\"PublicKey\":\"" + pub +
               "\",\"NickName\":\"n\",\"Tag\":\"TagBtn0\",\"Address\":\"" + addr + "\"}}";
    };
    // The accepted baseline: the first four cases below each break one thing in it.
    EXPECT_EQ(parseImportedFriendList(rec(kAddrA, kKeyA, kAddrA)).size(), 1u);
    struct Case {
        const char* why;
        std::string text;
    } cases[] = {
        {"key differs from Address", rec(kAddrA, kKeyA, kAddrB)},
        {"key is not 48 characters", rec("0x1kshort", kKeyA, "0x1kshort")},
        {"key of 63 characters", rec(kAddrA, std::string(63, 'a'), kAddrA)},
        {"key not hex", rec(kAddrA, std::string(64, 'z'), kAddrA)},
        {"null member", "{\"" + kAddrA + "\":{\"PublicKey\":null,\"Address\":\"" + kAddrA + "\"}}"},
        {"not an object", "[1,2]"},
        {"nested past the limit", testing::deepObject(100000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THROW(parseImportedFriendList(c.text), FriendFileError);
    }
}

TEST(FriendOrdering, NicknamesInAlphabeticalOrderNotByCharacterCodes) {
    FriendMap m;
    m["1"] = {"", "carol", "", "1"};
    m["2"] = {"", "Alice", "", "2"};
    m["3"] = {"", "bob", "", "3"};
    m["4"] = {"", "\u00c9mile", "", "4"};
    std::vector<std::string> names;
    for (const auto& [k, v] : ArrangingList(m)) names.push_back(v.NickName);
    EXPECT_EQ(names, (std::vector<std::string>{"Alice", "bob", "carol", "\u00c9mile"}));
}

TEST(FriendOrdering, CaseInsensitiveEqualityIsUnicodeAware) {
    EXPECT_TRUE(equalsIgnoreCase("Bob", "bOB"));
    EXPECT_TRUE(equalsIgnoreCase("\u00c9mile", "\u00e9MILE"));
    EXPECT_FALSE(equalsIgnoreCase("Bob", "Bobby"));
    // Plain ASCII on both sides, and ASCII against a name that folds to it.
    EXPECT_FALSE(equalsIgnoreCase("Bob", "Bop"));
    EXPECT_TRUE(equalsIgnoreCase("", ""));
    // 0x40 and 0x60 differ only in bit 0x20, just as A and a do, so a comparison that merely masks
    // that bit would wrongly match them.
    EXPECT_FALSE(equalsIgnoreCase("@", "`"));  // beside the letters, not cased
    // The sharp s folds to two letters, so six characters equal seven.
    EXPECT_TRUE(equalsIgnoreCase("STRASSE", "Stra\u00dfe"));
    // Eight UTF-8 bytes against six: unequal byte lengths don't prove two names different.
    EXPECT_TRUE(equalsIgnoreCase("\u212aelvin", "kELVIN"));  // the Kelvin sign folds to k
}

TEST(FriendCode, SplitTakesTwoPartsAndDropsTheRest) {
    // The address comes before the key; without a plus sign the code is incomplete.
    auto s = splitFriendCode("abc+def+ghi+jkl");
    EXPECT_TRUE(s.complete);
    EXPECT_EQ(s.Address, "abc");
    EXPECT_EQ(s.PublicKey, "def");
    EXPECT_FALSE(splitFriendCode("abcdef").complete);
}

}  // namespace
}  // namespace qv
