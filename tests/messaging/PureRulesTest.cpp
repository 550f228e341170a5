// The pure rules of the messaging screens: count map, times, byte limit,
// spam list, send-failed rows, sender check, opening a note.
#include <gtest/gtest.h>

#include "MessagingFixture.h"
#include "identity/crypto/Libsodium.h"
#include "messaging/compose/ByteLimit.h"
#include "messaging/compose/NotesInFlight.h"
#include "messaging/inbox/CountMap.h"
#include "messaging/inbox/CountMapFrame.h"
#include "messaging/read/OpenNote.h"
#include "messaging/sendfailed/SendFailedRows.h"
#include "messaging/spam/SpamList.h"
#include "messaging/time/MessageTime.h"
#include "server_link/Frame.h"

namespace qv {
namespace {

using json = nlohmann::ordered_json;

// The same values as test::kInvariantUtc, which is not visible here without its namespace.
const DeviceCulture kInvariantUtc{"en_US_POSIX", "UTC"};

TEST(MessageTime, InvariantCultureInUtc) {
    // 1700000000 seconds after the epoch is 22:13:20 UTC on 14 November 2023. The argument is in
    // microseconds, and the day-period marker stands before the hour. The inbox pattern drops the
    // 20 seconds and the send-failed pattern keeps them.
    EXPECT_EQ(formatLocalTime(1700000000000000, kInboxTimePattern, kInvariantUtc),
              "11/14 PM 10:13");
    EXPECT_EQ(formatLocalTime(1700000000000000, kSendFailedTimePattern, kInvariantUtc),
              "11/14 PM 10:13:20");
}

TEST(MessageTime, ZoneAndCultureOfTheDevice) {
    // 22:13 UTC is 23:13 in Berlin in November; German writes the day and month with ".".
    EXPECT_EQ(formatLocalTime(1700000000000000, kInboxTimePattern, {"en_US", "Europe/Berlin"}),
              "11/14 PM 11:13");
    std::string de = formatLocalTime(1700000000000000, kInboxTimePattern, {"de_DE", "UTC"});
    // Just the date and the digits of the time are compared, which leaves the German wording of
    // the day-period marker open.
    EXPECT_EQ(de.substr(0, 6), "11.14 ");
    EXPECT_NE(de.find("10:13"), std::string::npos);
    // Morning, single-digit hour without a leading zero.
    EXPECT_EQ(
        formatLocalTime(1700035200000000 - 3600000000LL * 14, kInboxTimePattern, kInvariantUtc),
        "11/14 PM 6:00");
    // Zero is an ordinary time, not a missing one, and the hour after midnight reads 12 in the
    // 12-hour clock, not 0.
    EXPECT_EQ(formatLocalTime(0, kSendFailedTimePattern, kInvariantUtc), "01/01 AM 12:00:00");
}

TEST(MessageTime, TheGeneralFormHasTheYearAndTheSecondsInTheCulturesOrder) {
    // 2026-12-24 08:11:50 UTC, 09:11:50 in Berlin.
    const int64_t t = 1798099910000000;
    // The text is checked in pieces, so the character between the time and AM is not pinned down.
    // The German form below uses the 24-hour clock, has no marker, and can be compared whole.
    const std::string us = LocalTimeFormat(LocalTimeFormat::GeneralDateTime{}, {"en_US", "UTC"})(t);
    EXPECT_EQ(us.substr(0, 10), "12/24/26, ") << us;
    EXPECT_NE(us.find("8:11:50"), std::string::npos) << us;
    EXPECT_NE(us.find("AM"), std::string::npos) << us;
    EXPECT_EQ(LocalTimeFormat(LocalTimeFormat::GeneralDateTime{}, {"de_DE", "Europe/Berlin"})(t),
              "24.12.26, 09:11:50");
}

// One answer and what both readers must make of it. `data` without a value stands for a frame with
// no "data" member, which is a different text from "data":null; an unreadable answer is expected
// to leave total and entries at zero.
struct CountCase {
    const char* name;
    FrameValue data;
    bool readable;
    int32_t total;
    size_t entries;
};

// The frame as the server sends it, around the data (none: no "data" member).
std::string countFrameText(const FrameValue& data) {
    // Written by hand so that the member can be left out altogether; the result goes to the text
    // reader unparsed.
    std::string text = R"({"type":"fetchAllMessageCountList")";
    if (data) text += ",\"data\":" + data->dump();
    return text + R"(,"code":0})";
}

// Each case read both ways: from the parsed frame's data and straight from
// the frame's text.
TEST(CountMap, AnswerRules) {
    const std::string a(48, 'a'), b(48, 'b');
    json two = {{a, {{"last_timestamp", 1}, {"count", 2}}},
                {b, {{"last_timestamp", 2}, {"count", 3}}}};
    json zeros = {{a, {{"last_timestamp", 1}, {"count", 0}}}};
    json badValue = {{a, {{"last_timestamp", 1}, {"count", "2"}}}};
    json missing = {{a, {{"count", 2}}}};
    // The bound of a count is that of int32_t: 2147483647 is taken, while 2147483648 and the
    // largest 64-bit number make the answer unreadable instead of wrapping round.
    json largest = {{a, {{"last_timestamp", 1}, {"count", INT32_MAX}}}};
    json tooLarge = {{a, {{"last_timestamp", 1}, {"count", 2147483648LL}}}};
    json farTooLarge = {{a, {{"last_timestamp", 1}, {"count", UINT64_MAX}}}};
    // Dumped as 2.0, so the text reader meets the fraction too. The value is whole, but a count
    // must be written as an integer.
    json fraction = {{a, {{"last_timestamp", 1}, {"count", 2.0}}}};
    // One bad entry spoils the whole answer: the good count of 3 for the second sender is not
    // kept, and the total is 0, not 3.
    json notAnObject = {{a, json::array({1, 2})}, {b, {{"last_timestamp", 2}, {"count", 3}}}};
    json extraMembers = {
        {a, {{"last_timestamp", 1}, {"count", 2}, {"seen", {{"x", json::array({1})}}}}}};
    json nestedField = {{a, {{"last_timestamp", {{"v", 1}}}, {"count", 2}}}};
    // Negative counts pass through unchanged; the range is checked, the sign is not.
    json negative = {{a, {{"last_timestamp", -5}, {"count", INT32_MIN}}}};
    // Two outcomes must stay apart. Data that is no map at all (missing, null, an array, plain or
    // malformed text) reads as an empty map and is readable, whereas a map with a bad entry is
    // unreadable. A string that holds JSON is parsed once more, so the map of two senders gives 2
    // + 3 = 5 in either form.
    std::vector<CountCase> cases = {
        {"empty object", json::object(), true, 0, 0},
        {"all zero", zeros, true, 0, 1},
        {"two senders", two, true, 5, 2},
        {"as JSON text", json(two.dump()), true, 5, 2},
        {"as malformed JSON text", json("{\"a\":"), true, 0, 0},
        {"plain text", json("hello"), true, 0, 0},
        {"no data", std::nullopt, true, 0, 0},
        {"null", json(nullptr), true, 0, 0},
        {"array", json::array({1, 2}), true, 0, 0},
        {"count as text", badValue, false, 0, 0},
        {"missing member", missing, false, 0, 0},
        {"largest count", largest, true, INT32_MAX, 1},
        {"count past 32 bits", tooLarge, false, 0, 0},
        {"count past 64 bits", farTooLarge, false, 0, 0},
        {"count with a fraction", fraction, false, 0, 0},
        {"a value that is not an object", notAnObject, false, 0, 0},
        {"other members are left alone", extraMembers, true, 2, 1},
        {"a field that is an object", nestedField, false, 0, 0},
        {"negative numbers", negative, true, INT32_MIN, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountMapAnswer answer = readCountMapAnswer(c.data);
        EXPECT_EQ(answer.readable, c.readable);
        EXPECT_EQ(answer.total, c.total);
        EXPECT_EQ(answer.entries.size(), c.entries);
        // The second reader skips the parsed document. It is compared with the first reader's
        // answer, entries included, so a rule changed in one of them and not in the other fails
        // here.
        auto direct = readCountMapFrame(countFrameText(c.data));
        ASSERT_TRUE(direct);
        EXPECT_EQ(direct->readable, answer.readable);
        EXPECT_EQ(direct->total, answer.total);
        EXPECT_EQ(direct->entries, answer.entries);
    }
}

// Texts only the frame reader sees: repeated members, and frames the link
// drops (the same ones parseFrame refuses).
TEST(CountMap, FrameTextRules) {
    const std::string a(48, 'a'), b(48, 'b');
    struct Case {
        const char* name;
        std::string text;
        bool frame;  // a JSON object within the bound
        bool readable;
        int32_t total;
        std::vector<std::string> order;
    };
    // `count` is raw JSON, so a case can pass a number or, with quotes inside, a text that makes
    // the entry bad.
    auto entry = [](const std::string& who, const std::string& count) {
        return "\"" + who + R"(":{"last_timestamp":1,"count":)" + count + "}";
    };
    // The first case cuts one bracket off each end of `deep`, which leaves 63 arrays; with the
    // object around them that is 64 levels, still accepted. `tooDeep` inside its object makes 66.
    const std::string deep = std::string(64, '[') + std::string(64, ']');
    const std::string tooDeep = std::string(65, '[') + std::string(65, ']');
    // With a repeated name the last value counts, also for whether the answer is readable, so a
    // reader must not give up at the first bad value it meets. In the first case the counts 1, 2
    // and 5 arrive for a, b and a: a stays in front with 5, and the total is 7. A repeated "data"
    // member replaces the earlier map as a whole instead of merging with it.
    std::vector<Case> cases = {
        {"a repeated sender keeps its place and takes its last value",
         R"({"data":{)" + entry(a, "1") + "," + entry(b, "2") + "," + entry(a, "5") + "}}",
         true,
         true,
         7,
         {a, b}},
        {"a repeated sender whose last value is good",
         R"({"data":{)" + entry(a, "\"x\"") + "," + entry(a, "5") + "}}",
         true,
         true,
         5,
         {a}},
        {"a repeated sender whose last value is bad",
         R"({"data":{)" + entry(a, "5") + "," + entry(a, "\"x\"") + "}}",
         true,
         false,
         0,
         {}},
        {"a repeated field takes its last value",
         "{\"data\":{\"" + a + R"(":{"count":"x","last_timestamp":1,"count":4}}})",
         true,
         true,
         4,
         {a}},
        {"a repeated data member takes the last",
         R"({"data":{)" + entry(a, "1") + R"(},"data":{)" + entry(b, "2") + "}}",
         true,
         true,
         2,
         {b}},
        {"data before the type",
         R"({"data":{)" + entry(a, "3") + R"(},"type":"x"})",
         true,
         true,
         3,
         {a}},
        {"nested as deep as allowed", R"({"code":)" + deep.substr(1, 126) + "}", true, true, 0, {}},
        {"nested too deep", R"({"code":)" + tooDeep + "}", false, false, 0, {}},
        {"text after the object", R"({"data":{}} x)", false, false, 0, {}},
        {"not an object", R"([{"data":{}}])", false, false, 0, {}},
        {"a number out of range", R"({"data":{},"code":1e999})", false, false, 0, {}},
        {"cut short", "{\"data\":{" + entry(a, "1"), false, false, 0, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The link's parser and the direct reader have to refuse the same texts; otherwise the
        // count list could act on a frame that the link drops.
        auto parsed = parseFrame(c.text);
        EXPECT_EQ(parsed.has_value(), c.frame);
        auto direct = readCountMapFrame(c.text);
        ASSERT_EQ(direct.has_value(), c.frame);
        // A refused frame has no answer to compare.
        if (!direct) continue;
        EXPECT_EQ(direct->readable, c.readable);
        EXPECT_EQ(direct->total, c.total);
        std::vector<std::string> order;
        for (auto& e : direct->entries) order.push_back(e.address);
        EXPECT_EQ(order, c.order);
        // The order of the entries is part of this comparison, so the parsed document must also
        // keep a repeated sender in its first place.
        CountMapAnswer fromDom = readCountMapAnswer(parsed->data);
        EXPECT_EQ(fromDom.readable, direct->readable);
        EXPECT_EQ(fromDom.entries, direct->entries);
    }
}

