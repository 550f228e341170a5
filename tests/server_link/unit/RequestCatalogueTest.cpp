// Every request of the catalogue with its exact frame, the signed operations
// reading their screens, the send-failed queue, and the sign-out HTTP request.
#include <gtest/gtest.h>

#include "identity/prefs/PrefKeys.h"
#include "server_link/Global.h"
#include "server_link/NetworkRequestEventHandler.h"
#include "tests/server_link/unit/LinkFixture.h"
#include "tests/server_link/unit/TestKeys.h"
#include "tests/support/FakeHttpClient.h"

namespace qv {
namespace {

using testing_link::LinkFixture;
using H = NetworkRequestEventHandler;

// Calls the request functions against a scripted socket and checks the frames that go out. The
// fixture stores two matching identities, unlocks the signing seed and connects, which also
// empties the list of sent frames, so a test sees only its own. Unsigned requests are compared as
// exact text; signed ones are unwrapped in two steps, first the transaction with its hash and
// signature, then the JSON string inside it. The tests at the end need no socket: one parses the
// answer that lists failed messages, the other checks the HTTP request made at sign-out.
const testkeys::Account kMe = testkeys::account(1);
// The friend's seed is at hand as well, which lets the send test open the note as its recipient
// would.
const testkeys::Account kFriend = testkeys::account(101);

struct Catalogue : LinkFixture {
    void SetUp() override {
        LinkFixture::SetUp();
        auto& p = app->prefs();
        // Replaces the address stored by the base fixture. Address, public keys and seed must
        // belong to one account, or the signature checks below would fail.
        p.SetString(prefkeys::MyAddress, kMe.address);
        p.SetString(prefkeys::MyPublicKey, kMe.publicKey);
        p.SetString(prefkeys::MyBoxPublicKey, kMe.boxPublicKey);
        p.SetString(prefkeys::FriendAddress, kFriend.address);
        p.SetString(prefkeys::FriendBoxPublicKey, kFriend.boxPublicKey);
        // Signed requests need this seed in memory; once it is cleared they return false, as the
        // confirmation test shows.
        UnlockedIdentity::of(*app).MyPrivateKeyMemory = kMe.seed;
        // Comes last so that the scene starts with the identity already in place.
        connect();
    }
    // Needs at least one sent frame, because back() on an empty vector is undefined.
    Json lastData() { return Json::parse(socket().sent.back())["data"]; }
    std::string lastType() { return Json::parse(socket().sent.back())["type"]; }
};

TEST_F(Catalogue, UnsignedRequestsHaveTheirExactBodies) {
    struct Row {
        std::function<void()> send;
        std::string frame;
    };
    // The virtual clock moves only when frames are run, and none run in this test, so the
    // sendTimeOffsetGap row can expect this exact number.
    const int64_t now = app->clock().unixMs();
    // The comparison is textual, so key order and spacing count. In getMessageContentByThash, for
    // example, thash is written first although the call takes the source address first.
    const std::vector<Row> rows = {
        {[&] { H::subscribeNoti(*app, true); }, R"({"type":"subscribeNoti","data":true})"},
        {[&] { H::fetchSpamUserList(*app); }, R"({"type":"fetchSpamUserList","data":{}})"},
        {[&] { H::fetchAllMessageCountList(*app); },
         R"({"type":"fetchAllMessageCountList","data":{}})"},
        {[&] { H::getMessageContentByThash(*app, "0x1ksrc", "th"); },
         R"({"type":"getMessageContentByThash","data":{"thash":"th","sourceAddress":"0x1ksrc"}})"},
        {[&] { H::requestMessageList(*app, "0x1ksender", nullptr); },
         R"({"type":"fetchAllMessageContentList","data":{"from":"0x1ksender"}})"},
        {[&] { H::clearFcmToken(*app, "tok"); }, R"({"type":"clearFcmToken","data":"tok"})"},
        {[&] { H::registerFcmToken(*app, "tok"); }, R"({"type":"registerFcmToken","data":"tok"})"},
        {[&] { H::serverChecking(*app); }, R"({"type":"serverChecking","data":{}})"},
        {[&] { H::alivePing(*app); }, R"({"type":"alivePing","data":{}})"},
        {[&] { H::fetchSendFailedMessageMap(*app); },
         R"({"type":"fetchSendFailedMessageMap","data":{}})"},
        {[&] { H::confirmSendFailedMessage(*app, "0x1kt", "old"); },
         R"({"type":"confirmSendFailedMessage","data":{"targetAddress":"0x1kt","oldThash":"old"}})"},
        {[&] { H::sendTimeOffsetGap(*app); },
         R"({"type":"sendTimeOffsetGap","data":{"sendTimestamp":)" + std::to_string(now) + "}}"},
        {[&] { H::checkUpdate(*app); }, R"({"type":"checkUpdate","data":"0.1.0"})"},
    };
    for (const auto& row : rows) {
        row.send();
        ASSERT_FALSE(socket().sent.empty());
        EXPECT_EQ(socket().sent.back(), row.frame);
    }
    // One frame for each of the thirteen rows. This catches a request that sends something extra
    // before its own frame, which looking at back() alone would miss.
    EXPECT_EQ(socket().sent.size(), rows.size());
}

TEST_F(Catalogue, RequestMessageListShowsTheLoadingViewWithoutItsText) {
    View& loadingView = ui::node(*app->scenes().root(), "LoadingMessage");
    View& text = ui::node(loadingView, "Text");
    // Hidden first, so that the view being active below can only come from the call.
    loadingView.setActive(false);
    H::requestMessageList(*app, "0x1ks", &loadingView);
    EXPECT_TRUE(loadingView.activeSelf());
    EXPECT_FALSE(text.activeSelf());
}

TEST_F(Catalogue, SendMessageSealsSignsSendsAndClosesTheComposeScreen) {
    View& root = *app->scenes().root();
    View& compose = ui::node(root, "Write Message");
    // Nested in Box, so the handler has to search below the compose view for the input and not
    // just among its direct children.
    View& input = ui::input(ui::node(compose, "Box"), "MsgInput", "", {}, {});
    input.setInputText("hello there");
    auto& handler = root.add<NetworkRequestEventHandler>(*app);
    handler.writeMessage = &compose;
    app->state<Global>().serverClientLatency = 1500;

    const int64_t now = app->clock().unixMs();
    ASSERT_TRUE(handler.sendMessage());
    EXPECT_EQ(lastType(), "messaging");
    auto t = lastData().get<QuorvelTransaction>();
    // The hash covers the transaction string exactly as sent, and the signature covers the hash.
    // Parsing the transaction and writing it out again before hashing could change the bytes and
    // break both checks.
    EXPECT_EQ(t.thash, testkeys::sha256Hex(t.transaction));
    EXPECT_TRUE(testkeys::verifies(t.signature, t.thash, kMe.publicKey));
    // The transaction is JSON text carried as a string inside the frame's JSON, hence the second
    // parse.
    auto chunk = Json::parse(t.transaction).get<SendTransactionChunk>();
    EXPECT_EQ(chunk.from, kMe.address);
    EXPECT_EQ(chunk.to, kFriend.address);
    EXPECT_EQ(chunk.box_public_key, kMe.boxPublicKey);
    // The stamp runs 2200 ms ahead of the clock, more than the 1500 ms of latency set above, and
    // is given in thousandths of a millisecond. With now = 1000 it would be (1000 + 2200) * 1000 =
    // 3200000.
    EXPECT_EQ(chunk.timestamp, (now + 2200) * 1000);
    // Fits the 24 bytes of a libsodium box nonce written as two hex digits each.
    EXPECT_EQ(chunk.nonce.size(), 48u);
    // Opened with the recipient's seed and the sender's public key. The text is encoded before it
    // is sealed, so the space in "hello there" comes back as a plus sign.
    EXPECT_EQ(Libsodium::Decryption(chunk.transactional_data, chunk.nonce, kFriend.seed,
                                    kMe.boxPublicKey),
              "hello+there");
    EXPECT_EQ(input.text, "");
    EXPECT_FALSE(compose.activeSelf());
    // The plain text of a note must not reach the log.
    EXPECT_FALSE(app->log().contains("hello there"));

    // Two sends of the same text use fresh nonces.
    compose.setActive(true);
    // Typed again because the first successful send emptied the input.
    input.setInputText("hello there");
    ASSERT_TRUE(handler.sendMessage());
    auto second = Json::parse(lastData().get<QuorvelTransaction>().transaction);
    // Using one nonce twice with the same pair of keys would let an observer relate the two texts,
    // so even an identical note needs a new one.
    EXPECT_NE(second["nonce"], chunk.nonce);
}

TEST_F(Catalogue, SendMessageWithoutAFriendKeyKeepsTheTextAndSendsNothing) {
    // Overrides the key stored by the fixture, leaving nothing to seal the note with.
    app->prefs().SetString(prefkeys::FriendBoxPublicKey, "");
    View& root = *app->scenes().root();
    View& compose = ui::node(root, "Write Message");
    View& input = ui::input(compose, "MsgInput", "", {}, {});
    input.setInputText("keep me");
    auto& handler = root.add<NetworkRequestEventHandler>(*app);
    handler.writeMessage = &compose;
    // A refused send must leave the screen as it was: the text is still there and the compose view
    // still open, so the user loses nothing.
    EXPECT_FALSE(handler.sendMessage());
    EXPECT_TRUE(socket().sent.empty());
    EXPECT_EQ(input.text, "keep me");
    EXPECT_TRUE(compose.activeSelf());
}

TEST_F(Catalogue, ConfirmMessageSignsTheReadOfTheCurrentMessage) {
    // confirmMessage takes no message argument; sender and note hash come from these two
    // preferences, which must be set before the call.
    app->prefs().SetString(prefkeys::OppAddress, kFriend.address);
    app->prefs().SetString(prefkeys::CurrentThash, "c0ffee");
    ASSERT_TRUE(H::confirmMessage(*app));
    EXPECT_EQ(lastType(), "confirmMessage");
    auto t = lastData().get<QuorvelTransaction>();
    auto chunk = Json::parse(t.transaction).get<ReadTransactionChunk>();
    EXPECT_EQ(chunk.type, "ReadMsg");
    EXPECT_EQ(chunk.target_address, kFriend.address);
    EXPECT_EQ(chunk.msg_hash, "c0ffee");
    EXPECT_TRUE(testkeys::verifies(t.signature, t.thash, kMe.publicKey));

    UnlockedIdentity::of(*app).MyPrivateKeyMemory.clear();  // locked: nothing goes out
    // Emptied so that the check below speaks only for the call made while locked.
    socket().sent.clear();
    EXPECT_FALSE(H::confirmMessage(*app));
    EXPECT_TRUE(socket().sent.empty());
}

TEST_F(Catalogue, SpamReportAndUnreportReadTheirViews) {
    View& root = *app->scenes().root();
    auto& handler = root.add<NetworkRequestEventHandler>(*app);
    View& shown = ui::text(root, "ReportTarget", kFriend.address, {}, {});
    View& typed = ui::input(root, "UnblockInput", "", {}, {});
    // The two fields differ in kind: the report reads a displayed label, the unreport reads what
    // was typed into an input.
    handler.oppAddress = &shown;
    handler.oppAddressText = &typed;

    ASSERT_TRUE(handler.sendRegisterSpamRequest());
    EXPECT_EQ(lastType(), "registerSpam");
    auto report = Json::parse(lastData().get<QuorvelTransaction>().transaction);
    EXPECT_EQ(report["type"], "RegisterSpam");
    EXPECT_EQ(report["target_address"], kFriend.address);

    // The typed value joins address and box key with a plus sign; only the part before the plus
    // may end up as target_address.
    typed.setInputText(kFriend.address + "+" + kFriend.boxPublicKey);
    ASSERT_TRUE(handler.sendUnregisterSpamRequest());
    EXPECT_EQ(lastType(), "unregisterSpam");
    auto unreport = Json::parse(lastData().get<QuorvelTransaction>().transaction);
    EXPECT_EQ(unreport["type"], "UnregisterSpam");
    EXPECT_EQ(unreport["target_address"], kFriend.address);
    EXPECT_EQ(typed.text, "");
}

TEST_F(Catalogue, ResendAndDismissWorkOnTheSendFailedQueue) {
    // A reference to the shared queue, not a copy, so removals made by the handler are visible
    // here. It maps target address to old hash to transaction.
    auto& queue = H::shared(*app).sendFailedMessageQueue;
    SendMessageInput in;
    in.text = "lost";
    in.myAddress = kMe.address;
    in.friendAddress = kFriend.address;
    in.friendBoxPublicKey = kFriend.boxPublicKey;
    in.myBoxPublicKey = kMe.boxPublicKey;
    in.nonce = Libsodium::make_Nonce();
    // A time far in the past, so a resend stamped with the present clock gets different content
    // and with it a different hash.
    in.nowUnixMs = 1000;
    auto failed = buildSendMessage(in, {kMe.seed, kMe.publicKey});
    // The keys are deliberately not the transaction's own hash: entries are found by key, and the
    // key is what the confirmation frame quotes as oldThash.
    queue[kFriend.address]["h1"] = failed;
    queue[kFriend.address]["h2"] = failed;

    EXPECT_FALSE(H::sendFailedMessageOnQueue(*app, "0x1kunknown", "h1"));
    EXPECT_FALSE(H::sendFailedMessageOnQueue(*app, kFriend.address, "missing"));
    EXPECT_TRUE(socket().sent.empty());
    // The failed lookups must neither remove entries nor send anything.
    EXPECT_EQ(queue[kFriend.address].size(), 2u);

    ASSERT_TRUE(H::sendFailedMessageOnQueue(*app, kFriend.address, "h1"));
    // The order matters: the new copy leaves before the server is told to forget the old one.
    // Reversed, a connection lost in between could lose the message.
    ASSERT_EQ(sentTypes(), (std::vector<std::string>{"messaging", "confirmSendFailedMessage"}));
    auto resent = Json::parse(socket().sent[0])["data"].get<QuorvelTransaction>();
    EXPECT_NE(resent.thash, failed.thash);
    // The sealed text is reused unchanged, so resending needs neither the plain text nor a new
    // encryption; only the surrounding transaction is made and signed afresh.
    EXPECT_EQ(Json::parse(resent.transaction)["transactional_data"],
              Json::parse(failed.transaction)["transactional_data"]);
    EXPECT_EQ(socket().sent[1], R"({"type":"confirmSendFailedMessage","data":{"targetAddress":")" +
                                    kFriend.address + R"(","oldThash":"h1"}})");
    EXPECT_EQ(queue[kFriend.address].count("h1"), 0u);

    socket().sent.clear();
    H::removeFailedMessageOnQueue(*app, kFriend.address, "h2");
    EXPECT_EQ(sentTypes(), std::vector<std::string>{"confirmSendFailedMessage"});
    EXPECT_EQ(queue.count(kFriend.address), 0u) << "the last entry takes its target with it";
    H::removeFailedMessageOnQueue(*app, kFriend.address, "h2");
    EXPECT_EQ(socket().sent.size(), 1u) << "nothing to dismiss for an unknown target";
}

