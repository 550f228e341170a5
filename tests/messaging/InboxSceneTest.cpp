// The inbox: the count map becomes rows newest first, the totals drive the
// badges and the title, and the failure rules of the answer.
#include "MessagingFixture.h"
#include "messaging/inbox/LastCountMapFrame.h"

namespace qv::test {
namespace {

class InboxTest : public MessagingTest {};

TEST_F(InboxTest, CountMapBecomesRowsAndTotals) {
    json map = {{alice.address, {{"last_timestamp", 1700000000000000}, {"count", 2}}},
                {stranger.address, {{"last_timestamp", 1700003600000000}, {"count", 3}}}};
    push("fetchAllMessageCountList", map);
    ASSERT_EQ(rowCount(), 2u);
    // Newest first: the stranger wrote an hour later.
    EXPECT_EQ(row(0).at("NickName").text, "Unknown");
    EXPECT_EQ(row(0).at("FromAddress").text, stranger.address);
    EXPECT_EQ(row(0).position, (Vec2{0, 130}));
    EXPECT_EQ(row(1).at("NickName").text, "Alice");
    EXPECT_EQ(row(1).at("Timestamp").text, "11/14 PM 10:13");
    EXPECT_EQ(row(1).at("Image/Text").text, "2");
    EXPECT_EQ(row(1).at("MessageInfoList").text,
              R"({"last_timestamp":1700000000000000,"count":2})");
    EXPECT_EQ(row(1).position, (Vec2{0, 70}));
    EXPECT_FALSE(phone.shown("MainCanvas/Message/MessageMain/NoMessage"));
    EXPECT_EQ(phone.text("MainCanvas/Message/MessageMain/QuorvelCount"), "Message (5)");
    EXPECT_EQ(phone.text("MainCanvas/MsgNotificationBottom3"), "5");
    EXPECT_TRUE(phone.shown("MainCanvas/RedNotificationImageBot1"));
    EXPECT_FALSE(phone.shown("MainCanvas/Message/MessageMain/GhostPopup"));

    // Nothing waiting any more.
    push("fetchAllMessageCountList", json::object());
    EXPECT_EQ(rowCount(), 0u);
    EXPECT_TRUE(phone.shown("MainCanvas/Message/MessageMain/NoMessage"));
    EXPECT_EQ(phone.text("MainCanvas/Message/MessageMain/QuorvelCount"), "Message");
    EXPECT_FALSE(phone.shown("MainCanvas/RedNotificationImageBot4"));
    EXPECT_TRUE(phone.shown("MainCanvas/Message/MessageMain/GhostPopup"));
    EXPECT_EQ(phone.text("MainCanvas/MsgNotificationBottom1"), "0");
}

TEST_F(InboxTest, AnswersThatAreNotACountMap) {
    json two = {{alice.address, {{"last_timestamp", 1}, {"count", 2}}}};
    json zeros = {{alice.address, {{"last_timestamp", 1}, {"count", 0}}},
                  {stranger.address, {{"last_timestamp", 2}, {"count", 0}}}};
    push("fetchAllMessageCountList", zeros);  // entries, but nothing waiting
    EXPECT_EQ(rowCount(), 0u);
    EXPECT_TRUE(phone.shown("MainCanvas/Message/MessageMain/NoMessage"));

    push("fetchAllMessageCountList", two);
    push("fetchAllMessageCountList", "plain text");  // handled as an empty map
    EXPECT_EQ(rowCount(), 0u);
    EXPECT_EQ(state().ReceivedMessageCount, 0);
    EXPECT_TRUE(phone.shown("MainCanvas/Message/MessageMain/NoMessage"));

    push("fetchAllMessageCountList", two);
    EXPECT_FALSE(phone.shown("MainCanvas/Message/MessageMain/NoMessage"));
    json bad = {{alice.address, {{"last_timestamp", 1}, {"count", "two"}}}};
    push("fetchAllMessageCountList", bad);  // cleared; "NoMessage" keeps its state
    EXPECT_EQ(rowCount(), 0u);
    EXPECT_EQ(state().ReceivedMessageCount, 0);
    EXPECT_FALSE(phone.shown("MainCanvas/Message/MessageMain/NoMessage"));
}

TEST_F(InboxTest, PushAsksOnceAndFriendAddedRenamesTheRow) {
    size_t before = sentOf("fetchAllMessageCountList").size();
    counts = {{stranger.address, {{"last_timestamp", 5}, {"count", 1}}}};
    push("syncMessageList", json::object());
    EXPECT_EQ(sentOf("fetchAllMessageCountList").size(), before + 1);
    phone.run(60);
    ASSERT_EQ(rowCount(), 1u);
    EXPECT_EQ(row(0).at("NickName").text, "Unknown");

    SaveFriendData::state(phone.app())
        .FriendList.append({stranger.boxPublicKey, "Stan", "TagBtn1", stranger.address});
    SaveFriendData::state(phone.app()).inboxRebuilder();
    ASSERT_EQ(rowCount(), 1u);
    EXPECT_EQ(row(0).at("NickName").text, "Stan");
}

// More senders than row views: the rows near the viewport have views, the
// others come as the list is scrolled to them; none is ever left out.
TEST_F(InboxTest, MoreSendersThanPlacesAreReachedByScrolling) {
    json many = json::object();
    std::vector<std::string> newestFirst(70);
    for (int i = 0; i < 70; ++i) {
        Account a = Account::make();
        many[a.address] = {{"last_timestamp", 1000 + i}, {"count", 1}};
        newestFirst[69 - i] = a.address;
    }
    push("fetchAllMessageCountList", many);
    EXPECT_EQ(phone.text("MainCanvas/Message/MessageMain/QuorvelCount"), "Message (70)");
    EXPECT_LE(rowCount(), 50u);
    EXPECT_EQ(row(0).at("FromAddress").text, newestFirst[0]);
    EXPECT_FALSE(phone.exists(rowPath(69)));

    phone.scroll("MainCanvas/Message/MessageMain/Message Scroll View", 0, 0);  // the bottom
    phone.run(1000);
    EXPECT_LE(rowCount(), 50u);
    EXPECT_FALSE(phone.exists(rowPath(0)));
    EXPECT_EQ(row(69).position.y, 130 - 60 * 69);
    EXPECT_EQ(row(69).at("FromAddress").text, newestFirst[69]);
    phone.tap(rowPath(69));
    EXPECT_TRUE(phone.shown(kSee));

    phone.tap(std::string(kSee) + "/BackBtn");
    phone.scroll("MainCanvas/Message/MessageMain/Message Scroll View", 0, 1);
    phone.run(1000);
    EXPECT_EQ(row(0).at("FromAddress").text, newestFirst[0]);
}

// A count map that changed in one sender: that sender moves to the top, the
// rows it passed show their new neighbours, and the row views stay the same
// views; rows below it are left as they were.
TEST_F(InboxTest, OneMoreNoteMovesItsSenderUpWithoutRemakingRows) {
    json many = json::object();
    std::vector<std::string> senders;
    for (int i = 0; i < 70; ++i) {
        senders.push_back(Account::make().address);
        many[senders.back()] = {{"last_timestamp", 2000 - i}, {"count", 1}};
    }
    push("fetchAllMessageCountList", many);
    ASSERT_EQ(row(0).at("FromAddress").text, senders[0]);
    const int made = static_cast<int>(rowCount());  // the rows near the viewport
    ASSERT_GE(made, 14);
    std::vector<View*> before;
    for (int i = 0; i < made; ++i) before.push_back(&row(i));
    row(12).at("NickName").text = "untouched";  // a row below the change keeps its text

    many[senders[10]] = {{"last_timestamp", 3000}, {"count", 4}};
    push("fetchAllMessageCountList", many);
    EXPECT_EQ(phone.text("MainCanvas/Message/MessageMain/QuorvelCount"), "Message (73)");
    EXPECT_EQ(row(0).at("FromAddress").text, senders[10]);
    EXPECT_EQ(row(0).at("Image/Text").text, "4");
    EXPECT_EQ(row(0).at("MessageInfoList").text, R"({"last_timestamp":3000,"count":4})");
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(row(i).at("FromAddress").text, senders[i - 1]);
    EXPECT_EQ(row(11).at("FromAddress").text, senders[11]);
    EXPECT_EQ(row(12).at("NickName").text, "untouched");
    ASSERT_EQ(rowCount(), static_cast<size_t>(made));
    for (int i = 0; i < made; ++i) EXPECT_EQ(&row(i), before[i]) << "row " << i;

    // Tapping a rewritten row opens the sender it now shows.
    phone.tap(rowPath(0));
    EXPECT_EQ(phone.prefs().GetString(prefkeys::OppAddress), senders[10]);

    // The sender read to the end: the rows below it move up.
    many.erase(senders[10]);
    push("fetchAllMessageCountList", many);
    EXPECT_EQ(row(0).at("FromAddress").text, senders[0]);
    EXPECT_EQ(row(10).at("FromAddress").text, senders[11]);
    EXPECT_EQ(phone.text("MainCanvas/Message/MessageMain/QuorvelCount"), "Message (69)");
}

// The server's frames are read from their text; a frame in another member
// order still reaches the inbox, and a count frame that is not JSON is
// dropped like any other, leaving the inbox as it was.
TEST_F(InboxTest, CountFramesInAnyMemberOrderAndBrokenOnesDropped) {
    const std::string entry =
        "\"" + alice.address + R"(":{"last_timestamp":1700000000000000,"count":2})";
    sockets->last()->deliver(R"({"data":{)" + entry +
                             R"(},"code":0,"type":"fetchAllMessageCountList"})");
    phone.run(60);
    ASSERT_EQ(rowCount(), 1u);
    EXPECT_EQ(row(0).at("NickName").text, "Alice");

