// The server's rules, one frame at a time, on a clock the test moves.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>

#include "devserver/MessageServer.h"
#include "devserver/SqliteStore.h"
#include "server_link/records/ServiceCallbackCode.h"
#include "tests/devserver/TestAccounts.h"
#include "tests/support/DeepJson.h"

namespace qv::devserver {
namespace {

using json = nlohmann::ordered_json;
using qv::testing::Account;
using qv::testing::frameText;
namespace code = ServiceCallbackCode;

// Feeds frames straight into MessageServer, with no sockets, and checks the deliveries it returns
// as well as what later requests show. Each frame goes through send(), which passes the sender's
// address as that of the connection; answer() picks out the reply and pushed() looks for notices
// to an address. Time is the `now` field, which the server reads through a callback, so tests move
// it to reach expiry and timestamp limits. open() rebuilds the server and its store on the same
// database file, both to restart and to apply a new reply limit.
struct ServerFixture : ::testing::Test {
    qv::testing::TempDir dir;
    // In milliseconds. Timestamps inside envelopes and count maps are in microseconds, which is
    // why tests multiply by 1000.
    int64_t now = 1767225600000;
    std::unique_ptr<Store> store;
    // Declared after the store it is built on, so it is destroyed first.
    std::unique_ptr<MessageServer> server;
    Account a = Account::make(), b = Account::make(), c = Account::make();
    // Copied into the options by open(), so a change takes effect only after the next open().
    std::size_t maxReplyBytes = DevServerOptions{}.maxReplyBytes;

    void SetUp() override { open(); }
    void open() {
        // The old server goes before the store it was given is replaced.
        server.reset();
        store = std::make_unique<SqliteStore>(dir.str() + "/devserver.db");
        DevServerOptions o;
        // Reads the field at each call, so moving `now` needs no reopening.
        o.nowMs = [this] { return now; };
        // One minute either way. Tests step 61,000 ms from `now` to fall just outside it.
        o.timestampWindowMs = 60000;
        o.maxReplyBytes = maxReplyBytes;
        server = std::make_unique<MessageServer>(*store, o, std::nullopt);
    }