TEST(CountMap, NewestFirstAndInfoText) {
    // "old" and "tie" share the timestamp 100 and must keep the order they came in, even though
    // "tie" has the higher count.
    CountList list = {{"old", {100, 1}}, {"new", {300, 2}}, {"tie", {100, 4}}, {"mid", {200, 3}}};
    arrangeNewestFirst(list);
    std::vector<std::string> order;
    for (auto& e : list) order.push_back(e.address);
    EXPECT_EQ(order, (std::vector<std::string>{"new", "mid", "old", "tie"}));
    EXPECT_EQ(messageInfoText({1700000000000000, 2}),
              R"({"last_timestamp":1700000000000000,"count":2})");
    // The sum stops at the top of the range: INT32_MAX + 5 stays INT32_MAX and does not turn
    // negative.
    CountList huge = {{"a", {1, INT32_MAX}}, {"b", {1, 5}}};
    EXPECT_EQ(totalCount(huge), INT32_MAX);
}

// The range is half open and counts positions in the new list: `first` is the first row that
// differs from the old row at the same place, `last` is one past the final such row. Equal values
// mean that no remaining row needs new content, even if the list became shorter.
TEST(CountMap, ChangedRowsAreThoseThatDifferInPlace) {
    const CountList base = {{"a", {5, 1}}, {"b", {4, 1}}, {"c", {3, 1}}, {"d", {2, 1}}};
    // Builds rows with falling timestamps from 10 down, so the list is newest first like the
    // others.
    auto with = [&](std::vector<std::pair<std::string, int>> rows) {
        CountList l;
        int64_t t = 10;
        for (auto& [who, count] : rows) l.push_back({who, {t--, count}});
        return l;
    };
    // c goes from place 2 to the top and pushes a and b down one place; d stays where it was,
    // which gives 0 to 3.
    CountList cMoved = {{"c", {9, 2}}, {"a", {5, 1}}, {"b", {4, 1}}, {"d", {2, 1}}};
    CountList countUp = base;
    // Address and time stay the same, so this row is found by its count alone.
    countUp[1].count.count = 2;
    CountList newSender = base;
    // An insertion at the top shifts each old row by one, so all five places differ.
    newSender.insert(newSender.begin(), {"e", {9, 1}});
    // Without d the three rows left are unchanged, so the range is empty and sits at the new end,
    // 3.
    CountList lastRead(base.begin(), base.end() - 1);
    struct Case {
        const char* name;
        CountList before, after;
        size_t first, last;
    } cases[] = {
        {"nothing changed", base, base, 4, 4},
        {"one count up in place", base, countUp, 1, 2},
        {"a sender moved to the top", base, cMoved, 0, 3},
        {"a new sender at the top", base, newSender, 0, 5},
        {"the last sender read", base, lastRead, 3, 3},
        {"from nothing", {}, base, 0, 4},
        {"to nothing", base, {}, 0, 0},
        {"all different", base, with({{"x", 1}, {"y", 1}, {"z", 1}, {"w", 1}}), 0, 4},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChangedRows r = changedRows(c.before, c.after);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.last, c.last);
    }
}