    sockets->last()->deliver(R"({"type":"fetchAllMessageCountList","data":{)" + entry);
    sockets->last()->deliver(R"({"type":"fetchAllMessageCountList","data":{},"code":0})");
    phone.frame();
    EXPECT_EQ(rowCount(), 1u) << "the broken frame changed nothing";
    phone.run(60);
    EXPECT_EQ(rowCount(), 0u) << "the next frame is handled at the next step";
    EXPECT_EQ(phone.text("MainCanvas/Message/MessageMain/QuorvelCount"), "Message");
}

// The inbox and the frame kept to read the next one against go with the
// link, and with the account.
TEST_F(InboxTest, LinkDownEmptiesTheInbox) {
    const LastCountMapFrame& last = phone.app().account<LastCountMapFrame>();
    push("fetchAllMessageCountList", {{alice.address, {{"last_timestamp", 1}, {"count", 2}}}});
    ASSERT_EQ(rowCount(), 1u);
    EXPECT_GT(last.heldBytes(), 0u);
    phone.network().up = false;
    phone.run(60);
    EXPECT_EQ(rowCount(), 0u);
    EXPECT_EQ(phone.text("MainCanvas/Message/MessageMain/QuorvelCount"), "Message");
    EXPECT_EQ(last.heldBytes(), 0u);

    phone.network().up = true;
    phone.run(3000);
    push("fetchAllMessageCountList", {{alice.address, {{"last_timestamp", 1}, {"count", 2}}}});
    ASSERT_EQ(rowCount(), 1u);
    phone.app().forgetAccount();
    EXPECT_EQ(last.heldBytes(), 0u);
}

}  // namespace
}  // namespace qv::test
