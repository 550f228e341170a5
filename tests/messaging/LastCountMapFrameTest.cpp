// Count-map frames read against the last one give exactly the answer of the
// whole read, for frames changed the way the server changes them and for
// frames changed at random, valid or not; and the usual changes are read
// without reading the frame whole.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "messaging/inbox/CountMapFrame.h"
#include "messaging/inbox/LastCountMapFrame.h"

namespace qv {
namespace {

// A member as written in a frame: the sender, its value's text, and how it
// is spelt (the same member is spelt the same in every frame it is in).
struct Member {
    std::string address;
    std::string value;
    int spelling = 0;
};

std::string countValue(int64_t timestamp, int count) {
    return R"({"last_timestamp":)" + std::to_string(timestamp) + R"(,"count":)" +
           std::to_string(count) + "}";
}

std::string memberText(const Member& m) {
    std::string key = m.address;
    if (m.spelling % 5 == 1) key = "\\u00" + std::to_string(30 + (key[0] - '0')) + key.substr(1);
    std::string text = "\"" + key + "\"";
    text += m.spelling % 3 == 1 ? " : " : ":";
    return text + m.value;
}

// The frame around the members; `style` picks the members around "data" and
// the spaces between members.
std::string frameText(const std::vector<Member>& map, int style) {
    std::string text =
        style % 4 == 3 ? R"({"data":{)" : R"({"type":"fetchAllMessageCountList","data":{)";
    for (size_t i = 0; i < map.size(); ++i) {
        if (i > 0) text += map[i].spelling % 7 == 3 ? " ,\n " : ",";
        text += memberText(map[i]);
    }
    text += style % 4 == 3 ? R"(},"type":"fetchAllMessageCountList"})" : R"(},"code":0})";
    return text;
}

void expectSameAnswer(const CountMapAnswer* incremental, std::string_view text) {
    const auto whole = readCountMapFrame(text);
    ASSERT_EQ(incremental != nullptr, whole.has_value()) << text;
    if (!whole) return;
    EXPECT_EQ(incremental->readable, whole->readable) << text;
    EXPECT_EQ(incremental->total, whole->total) << text;
    EXPECT_EQ(incremental->entries, whole->entries) << text;
}

class Frames {
  public:
    explicit Frames(unsigned seed) : random_(seed) {}

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

    std::string address() {
        std::string a = "0x1k";
        for (int i = 0; i < 12; ++i) a += static_cast<char>('0' + pick(10));
        return a;
    }
    Member member(int64_t timestamp) {
        return {address(), countValue(timestamp, 1 + pick(3)), pick(35)};
    }
    std::vector<Member> map(int n) {
        std::vector<Member> m;
        for (int i = 0; i < n; ++i) m.push_back(member(1000000 - i));
        return m;
    }