TEST(ByteLimit, CutsWholeCharacters) {
    std::string threeByte;
    // 67 signs of 3 bytes are 201 bytes, one over the limit. Dropping a single byte would break
    // the last sign, so 66 signs or 198 bytes remain.
    for (int i = 0; i < 67; ++i) threeByte += "\xE2\x82\xAC";  // euro sign
    // `keptBytes` is the length after the cut. The 4-byte emoji after 197 letters would end at 201
    // and goes as a whole. In the last case the bare "e" would fit at byte 200, but its accent
    // needs two more, so both go and 199 remain.
    struct Case {
        std::string in;
        size_t keptBytes;
    } cases[] = {
        {std::string(200, 'a'), 200},
        {std::string(201, 'a'), 200},
        {threeByte, 198},
        {std::string(197, 'a') + "\xF0\x9F\x98\x80", 197},
        {"", 0},
        // An accent that follows its letter is not split from it.
        {std::string(199, 'a') + "e\xCC\x81", 199},
    };
    for (auto& c : cases) {
        std::string out = cutToByteLimit(c.in);
        EXPECT_EQ(out.size(), c.keptBytes);
        // The result must be the beginning of the input: the cut takes from the end and changes
        // nothing before it.
        EXPECT_EQ(c.in.compare(0, out.size(), out), 0);
    }
    EXPECT_EQ(byteCounterText(198), "Byte : 198/200");
}