    std::vector<Delivery> send(const Account& who, const std::string& type, const json& data) {
        return server->onText(who.address, frameText(type, data));
    }
    // The answer to the caller (the first Caller delivery), parsed.
    json answer(const std::vector<Delivery>& out) {
        for (const auto& d : out)
            if (d.to == Delivery::To::Caller) return json::parse(d.frame);
        // Indexing this null value by a key gives null again, which equals no code, so a missing
        // answer fails an equality check and does not throw.
        return json();
    }
    json ask(const Account& who, const std::string& type, const json& data = json::object()) {
        return answer(send(who, type, data));
    }
    // Only deliveries to an address count. The direct answer to the caller is not taken for a
    // push, even if its topic is the same.
    static bool pushed(const std::vector<Delivery>& out, const std::string& address,
                       const std::string& type) {
        for (const auto& d : out)
            if (d.to == Delivery::To::Address && d.address == address &&
                json::parse(d.frame)["type"] == type)
                return true;
        return false;
    }
};

// Frames are written without building the object: the same text the app
// has always read, escapes and key order included.
TEST(MessageServerFrame, IsTheTextOfTheObjectTypeDataCode) {
    // Covers an empty object, characters that need escaping, text beyond ASCII, an array, a nested
    // null, a number and a boolean.
    const json values[] = {json::object(),
                           "ab\"c\\\n\u00e9\u4e2d",
                           json::array({1, "x"}),
                           json{{"k", {{"n", nullptr}}}},
                           42,
                           true};
    for (const auto& data : values) {
        // The ordered json type dumps keys as they were inserted, so the order of these three
        // assignments is the expected order on the wire.
        json whole = json::object();
        whole["type"] = "fetch\"List";
        whole["data"] = data;
        whole["code"] = -7;
        // The topic has a quote in it as well, so its escaping is checked along with that of the
        // data.
        EXPECT_EQ(MessageServer::frame("fetch\"List", data, -7), whole.dump()) << data.dump();
    }
}

TEST_F(ServerFixture, EveryRefusedEnvelopeChangesNothing) {
    struct Case {
        const char* name;
        std::function<json()> envelope;
        int64_t code;
    };
    // The starting point of the cases below: a message that would be accepted once signed by `a`,
    // so a refusal comes from the one thing each case changes.
    const auto good = [&] { return a.message(b, "hi", now); };
    std::vector<Case> cases = {
        {"tampered thash",
         [&] {
             auto t = a.sign(good());
             // Swaps in a different digit that is still hex, so the hash is wrong but well formed.
             t.thash[0] = t.thash[0] == '0' ? '1' : '0';
             return json(t);
         },
         code::SEND_MESSAGE_FAIL},
        {"tampered transaction",
         [&] {
             auto t = a.sign(good());
             // Change one hex digit of the recipient, whatever it was.
             char& digit = t.transaction[t.transaction.find("\"to\":\"") + 10];
             digit = digit == 'f' ? 'e' : 'f';
             return json(t);
         },
         code::SEND_MESSAGE_FAIL},
        {"signature by another key",
         [&] {
             auto t = a.sign(good());
             // The signature is genuine for the key of `c`, but the envelope still carries the
             // public key of `a`.
             t.signature = Libsodium::make_signature(t.thash, c.seed, c.publicKey);
             return json(t);
         },
         code::SEND_MESSAGE_FAIL},
        {"someone else's key and from",
         [&] {
             auto chunk = good();
             chunk.from = c.address;
             // Consistent in itself, since `c` signs for its own address. It is refused because
             // the loop below sends it over the connection of `a`.
             return json(c.sign(chunk));
         },
         code::SEND_MESSAGE_FAIL},
        {"from that is not the key's address",
         [&] {
             auto chunk = good();
             chunk.from = c.address;
             // The reverse case: key and connection belong to `a`, and only the sender named
             // inside is another's.
             return json(a.sign(chunk));
         },
         code::SEND_MESSAGE_FAIL},
        {"wrong version",
         [&] {
             auto chunk = good();
             // Set before signing, so hash and signature are right and the version alone decides,
             // with a code of its own.
             chunk.version = "0.0.8";
             return json(a.sign(chunk));
         },
         code::VERSION_INVALID},
        {"stale timestamp",
         [&] {
             auto chunk = good();
             // 61 seconds old against a window of 60, turned into microseconds.
             chunk.timestamp = (now - 61000) * 1000;
             return json(a.sign(chunk));
         },
         code::SEND_MESSAGE_FAIL},
        {"future timestamp",
         [&] {
             auto chunk = good();
             chunk.timestamp = (now + 61000) * 1000;
             return json(a.sign(chunk));
         },
         code::SEND_MESSAGE_FAIL},
        {"read confirmation under messaging",
         [&] { return json(a.sign(a.read(b.address, std::string(64, 'a'), now))); },
         code::SEND_MESSAGE_FAIL},
        {"recipient that is no address",
         [&] {
             auto chunk = good();
             // Replaces the 48th character with a different digit: the shape of an address is
             // kept, but it is no longer a valid one.
             chunk.to = b.address.substr(0, 47) + (b.address[47] == '0' ? "1" : "0");
             return json(a.sign(chunk));
         },
         code::SEND_MESSAGE_FAIL},
        {"not an envelope", [&] { return json("text"); }, code::SEND_MESSAGE_FAIL},
    };
    // One bit flipped in the first, a middle and the last byte of the hash,
    // the signature and the key, at both ends of the byte.
    const std::pair<const char*, std::string QuorvelTransaction::*> fields[] = {
        {"thash", &QuorvelTransaction::thash},
        {"signature", &QuorvelTransaction::signature},
        {"public key", &QuorvelTransaction::public_key}};
    std::vector<std::string> names;  // the cases keep pointers to their names
    // Room for 3 fields x 3 bytes x 2 bits = 18 names. Without it the vector could reallocate and
    // move short strings, leaving the earlier c_str() pointers dangling.
    names.reserve(std::size(fields) * 3 * 2);
    for (const auto& [fieldName, field] : fields) {
        const size_t bytes = (a.sign(good()).*field).size() / 2;
        // For a hash of 64 digits, that is 32 bytes, these are bytes 0, 16 and 31.
        for (const size_t byte : {size_t{0}, bytes / 2, bytes - 1}) {
            for (const int bit : {0, 7}) {
                names.push_back(std::string(fieldName) + ", byte " + std::to_string(byte) +
                                ", bit " + std::to_string(bit));
                // The lambda runs after these loops have ended, so field, byte and bit are
                // captured by value.
                cases.push_back({names.back().c_str(),
                                 [&, field = field, byte, bit] {
                                     auto t = a.sign(good());
                                     std::string& hex = t.*field;
                                     // Each byte is two digits, the high half first. For byte 31,
                                     // bit 7 is in digit 62 and bit 0 in digit 63.
                                     const size_t at = 2 * byte + (bit >= 4 ? 0 : 1);
                                     const int v = std::stoi(hex.substr(at, 1), nullptr, 16);
                                     // Flips one bit within the digit: for bit 7 the mask is 8, so
                                     // 'a' (10) becomes '2'.
                                     hex[at] = "0123456789abcdef"[v ^ (1 << (bit % 4))];
                                     return json(t);
                                 },
                                 code::SEND_MESSAGE_FAIL});
            }
        }
    }
    for (const auto& cs : cases) {
        const auto reply = ask(a, "messaging", cs.envelope());
        EXPECT_EQ(reply["type"], "messaging") << cs.name;
        EXPECT_EQ(reply["code"], cs.code) << cs.name;
        // An empty count map for the recipient after each case shows that the refused envelope
        // left no note behind.
        EXPECT_EQ(ask(b, "fetchAllMessageCountList")["data"], json::object()) << cs.name;
    }
    // The same envelope from the connection of another address.
    EXPECT_EQ(
        answer(server->onText(c.address, frameText("messaging", json(a.sign(good())))))["code"],
        code::SEND_MESSAGE_FAIL);
    // Checked ahead for its signer's connection, then handed to another one's.
    auto ahead = MessageServer::parse(frameText("messaging", json(a.sign(good()))), a.address);
    // The early check was made for the address of `a`, so its result must not count for a frame
    // arriving from `c`.
    EXPECT_EQ(answer(server->onText(c.address, ahead))["code"], code::SEND_MESSAGE_FAIL);
    EXPECT_EQ(ask(b, "fetchAllMessageCountList")["data"], json::object());
}

TEST_F(ServerFixture, ReplayedThashIsRefused) {
    // Signed once and sent twice, so both frames carry the same hash.
    const auto envelope = json(a.sign(a.message(b, "once", now)));
    EXPECT_EQ(ask(a, "messaging", envelope)["code"], code::OK);
    EXPECT_EQ(ask(a, "messaging", envelope)["code"], code::SEND_MESSAGE_FAIL);
    // Still 1: the second copy was refused and not stored beside the first.
    EXPECT_EQ(ask(b, "fetchAllMessageCountList")["data"][a.address]["count"], 1);

    // A replayed confirmation is refused too.
    const auto thash = envelope["thash"].get<std::string>();
    const auto confirm = json(b.sign(b.read(a.address, thash, now)));
    EXPECT_EQ(ask(b, "confirmMessage", confirm)["code"], code::OK);
    EXPECT_EQ(ask(b, "confirmMessage", confirm)["code"], code::CONFIRM_MESSAGE_FAIL);
}

// The sweep that ends notes unread for too long must not forget which
// envelopes it has seen: a replay right after a sweep is still refused.
TEST_F(ServerFixture, TheReplayGuardOutlivesTheUnreadSweep) {
    ASSERT_EQ(ask(a, "messaging", json(a.sign(a.message(b, "old", now))))["code"], code::OK);
    // Seven days less 30 seconds: "old" is close to its limit but not yet past it when "once" is
    // sent.
    now += 7LL * 24 * 3600 * 1000 - 30000;
    const auto envelope = json(a.sign(a.message(b, "once", now)));
    ASSERT_EQ(ask(a, "messaging", envelope)["code"], code::OK);
    // "old" is now 7 days and 1 second old and ends in the sweep. "once" is 31 seconds old, inside
    // the 60 second window, so only the replay guard can refuse it and not its timestamp.
    now += 31000;
    ASSERT_TRUE(pushed(server->sweep(), a.address, "syncSendFailedMessageList"));  // "old" ends
    EXPECT_EQ(ask(a, "messaging", envelope)["code"], code::SEND_MESSAGE_FAIL);
    // Nothing more has expired, and this second sweep must leave the guard intact as well.
    EXPECT_TRUE(server->sweep().empty());
    EXPECT_EQ(ask(a, "messaging", envelope)["code"], code::SEND_MESSAGE_FAIL);
    EXPECT_EQ(ask(b, "fetchAllMessageCountList")["data"][a.address]["count"], 1);
}

TEST_F(ServerFixture, CountContentConfirmRoad) {
    // The percent sequence must come back undecoded, as checked after decryption below.
    const auto first = a.sign(a.message(b, "first%21", now));
    now += 1000;
    const auto second = a.sign(a.message(b, "second", now));
    const auto out = send(a, "messaging", json(first));
    EXPECT_EQ(answer(out)["code"], code::OK);
    EXPECT_EQ(answer(out)["data"], first.thash);
    EXPECT_TRUE(pushed(out, b.address, "syncMessageList"));
    EXPECT_EQ(ask(a, "messaging", json(second))["code"], code::OK);

    // One entry per sender, holding the newest timestamp and the number of waiting notes.
    // Comparing dumps also fixes the order of the two keys.
    const auto counts = ask(b, "fetchAllMessageCountList")["data"];
    EXPECT_EQ(counts.dump(),
              json::object({{a.address, {{"last_timestamp", now * 1000}, {"count", 2}}}}).dump());
    // Counts belong to the recipient; the sender's own map stays empty.
    EXPECT_EQ(ask(a, "fetchAllMessageCountList")["data"], json::object());

    const auto list = ask(b, "fetchAllMessageContentList", {{"from", a.address}})["data"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["thash"], first.thash) << "oldest first";
    EXPECT_EQ(list[1]["thash"], second.thash);
    const auto m = list[0].get<MessageData>();
    EXPECT_EQ(Libsodium::Decryption(m.transactional_data, m.nonce, b.seed, m.box_public_key),
              "first%21");
    // The nonce must be the first key of each message in the list.
    EXPECT_EQ(list[0].dump().find("{\"nonce\":"), 0u);

    // Only the recipient may confirm, and only a message it holds from that sender.
    EXPECT_EQ(ask(a, "confirmMessage", json(a.sign(a.read(a.address, first.thash, now))))["code"],
              code::CONFIRM_MESSAGE_FAIL);
    // The note exists and `b` holds it, but it came from `a`, so naming `c` as its sender is
    // refused.
    EXPECT_EQ(ask(b, "confirmMessage", json(b.sign(b.read(c.address, first.thash, now))))["code"],
              code::CONFIRM_MESSAGE_FAIL);
    const auto confirmed =
        send(b, "confirmMessage", json(b.sign(b.read(a.address, first.thash, now))));
    EXPECT_EQ(answer(confirmed)["code"], code::OK);
    EXPECT_EQ(answer(confirmed)["data"], first.thash);
    // The push goes to the confirming account itself, since its list of waiting notes has changed.
    EXPECT_TRUE(pushed(confirmed, b.address, "syncMessageList"));
    EXPECT_EQ(ask(b, "fetchAllMessageCountList")["data"][a.address]["count"], 1);
    EXPECT_EQ(ask(b, "getMessageContentByThash",
                  {{"thash", second.thash}, {"sourceAddress", a.address}})["data"]["thash"],
              second.thash);
    // An account that is not the recipient gets an empty object, as if the note did not exist.
    EXPECT_EQ(ask(c, "getMessageContentByThash",
                  {{"thash", second.thash}, {"sourceAddress", a.address}})["data"],
              json::object());
}

// The count map for several senders, byte for byte: newest sender first, a tie
// broken by address.
TEST_F(ServerFixture, CountMapOfSeveralSendersInItsWireOrder) {
    const Account d = Account::make();
    // `a` writes first and last, but its newest stamp, t0 + 1, is below the t0 + 2 shared by `c`
    // and `d`. It therefore comes last in spite of its two notes.
    const int64_t t0 = now;
    ASSERT_EQ(ask(a, "messaging", json(a.sign(a.message(b, "1", t0))))["code"], code::OK);
    ASSERT_EQ(ask(c, "messaging", json(c.sign(c.message(b, "2", t0 + 2))))["code"], code::OK);
    ASSERT_EQ(ask(d, "messaging", json(d.sign(d.message(b, "3", t0 + 2))))["code"], code::OK);
    ASSERT_EQ(ask(a, "messaging", json(a.sign(a.message(b, "4", t0 + 1))))["code"], code::OK);

    // The accounts are made afresh, so which address sorts first is worked out here. The
    // references point into `c` and `d`, which outlive them.
    const auto& [first, second] = std::minmax(c.address, d.address);
    const auto entry = [](const std::string& sender, int64_t ms, int count) {
        return "\"" + sender + "\":{\"last_timestamp\":" + std::to_string(ms * 1000) +
               ",\"count\":" + std::to_string(count) + "}";
    };
    EXPECT_EQ(ask(b, "fetchAllMessageCountList")["data"].dump(),
              "{" + entry(first, t0 + 2, 1) + "," + entry(second, t0 + 2, 1) + "," +
                  entry(a.address, t0 + 1, 2) + "}");
}

TEST_F(ServerFixture, SpamReportTurnsMessagesIntoSendFailures) {
    // Sent before the report, to show that a note already waiting is turned into a failure too.
    const auto waiting = a.sign(a.message(b, "before", now));
    ask(a, "messaging", json(waiting));

    EXPECT_EQ(ask(b, "fetchSpamUserList")["data"], json::object());
    const auto reported = send(b, "registerSpam", json(b.sign(b.spam(true, a.address, now))));
    EXPECT_EQ(answer(reported)["code"], code::OK);
    EXPECT_TRUE(pushed(reported, b.address, "syncSpamUserList"));
    EXPECT_TRUE(pushed(reported, a.address, "syncSendFailedMessageList"));
    // A later stamp for the second report, so the order of the list checked below is that of the
    // reports.
    now += 1;
    ask(b, "registerSpam", json(b.sign(b.spam(true, c.address, now))));
    EXPECT_EQ(ask(b, "fetchSpamUserList")["data"], a.address + "," + c.address);
    // The report has taken the waiting note of `a` out of the recipient's count.
    EXPECT_EQ(ask(b, "fetchAllMessageCountList")["data"], json::object());

    const auto after = a.sign(a.message(b, "after", now));
    const auto out = send(a, "messaging", json(after));
    // The blocked sender still gets OK. The failure reaches it as a separate push, and the
    // recipient hears nothing.
    EXPECT_EQ(answer(out)["code"], code::OK);
    EXPECT_TRUE(pushed(out, a.address, "syncSendFailedMessageList"));
    EXPECT_FALSE(pushed(out, b.address, "syncMessageList"));

    const auto map = ask(a, "fetchSendFailedMessageMap")["data"];
    ASSERT_EQ(map.size(), 1u);
    ASSERT_EQ(map[b.address].size(), 2u);
    // Dumps are compared so that a change in key order shows up too; the sender gets back the very
    // envelope it signed.
    EXPECT_EQ(map[b.address][after.thash].dump(), json(after).dump()) << "the envelope as sent";
    EXPECT_TRUE(map[b.address].contains(waiting.thash));

    EXPECT_EQ(ask(a, "confirmSendFailedMessage",
                  {{"targetAddress", b.address}, {"oldThash", after.thash}})["code"],
              code::OK);
    // Confirming one failure removes that one alone: the "before" note remains.
    EXPECT_EQ(ask(a, "fetchSendFailedMessageMap")["data"][b.address].size(), 1u);

    // Bad reports are refused with REGISTER_SPAM_FAIL.
    EXPECT_EQ(ask(b, "registerSpam", json(b.sign(b.spam(true, b.address, now))))["code"],
              code::REGISTER_SPAM_FAIL);
    EXPECT_EQ(ask(b, "unregisterSpam", json(b.sign(b.spam(true, a.address, now + 2))))["code"],
              code::REGISTER_SPAM_FAIL)
        << "a RegisterSpam chunk under unregisterSpam";
    EXPECT_EQ(ask(b, "unregisterSpam", json(b.sign(b.spam(false, a.address, now + 3))))["code"],
              code::OK);
    // Lifting the report on `a` leaves the other one in place.
    EXPECT_EQ(ask(b, "fetchSpamUserList")["data"], c.address);
}

// The send-failed map for several recipients, byte for byte: recipients in the
// order of their oldest failure, each one's notes oldest first; with less room,
// the longest prefix that fits, each entry counted with its separator and a new
// recipient with its braces.
TEST_F(ServerFixture, FailedMapOfSeveralRecipientsInItsWireOrderAndCut) {
    const Account d = Account::make();
    // All three recipients report `a` first, so every note sent below becomes a failure at once.
    for (const Account* r : std::initializer_list<const Account*>{&b, &c, &d})
        ASSERT_EQ(ask(*r, "registerSpam", json(r->sign(r->spam(true, a.address, now))))["code"],
                  code::OK);
    struct Sent {
        std::string recipient, thash, envelope;
    };
    std::vector<Sent> sent;
    int n = 0;
    // By index, `c` gets notes 0, 2 and 6, `b` gets 1 and 4, and `d` gets 3 and 5. Their oldest
    // failures are 0, 1 and 3, hence the order c, b, d, whatever their addresses.
    for (const Account* r : std::initializer_list<const Account*>{&c, &b, &c, &d, &b, &d, &c}) {
        const auto m = a.sign(a.message(*r, "note " + std::to_string(n++), now));
        ASSERT_EQ(ask(a, "messaging", json(m))["code"], code::OK);
        sent.push_back({r->address, m.thash, json(m).dump()});
    }
    const auto entry = [&](int i) { return "\"" + sent[i].thash + "\":" + sent[i].envelope; };
    EXPECT_EQ(ask(a, "fetchSendFailedMessageMap")["data"].dump(),
              "{\"" + c.address + "\":{" + entry(0) + "," + entry(2) + "," + entry(6) + "},\"" +
                  b.address + "\":{" + entry(1) + "," + entry(4) + "},\"" + d.address + "\":{" +
                  entry(3) + "," + entry(5) + "}}");

    // The first k notes, grouped as above, and the budget they need.
    std::vector<std::string> prefix{"{}"};
    // need[k] is the room that the first k notes take, and prefix[k] the map they form. Index 0 is
    // the empty map.
    std::vector<std::size_t> need{0};
    json p = json::object();
    for (const auto& s : sent) {
        // Must be read before the next line, which creates the recipient's entry.
        const bool fresh = !p.contains(s.recipient);
        p[s.recipient][s.thash] = json::parse(s.envelope);
        prefix.push_back(p.dump());
        // 4 covers two quotes, a colon and a comma around a note. A new recipient costs 6 more
        // than its address: two quotes, a colon, two braces and a comma.
        need.push_back(need.back() + s.thash.size() + s.envelope.size() + 4 +
                       (fresh ? s.recipient.size() + 6 : 0));
    }
    // The limit applies to the whole frame, so the topic's 25 characters and 48 more are set aside
    // before any room is left for the map.
    const std::size_t frame = std::string("fetchSendFailedMessageMap").size() + 48;
    for (std::size_t k = 1; k < prefix.size(); ++k) {
        // With exactly need[k] bytes the k-th note fits; with one byte less the answer must stop
        // at k - 1.
        for (const auto& [room, shown] : {std::pair{need[k], k}, std::pair{need[k] - 1, k - 1}}) {
            SCOPED_TRACE(::testing::Message() << "room " << room << " for " << k << " notes");
            maxReplyBytes = frame + room;
            // The failures are in the database, so they are still there when the server is
            // reopened with the new limit.
            open();
            EXPECT_EQ(ask(a, "fetchSendFailedMessageMap")["data"].dump(), prefix[shown]);
        }
    }
}

// 700 long notes, refused as spam or waiting from a stranger, make lists of
// about 1.4 MB: each answer holds the oldest that fit the app's 1 MiB frame
// limit, and what is confirmed makes room for the rest.
TEST_F(ServerFixture, LongListsComeInFramesTheAppCanReadOldestFirst) {
    const std::string longText(600, 'x');
    const int kNotes = 700;
    // Only `a` is reported, so its notes become failures while those of `c` wait to be read.
    ask(b, "registerSpam", json(b.sign(b.spam(true, a.address, now))));
    std::vector<std::string> refused, waiting;
    for (int i = 0; i < kNotes; ++i) {
        // An accepted note is answered with its hash, so both vectors record the hashes in the
        // order of sending.
        refused.push_back(ask(a, "messaging", json(a.sign(a.message(b, longText, now))))["data"]);
        waiting.push_back(ask(c, "messaging", json(c.sign(c.message(b, longText, now))))["data"]);
    }
    // The answer's frame and its list, checked against the limit.
    auto fetch = [&](const Account& who, const std::string& type, const json& body) {
        const auto out = send(who, type, body);
        EXPECT_EQ(out.size(), 1u);
        EXPECT_LE(out.at(0).frame.size(), size_t{1} << 20) << type;
        return json::parse(out.at(0).frame)["data"];
    };

    std::vector<std::string> got;
    while (got.size() < refused.size()) {
        const auto map = fetch(a, "fetchSendFailedMessageMap", json::object());
        ASSERT_FALSE(map.empty()) << "after " << got.size();
        for (const auto& [thash, envelope] : map[b.address].items()) {
            got.push_back(thash);
            // Confirming while walking this answer's own copy is fine, and the next fetch then
            // begins with the oldest note not yet confirmed.
            ask(a, "confirmSendFailedMessage", {{"targetAddress", b.address}, {"oldThash", thash}});
        }
        EXPECT_LT(map[b.address].size(), size_t(kNotes)) << "one answer cannot hold them all";
    }
    // Comparing whole vectors checks order, completeness and the absence of repeats in one go. It
    // relies on the ordered json type keeping the order of the wire.
    EXPECT_EQ(got, refused) << "oldest first, each once";

    got.clear();
    while (got.size() < waiting.size()) {
        const auto list = fetch(b, "fetchAllMessageContentList", {{"from", c.address}});
        ASSERT_FALSE(list.empty()) << "after " << got.size();
        EXPECT_LT(list.size(), size_t(kNotes));
        for (const auto& m : list) {
            got.push_back(m["thash"]);
            // Reading a note takes it off the list, so without this the next fetch would return
            // the same ones.
            ask(b, "confirmMessage", json(b.sign(b.read(c.address, m["thash"], now))));
        }
    }
    EXPECT_EQ(got, waiting);
}

// More senders than one count map frame holds (a small limit here stands for
// the app's 1 MiB): the frame stays within the limit with the newest senders
// that fit, and reading their notes makes room for the others, each once.
TEST_F(ServerFixture, CountMapOfMoreSendersThanAFrameHoldsComesInFrames) {
    maxReplyBytes = 2000;
    // Needed for the smaller limit to take effect.
    open();
    std::map<std::string, std::string> noteOf;  // sender -> its note's thash
    for (int i = 0; i < 40; ++i) {
        const Account s = Account::make();
        // Each sender's stamp is 1 ms later than the one before, at most 39 ms ahead of the clock
        // and so well inside the window. The last sender is the newest.
        noteOf[s.address] = ask(s, "messaging", json(s.sign(s.message(b, "hi", now + i))))["data"];
    }
    std::set<std::string> seen;
    while (seen.size() < noteOf.size()) {
        const auto out = send(b, "fetchAllMessageCountList", json::object());
        ASSERT_EQ(out.size(), 1u);
        EXPECT_LE(out[0].frame.size(), maxReplyBytes);
        const json map = json::parse(out[0].frame)["data"];
        ASSERT_FALSE(map.empty()) << "after " << seen.size();
        // Holds on the first pass only if the 40 senders did not fit in one frame, which is what
        // this test is about.
        EXPECT_LT(map.size(), noteOf.size());
        for (const auto& [sender, count] : map.items()) {
            EXPECT_TRUE(seen.insert(sender).second) << "shown again after it was read";
            // Each sender wrote a single note, so reading it removes the sender from the map and
            // lets an older one in.
            ask(b, "confirmMessage", json(b.sign(b.read(sender, noteOf.at(sender), now))));
        }
    }
    EXPECT_EQ(ask(b, "fetchAllMessageCountList")["data"], json::object());
}

TEST_F(ServerFixture, ClockOffsetSaturatesForTimestampsAtTheEndsOfTheRange) {
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // The answer is the server's clock minus the given time. Subtracting the lowest value exceeds
    // the 64-bit range, so the result stops at the maximum.
    EXPECT_EQ(ask(a, "sendTimeOffsetGap", {{"sendTimestamp", kMin}})["data"], kMax);
    // Negating this value would just fit, but adding the positive clock overflows again.
    EXPECT_EQ(ask(a, "sendTimeOffsetGap", {{"sendTimestamp", kMin + 1}})["data"], kMax);
    // A negative clock is needed to reach the other end: -1000 minus the maximum lies below the
    // minimum.
    now = -1000;
    EXPECT_EQ(ask(a, "sendTimeOffsetGap", {{"sendTimestamp", kMax}})["data"], kMin);
    EXPECT_EQ(ask(a, "sendTimeOffsetGap", {{"sendTimestamp", -1000}})["data"], 0);
}

TEST_F(ServerFixture, UnreadForTooLongBecomesASendFailure) {
    const auto m = a.sign(a.message(b, "late", now));
    ask(a, "messaging", json(m));
    // One millisecond short of seven days, so the sweep must find nothing. The step of 2 below
    // puts the note 1 ms past the limit.
    now += 7LL * 24 * 3600 * 1000 - 1;
    EXPECT_TRUE(server->sweep().empty());
    now += 2;
    const auto out = server->sweep();
    EXPECT_TRUE(pushed(out, a.address, "syncSendFailedMessageList"));
    // The recipient is told as well, because a note has disappeared from its waiting list.
    EXPECT_TRUE(pushed(out, b.address, "syncMessageList"));
    EXPECT_EQ(ask(b, "fetchAllMessageCountList")["data"], json::object());
    EXPECT_TRUE(ask(a, "fetchSendFailedMessageMap")["data"][b.address].contains(m.thash));
}

TEST_F(ServerFixture, UnsignedRequestsAnswerTheirMeaning) {
    // The exact text is compared, which fixes the key order and the absence of spaces.
    EXPECT_EQ(ask(a, "serverChecking").dump(),
              R"({"type":"serverChecking","data":false,"code":0})");
    EXPECT_EQ(ask(a, "checkUpdate", "0.1.0")["data"], false);
    // A client clock 1500 ms behind the server gives a positive offset.
    EXPECT_EQ(ask(a, "sendTimeOffsetGap", {{"sendTimestamp", now - 1500}})["data"], 1500);
    // A timestamp given as text is refused even though its characters form a number.
    EXPECT_NE(ask(a, "sendTimeOffsetGap", {{"sendTimestamp", "12"}})["code"], code::OK);
    EXPECT_EQ(ask(a, "alivePing")["code"], code::OK);
    EXPECT_EQ(ask(a, "subscribeNoti", true)["code"], code::OK);
    EXPECT_EQ(store->subscribed(a.address), true);
    EXPECT_EQ(ask(a, "registerFcmToken", "tok-1")["code"], code::OK);
    EXPECT_EQ(store->pushTokens(a.address), std::vector<std::string>{"tok-1"});
    // A token that is not registered for this address changes nothing and returns false; the
    // registered one is removed by the next call.
    EXPECT_FALSE(server->clearFcmToken(a.address, "someone-else's"));
    EXPECT_TRUE(server->clearFcmToken(a.address, "tok-1"));
    EXPECT_TRUE(store->pushTokens(a.address).empty());
    // With nothing to show, the failure map is an empty object, while the content list below is an
    // empty array.
    EXPECT_EQ(ask(a, "fetchSendFailedMessageMap")["data"], json::object());
    EXPECT_EQ(ask(a, "fetchAllMessageContentList", {{"from", b.address}})["data"], json::array());
    // A pong and text that is not JSON both get no answer at all, not even an error.
    EXPECT_TRUE(send(a, "heartbeatPong", json::object()).empty());
    EXPECT_TRUE(server->onText(a.address, "abc").empty());
}

TEST_F(ServerFixture, DeeplyNestedFramesAreIgnoredAndTheServerGoesOn) {
    using qv::testing::deepArray, qv::testing::deepObject;
    // 150,000 levels could exhaust the stack of code that recurses once per level. 64 is the edge:
    // with the frame's own object it makes 65 levels, one more than is accepted below.
    for (const std::string& deep : {deepArray(150000), deepObject(150000), deepArray(64)}) {
        for (const char* type : {"messaging", "confirmMessage", "sendTimeOffsetGap", "nosuch"}) {
            SCOPED_TRACE(type);
            // The frame is joined as text, so the test itself never builds a json value of that
            // depth.
            const std::string text =
                std::string(R"({"type":")") + type + R"(","data":)" + deep + "}";
            EXPECT_TRUE(server->onText(a.address, text).empty());
        }
    }
    // 63 levels inside the frame's own object are still a frame: refused as a
    // malformed envelope, answered.
    EXPECT_NE(answer(server->onText(
                  a.address, R"({"type":"messaging","data":)" + deepArray(63) + "}"))["code"],
              code::OK);
    // An ordinary request still works after all the ignored frames.
    EXPECT_EQ(ask(a, "alivePing")["code"], code::OK);
}

TEST_F(ServerFixture, MessagesSurviveARestart) {
    const auto m = a.sign(a.message(b, "kept", now));
    ask(a, "messaging", json(m));
    ask(b, "registerSpam", json(b.sign(b.spam(true, c.address, now))));
    // Stands for the restart: server and store are replaced by new ones on the same file, so what
    // follows can only come from disk.
    open();
    EXPECT_EQ(ask(b, "fetchAllMessageContentList", {{"from", a.address}})["data"][0]["thash"],
              m.thash);
    EXPECT_EQ(ask(b, "fetchSpamUserList")["data"], c.address);
    // The clock has not moved since the first sending, so the timestamp is still valid and the
    // refusal comes from the stored hash.
    EXPECT_EQ(ask(a, "messaging", json(m))["code"], code::SEND_MESSAGE_FAIL)
        << "the replay guard is kept too";
}

}  // namespace
}  // namespace qv::devserver