    // A value that is no MessageCount, or is one in an unusual form.
    std::string oddValue() {
        const std::string deep64 = std::string(61, '[') + std::string(61, ']');
        const std::string deep65 = std::string(62, '[') + std::string(62, ']');
        const std::vector<std::string> values = {
            R"({"last_timestamp":1,"count":"2"})",
            R"({"last_timestamp":1})",
            "[1,2]",
            "7",
            "null",
            R"({"last_timestamp":1,"count":2147483648})",
            R"({"last_timestamp":1,"count":2147483647})",
            R"({"last_timestamp":1,"count":-3,"seen":{"x":[1,{"y":null}]}})",
            R"({"count":"x","last_timestamp":5,"count":4})",
            R"({"last_timestamp":1,"count":1,"deep":)" + deep64 + "}",
            R"({"last_timestamp":1,"count":1,"deep":)" + deep65 + "}",
            R"({"last_timestamp":1,"count":1,"note":"},\"0x1k\":{\"count\":1}"})",
            R"({ "last_timestamp" : 1 , "count" : 2 })",
            R"({"last_timestamp":1e3,"count":1})",
            R"({"last_timestamp":1,"count":1e999})",
        };
        return values[static_cast<size_t>(pick(static_cast<int>(values.size())))];
    }

    // One change as the server makes them, or (`odd`) one it does not make.
    void change(std::vector<Member>& m, int64_t& now, bool odd) {
        const int n = static_cast<int>(m.size());
        const int at = n > 0 ? pick(n) : 0;
        switch (n == 0 ? pick(2) : odd ? 6 + pick(6) : pick(6)) {
            case 0:  // a new sender
                m.insert(m.begin(), member(++now));
                break;
            case 1:  // a sender with an older note than all
                m.push_back(member(0));
                break;
            case 2:
            case 3: {  // one more note: to the top
                Member moved = m[static_cast<size_t>(at)];
                moved.value = countValue(++now, 1 + pick(9));
                m.erase(m.begin() + at);
                m.insert(m.begin(), moved);
                break;
            }
            case 4:  // read to the end
                m.erase(m.begin() + at);
                break;
            case 5:  // one of several read
                m[static_cast<size_t>(at)].value = countValue(now - at, 1 + pick(2));
                break;
            case 6:  // a sender twice
                m.insert(m.begin() + pick(n + 1),
                         {m[static_cast<size_t>(at)].address, countValue(++now, 1), pick(35)});
                break;
            case 7:
                m[static_cast<size_t>(at)].value = oddValue();
                break;
            case 8:  // spelt another way
                m[static_cast<size_t>(at)].spelling = pick(35);
                break;
            case 9:
                std::swap(m[static_cast<size_t>(at)], m[static_cast<size_t>(pick(n))]);
                break;
            case 10:  // a member inside another's value
                m[static_cast<size_t>(at)].value = R"({"last_timestamp":1,"count":1,"x":{)" +
                                                   memberText(m[static_cast<size_t>(pick(n))]) +
                                                   "}}";
                break;
            case 11:
                m.clear();
                break;
        }
    }

    // The text changed at the byte level: mostly broken, sometimes another
    // valid frame (a member's text moved, a digit changed).
    std::string damage(std::string text) {
        if (text.empty()) return text;
        const size_t at = static_cast<size_t>(pick(static_cast<int>(text.size())));
        const std::string chars = "{}[]\",: \\0129ae";
        switch (pick(6)) {
            case 0:
                text[at] = chars[static_cast<size_t>(pick(static_cast<int>(chars.size())))];
                break;
            case 1:
                text.insert(at, 1,
                            chars[static_cast<size_t>(pick(static_cast<int>(chars.size())))]);
                break;
            case 2:
                text.erase(at, 1 + static_cast<size_t>(pick(40)));
                break;
            case 3: {  // a piece of the text again elsewhere
                const std::string piece = text.substr(at, 1 + static_cast<size_t>(pick(120)));
                text.insert(static_cast<size_t>(pick(static_cast<int>(text.size()))), piece);
                break;
            }
            case 4:
                if (text[at] >= '0' && text[at] <= '8') ++text[at];
                break;
            case 5:
                text.resize(at);
                break;
        }
        return text;
    }

  private:
    std::mt19937 random_;
};

// Chains of frames, each read against the ones before it: the server's
// changes, odd values, repeated senders, and damaged text in between.
TEST(LastCountMapFrame, EveryAnswerIsTheWholeRead) {
    size_t plainReads = 0, plainWholeReads = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Frames frames(seed);
        LastCountMapFrame last;
        std::vector<Member> map = frames.map(frames.pick(seed % 10 == 0 ? 300 : 25));
        const int style = frames.pick(8);
        int64_t now = 2000000;
        for (int step = 0; step < 40; ++step) {
            frames.change(map, now, false);
            if (frames.pick(3) == 0) frames.change(map, now, false);
            // Now and then an odd frame, against which the next is read.
            std::vector<Member> sent = map;
            const bool odd = frames.pick(3) == 0;
            if (odd) frames.change(sent, now, true);
            std::string text = frameText(sent, style);
            const bool damaged = frames.pick(4) == 0;
            if (damaged) text = frames.damage(text);
            const bool plain = !odd && !damaged && last.heldBytes() > 0;
            const size_t before = last.wholeReads();
            expectSameAnswer(last.read(text), text);
            if (plain) {
                ++plainReads;
                if (last.wholeReads() != before) ++plainWholeReads;
            }
            if (frames.pick(10) == 0) last.forget();
            if (testing::Test::HasFailure()) return;
        }
    }
    // Nearly every frame of the server's changes was read for its changes
    // (the chains alone would pass if none were); the rest came after a
    // damaged frame that still was one, or emptied the map.
    EXPECT_LT(plainWholeReads * 20, plainReads);
}