TEST(SpamList, SplitsAtEveryComma) {
    const std::string a(48, 'a'), b(48, 'b');
    EXPECT_EQ(splitSpamUserList(json(a + "," + b)), (std::vector<std::string>{a, b}));
    EXPECT_EQ(splitSpamUserList(json(a)), (std::vector<std::string>{a}));
    // An empty part between two commas stays an entry, so the number of entries is the number of
    // commas plus one; an empty text is the exception and gives no entry.
    EXPECT_EQ(splitSpamUserList(json("a,b,,d")), (std::vector<std::string>{"a", "b", "", "d"}));
    EXPECT_TRUE(splitSpamUserList(json("")).empty());
    EXPECT_TRUE(splitSpamUserList(std::nullopt).empty());
    // Data that is not text, here an object, counts as an empty list.
    EXPECT_TRUE(spamListIsEmpty(splitSpamUserList(json::object())));
    EXPECT_FALSE(spamListIsEmpty(splitSpamUserList(json(a))));
}

TEST(SpamList, UnblockTakesTheAddressPart) {
    const std::string address = "0x1k" + std::string(44, 'c');
    const std::string boxKey(64, 'd');
    // The text is cut at its first "+", whatever the length of what stands before it: "x+y+z"
    // gives "x", and a text without "+" comes back whole.
    EXPECT_EQ(unblockTarget(address + "+" + boxKey), address);
    EXPECT_EQ(unblockTarget(address), address);
    EXPECT_EQ(unblockTarget("short"), "short");
    EXPECT_EQ(unblockTarget("x+y+z"), "x");
}