TEST(SendFailedMap, ReadsTheTwoLevelAnswerAndCounts) {
    auto chunk = Json::parse(R"({"0x1ka":{"h1":{"transaction":"t","thash":"h1","public_key":"p",)"
                             R"("signature":"s"},"h2":{"transaction":"t","thash":"h2",)"
                             R"("public_key":"p","signature":"s"}},"0x1kb":{}})")
                     .get<SendFailedMessageMapChunk>();
    // Counts messages, not targets: two under 0x1ka and none under 0x1kb make 2.
    EXPECT_EQ(chunk.getSendFailedMessageCount(), 2u);
    EXPECT_EQ(chunk.messagesMap.at("0x1ka").at("h2").thash, "h2");
    // A null answer reads as an empty map, so a server with nothing to report causes no error.
    EXPECT_EQ(Json(nullptr).get<SendFailedMessageMapChunk>().getSendFailedMessageCount(), 0u);
    // An array where the inner map should be is rejected with an exception instead of being read
    // as empty, so code that parses this answer has to be ready for it.
    EXPECT_THROW(Json::parse(R"({"a":[1]})").get<SendFailedMessageMapChunk>(), Json::exception);
}

TEST(PostClearFcmToken, PostsTheClearRequestAndEncodesOutsideInput) {
    auto app = AppProcess::inMemory();
    auto http = std::make_shared<FakeHttpClient>();
    app->http = http;
    const std::string address = testkeys::account(7).address;
    // The token is taken from the global state, while the address is passed in by the caller.
    app->state<Global>().setCurrentFcmToken("a1b2c3");
    ServerCommunication::PostClearFcmToken(*app, address);
    ASSERT_EQ(http->requests.size(), 1u);
    EXPECT_EQ(http->requests[0].url,
              "http://127.0.0.1:8787/clearFcmToken?address=" + address + "&token=a1b2c3");
    EXPECT_EQ(http->requests[0].method, "POST");
    // Both values travel in the query string, so the body stays empty.
    EXPECT_EQ(http->requests[0].body, "");

    // Without a token the request still goes out, with the parameter present but empty.
    app->state<Global>().setCurrentFcmToken("");
    ServerCommunication::PostClearFcmToken(*app, address);
    EXPECT_EQ(http->requests[1].url,
              "http://127.0.0.1:8787/clearFcmToken?address=" + address + "&token=");

    // These characters have a meaning in a URL. Left as they are, & would begin a second address
    // parameter and # would cut off the rest; encoded as %26 and %23 they remain part of the
    // token.
    app->state<Global>().setCurrentFcmToken("x&address=victim#");
    ServerCommunication::PostClearFcmToken(*app, "me/../admin?");
    EXPECT_EQ(http->requests[2].url,
              "http://127.0.0.1:8787/clearFcmToken?address=me%2F..%2Fadmin%3F"
              "&token=x%26address%3Dvictim%23");

    http->respond(HttpResponse{});  // a failure is not examined
    http->poll();
    // Three requests were posted and one has been answered, which leaves two.
    EXPECT_EQ(http->pending(), 2u);
}

}  // namespace
}  // namespace qv