// Old members' text in the new frame, but not in a member's place, and
// frames that differ around the map: each read as the whole read reads it.
TEST(LastCountMapFrame, OldTextOutOfItsPlace) {
    const std::vector<Member> map = {
        {"0x1ka", countValue(30, 1)}, {"0x1kb", countValue(20, 2)}, {"0x1kc", countValue(10, 3)}};
    const std::string a = memberText(map[0]), b = memberText(map[1]), c = memberText(map[2]);
    const std::string x = memberText({"0x1kx", countValue(40, 4)});
    const std::string head = R"({"type":"fetchAllMessageCountList","data":{)",
                      tail = R"(},"code":0})";
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"a new first member and the old first without a comma",
         head + x + a + "," + b + "," + c + tail},
        {"the old second first, with its comma", head + "," + b + "," + c + tail},
        {"the first gone, its comma left", head + " ," + b + "," + c + tail},
        {"two members without a comma", head + a + "," + b + c + tail},
        {"a comma doubled", head + a + ",," + b + "," + c + tail},
        {"a comma after the last", head + a + "," + b + "," + c + "," + tail},
        {"the old members inside a new member's value",
         head + R"("0x1kx":{"last_timestamp":1,"count":1,"y":{)" + a + "," + b + "," + c + "}}" +
             tail},
        {"the old members inside a string",
         head + R"("0x1kx":{"last_timestamp":1,"count":1,"note":")" + a + "," + b + "," + c +
             R"("})" + tail},
        {"the old members inside an array", head + R"("0x1kx":[)" + a + "," + b + "]" + tail},
        {"a second data after the map", head + a + "," + b + "," + c + R"(},"data":{)" + x + tail},
        {"another frame after the map", head + a + "," + b + "," + c + R"(}}{"data":{)" + x + tail},
        {"the map closed early", head + a + "}," + b + "," + c + tail},
        {"the map left open", head + a + "," + b + "," + c + R"(,"code":0})"},
        {"an unchanged map in another member",
         R"({"type":"x","other":{)" + a + "," + b + "," + c + tail},
        {"the same sender in the changed part and after it",
         head + c + "," + a + "," + b + "," + c + tail},
        {"a member whose key is cut", head + "\"0x1k" + "," + b + "," + c + tail},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LastCountMapFrame last;
        last.read(frameText(map, 0));
        expectSameAnswer(last.read(k.text), k.text);
        // And back.
        expectSameAnswer(last.read(frameText(map, 0)), frameText(map, 0));
    }
}

// The changes of a plain inbox, each read without reading the frame whole.
TEST(LastCountMapFrame, UsualChangesAreReadForWhatChanged) {
    Frames frames(7);
    std::vector<Member> base = frames.map(200);
    for (Member& m : base) m.spelling = 0;
    struct Case {
        const char* name;
        std::function<void(std::vector<Member>&)> change;
    };
    const std::vector<Case> cases = {
        {"one more note from the middle",
         [](auto& m) {
             Member moved = m[100];
             moved.value = countValue(5000000, 9);
             m.erase(m.begin() + 100);
             m.insert(m.begin(), moved);
         }},
        {"one more note from the last",
         [](auto& m) {
             Member moved = m.back();
             moved.value = countValue(5000000, 9);
             m.pop_back();
             m.insert(m.begin(), moved);
         }},
        {"a new sender",
         [&](auto& m) {
             m.insert(m.begin(), {"0x1knew", countValue(5000000, 1)});
         }},
        {"an older new sender",
         [&](auto& m) {
             m.push_back({"0x1kold", countValue(1, 1)});
         }},
        {"the first read", [](auto& m) { m.erase(m.begin()); }},
        {"one in the middle read", [](auto& m) { m.erase(m.begin() + 50); }},
        {"the last read", [](auto& m) { m.pop_back(); }},
        {"one of two notes read", [](auto& m) { m[70].value = countValue(999930, 1); }},
        {"the same frame again", [](auto&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LastCountMapFrame last;
        last.read(frameText(base, 0));
        std::vector<Member> changed = base;
        c.change(changed);
        const std::string text = frameText(changed, 0);
        expectSameAnswer(last.read(text), text);
        EXPECT_EQ(last.wholeReads(), 1u);
    }
}

// What the reader keeps goes when the inbox is cleared.
TEST(LastCountMapFrame, ForgetKeepsNothing) {
    Frames frames(3);
    LastCountMapFrame last;
    const std::string text = frameText(frames.map(50), 0);
    last.read(text);
    EXPECT_GT(last.heldBytes(), text.size());
    last.forget();
    EXPECT_EQ(last.heldBytes(), 0u);
    expectSameAnswer(last.read(text), text);
    EXPECT_EQ(last.wholeReads(), 2u);
}

}  // namespace
}  // namespace qv