using test::Account;

// Seals `encoded` exactly as given, so a test chooses the percent-encoding itself. The thash is
// filler and does not match the content; opening a note must not depend on it.
MessageData sealed(const Account& from, const Account& to, const std::string& encoded) {
    auto seed = Libsodium::HexToBinary(from.seed);
    auto enc = Libsodium::encryption(encoded, seed, Libsodium::HexToBinary(to.boxPublicKey));
    MessageData m;
    m.nonce = Libsodium::ByteToHex(enc.nonce);
    m.transactional_data = Libsodium::ByteToHex(enc.box);
    m.box_public_key = from.boxPublicKey;
    m.thash = std::string(64, '1');
    m.timestamp = 1700000000000000;
    return m;
}

TEST(OpenNote, OpensChecksAndRefuses) {
    Account alice = Account::make(), bob = Account::make(), mallory = Account::make();
    FriendMap friends;
    friends[alice.address] = {alice.boxPublicKey, "Alice", "TagBtn1", alice.address};

    // Covers both meanings of the plus sign: a bare "+" decodes to a space and "%2B" to a real
    // plus. The two-byte letters check that decoded bytes are put together as UTF-8.
    MessageData note = sealed(alice, bob, "Gr%C3%BC%C3%9Fe+%2B+100%25+%27ok%27");
    OpenedNote opened = openNote(note, bob.seed);
    EXPECT_TRUE(opened.opened);
    EXPECT_EQ(opened.text, "Grüße + 100% 'ok'");

    // The sender is judged by comparing the key on the note with the key stored for the claimed
    // address, so both have to belong to Alice.
    SenderCheck ok = checkSender(alice.address, note.box_public_key, friends);
    EXPECT_EQ(ok.kind, SenderCheck::Friend);
    EXPECT_EQ(ok.displayName, "Alice");

    // The server claims Alice sent it, but Mallory sealed it.
    MessageData forged = sealed(mallory, bob, "hi");
    SenderCheck bad = checkSender(alice.address, forged.box_public_key, friends);
    EXPECT_EQ(bad.kind, SenderCheck::Mismatch);
    EXPECT_EQ(bad.displayName, "Unknown");
    EXPECT_EQ(bad.boxKeyToReply, alice.boxPublicKey);  // a reply still goes to the stored key
    // The text of a note with the wrong key is still shown, but the warning comes first; rfind
    // with position 0 tests for the beginning of the text.
    std::string shown = paperText(bad, openNote(forged, bob.seed));
    EXPECT_EQ(shown.rfind(kSenderNotVerified, 0), 0u);
    EXPECT_NE(shown.find("hi"), std::string::npos);

    // With no stored key for the address there is nothing to contradict, so this is a stranger and
    // not a mismatch. The name is "Unknown" in both cases, and `kind` alone tells them apart.
    SenderCheck stranger = checkSender(mallory.address, forged.box_public_key, friends);
    EXPECT_EQ(stranger.kind, SenderCheck::Stranger);
    EXPECT_EQ(stranger.displayName, "Unknown");

    // Wrong reader, altered ciphertext, garbage hex: a notice, never a throw.
    EXPECT_FALSE(openNote(note, mallory.seed).opened);
    MessageData altered = note;
    // One hex digit is swapped for another valid one, so the text still decodes and it is the
    // authentication of the box that fails.
    altered.transactional_data[4] = altered.transactional_data[4] == '0' ? '1' : '0';
    EXPECT_EQ(openNote(altered, bob.seed).text, kNoteNotOpened);
    altered.nonce = "zz";
    EXPECT_FALSE(openNote(altered, bob.seed).opened);
}

// Makes an envelope that passes the ownership check: the thash is the hash of the chunk's text,
// and the signature is made over the thash, not over the text. The order of the steps follows from
// that. The sealed text "ab" is a placeholder, enough for tests that never open the note.
QuorvelTransaction signedSend(const Account& k, const std::string& to, int64_t time) {
    SendTransactionChunk c;
    c.version = "0.0.9";
    c.from = k.address;
    c.to = to;
    c.transactional_data = "ab";
    c.nonce = std::string(48, '0');
    c.timestamp = time;
    c.box_public_key = k.boxPublicKey;
    std::string text = chunkText(c);
    std::string thash = Libsodium::SHA256Hash(text);
    return QuorvelTransaction(c, thash, k.publicKey,
                              Libsodium::make_signature(thash, k.seed, k.publicKey));
}

TEST(SendFailed, RowsOldestFirstWithNames) {
    Account me = Account::make(), friendKeys = Account::make();
    const std::string stranger = "0x1k" + std::string(44, 'e');
    FriendMap friends;
    friends[friendKeys.address] = {friendKeys.boxPublicKey, "Bob", "TagBtn0", friendKeys.address};
    // The three times are deliberately out of order in the map: `late` is listed before `early`
    // under the same friend, and `middle`, 1000 seconds after `early`, belongs to another
    // recipient. Sorting within each recipient would therefore not be enough.
    auto late = signedSend(me, friendKeys.address, 1700003600000000);
    auto early = signedSend(me, friendKeys.address, 1700000000000000);
    auto middle = signedSend(me, stranger, 1700001000000000);
    // Recipient address, then thash, then envelope. The recipient with an empty object adds
    // neither to the count nor to the rows.
    json data = {{friendKeys.address, {{late.thash, late}, {early.thash, early}}},
                 {stranger, {{middle.thash, middle}}},
                 {"0x1kempty", json::object()}};
    // The map is passed as JSON text inside a string, a form the reader has to unpack; an empty
    // object given directly is read further down.
    SendFailedMap map = readSendFailedAnswer(json(data.dump()));
    EXPECT_EQ(getSendFailedMessageCount(map), 3u);
    auto rows = refineSendFailedMessages(map, friends, kInvariantUtc);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].thash, early.thash);
    EXPECT_EQ(rows[0].nickname, "Bob");
    EXPECT_EQ(rows[0].timeString, "11/14 PM 10:13:20");
    // A recipient who is not a friend still gets a row, with a placeholder name and the full
    // address.
    EXPECT_EQ(rows[1].nickname, "Unknown");
    EXPECT_EQ(rows[1].targetAddress, stranger);
    EXPECT_EQ(rows[2].thash, late.thash);

    EXPECT_EQ(getSendFailedMessageCount(readSendFailedAnswer(json::object())), 0u);
    EXPECT_EQ(getSendFailedMessageCount(readSendFailedAnswer(json("not json"))), 0u);
}

TEST(SendFailed, OnlyOwnEnvelopesMayBeSignedAgain) {
    Account me = Account::make(), other = Account::make();
    const std::string to = "0x1k" + std::string(44, 'f');
    auto mine = signedSend(me, to, 1);
    // The envelope as made passes. Each case after it breaks one link of the chain from recipient
    // and sender through hash to signature, and has to be refused.
    EXPECT_TRUE(isOwnEnvelope(mine, to, me.address, me.publicKey));
    EXPECT_FALSE(isOwnEnvelope(mine, "0x1kelse", me.address, me.publicKey));  // other recipient
    EXPECT_FALSE(isOwnEnvelope(signedSend(other, to, 1), to, me.address, me.publicKey));
    auto altered = mine;
    // The sealed text changes but the thash stays, so the hash of the body no longer agrees with
    // it.
    altered.transaction.replace(altered.transaction.find("\"ab\""), 4, "\"cd\"");
    EXPECT_FALSE(isOwnEnvelope(altered, to, me.address, me.publicKey));  // thash no longer matches
    // Recomputing the thash repairs the hash check, which leaves the signature as the one thing
    // that can refuse this envelope.
    auto resigned = altered;
    resigned.thash = Libsodium::SHA256Hash(resigned.transaction);
    EXPECT_FALSE(isOwnEnvelope(resigned, to, me.address, me.publicKey));  // signature over old hash
    auto garbage = mine;
    // A signature that is not even hex must give false, not an exception.
    garbage.signature = "xyz";
    EXPECT_FALSE(isOwnEnvelope(garbage, to, me.address, me.publicKey));
    // A body from someone else's address signed with our key is not ours either.
    SendTransactionChunk c;
    c.from = other.address;
    c.to = to;
    std::string text = chunkText(c);
    std::string h = Libsodium::SHA256Hash(text);
    // Hash, signature and public key all fit together here, so the refusal has to come from the
    // sender address inside the body.
    QuorvelTransaction foreignBody(c, h, me.publicKey,
                                   Libsodium::make_signature(h, me.seed, me.publicKey));
    EXPECT_FALSE(isOwnEnvelope(foreignBody, to, me.address, me.publicKey));
}

// The server answers in order and names the note it took; a refusal names
// nothing, so it is about the oldest note still pending.
TEST(NotesInFlight, AnAnswerTakesTheNamedNoteElseTheOldest) {
    // A fresh queue for each case, oldest first, since taking a note changes it.
    auto pending = [] {
        std::deque<HeldNote> p;
        for (const char* h : {"h1", "h2", "h3"}) p.push_back(HeldNote{.thash = h});
        return p;
    };
    // A thash that matches no pending note is treated like a refusal: "unknown" takes h1, the
    // oldest, so an answer to a filled queue always removes one note.
    struct Case {
        FrameValue data;
        const char* taken;
    } cases[] = {
        {json("h2"), "h2"}, {json::object(), "h1"}, {json("unknown"), "h1"}, {std::nullopt, "h1"}};
    for (const auto& c : cases) {
        auto p = pending();
        auto note = takeAnswered(p, c.data);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->thash, c.taken);
        EXPECT_EQ(p.size(), 2u);
    }
    // An answer with nothing pending yields no note instead of failing.
    std::deque<HeldNote> none;
    EXPECT_FALSE(takeAnswered(none, json("h1")));
    // Delivered means the integer 0. A missing code, the text "0" and the fraction 0.0 do not
    // count, so an odd answer leads to a note marked as not sent, not to one wrongly taken as
    // delivered.
    EXPECT_TRUE(isDeliveredCode(json(0)));
    for (const FrameValue& code : {FrameValue(json(-1)), FrameValue(std::nullopt),
                                   FrameValue(json("0")), FrameValue(json(0.0))})
        EXPECT_FALSE(isDeliveredCode(code)) << (code ? code->dump() : "none");
}

// A note waits kAnswerDeadlineMs for its answer, counted from when it was
// handed over or, if later, from when the link opened.
TEST(NotesInFlight, ANoteIsOverdueOnlyPastItsDeadline) {
    const int64_t d = kAnswerDeadlineMs;
    // The wait starts at the later of the two times, and the limit itself is still in time. Handed
    // over at 1000 with the link already open, a note is fine at 1000 + d and overdue at 1001 + d.
    // If the link opened at 5000, the same note has until 5000 + d.
    struct Case {
        std::vector<int64_t> handedOver;
        int64_t now, opened;
        bool overdue;
    } cases[] = {
        {{}, 10 * d, 0, false},
        {{1000}, 1000 + d, 0, false},
        {{1000}, 1001 + d, 0, true},
        {{1000}, 1001 + d, 5000, false},  // queued while connecting
        {{1000}, 5001 + d, 5000, true},
        {{5000, 1000}, 1001 + d, 0, true},  // any note, not only the first
    };
    for (const auto& c : cases) {
        std::deque<HeldNote> pending;
        // The notes are queued in the order given, so the last case puts the overdue one, from
        // 1000, behind a younger one from 5000; a check of the front alone would miss it.
        for (int64_t at : c.handedOver) pending.push_back(HeldNote{.handedOverMs = at});
        EXPECT_EQ(answerOverdue(pending, c.now, c.opened), c.overdue)
            << c.now << " opened " << c.opened;
    }
}

}  // namespace
}  // namespace qv
