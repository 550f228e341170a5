// The app's lists at ten thousand entries: the main scene keeps as many views
// as it does with a few dozen, and every entry is still reached by scrolling.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "contacts/store/FriendFile.h"
#include "contacts/store/SaveFriendData.h"
#include "messaging/inbox/SyncMessageList.h"
#include "messaging/sendfailed/SyncSendFailedMessageList.h"
#include "messaging/spam/SyncBlockedAccount.h"
#include "platform/storage/Files.h"
#include "scenes/Scenes.h"
#include "tests/support/FakeWebSocket.h"
#include "tests/support/Phone.h"

namespace qv {
namespace {

using json = nlohmann::ordered_json;

std::string addressOf(int i) {
    std::string n = std::to_string(i);
    return "0x1k" + std::string(40 - n.size(), 'a') + n + "beef";
}

size_t viewsIn(View& root) {
    size_t n = 0;
    root.forEach([&n](View&) { ++n; });
    return n;
}

// A main scene whose inbox, send-failed list, blocked list and friend list
// (with its first colour group) each hold `entries` entries.
size_t viewsWithListsOf(int entries) {
    test::Phone phone;
    auto sockets = std::make_shared<FakeWebSocketFactory>();
    sockets->autoAccept = true;  // an open link: the inbox is emptied while it is down
    phone.app().webSockets = sockets;
    AppProcess& app = phone.app();
    FriendMap friends;
    json counts = json::object(), failed = json::object();
    std::string blocked;
    for (int i = 0; i < entries; ++i) {
        const std::string a = addressOf(i);
        friends[a] = {std::string(64, 'b'), "friend " + std::to_string(i), "TagBtn1", a};
        counts[a] = {{"last_timestamp", 1700000000000000 + i}, {"count", 1}};
        json body = {{"timestamp", 1700000000000000 + i}};
        failed[a] = {{"t" + std::to_string(i),
                      {{"transaction", body.dump()},
                       {"thash", "t" + std::to_string(i)},
                       {"public_key", ""},
                       {"signature", ""}}}};
        blocked += (i ? "," : "") + a;
    }
    app.files().writeText(SaveFriendData::friendFilePath(app), serializeFriendList(friends));
    phone.load(kMainScene);
    phone.run(100);
    onMessageCountList(app, counts);
    onSendFailedMessageMap(app, failed);
    onSpamUserList(app, json(blocked));
    phone.run(50);

    const std::string inbox =
        "MainCanvas/Message/MessageMain/Message Scroll View/Viewport/Panel For Message";
    EXPECT_TRUE(phone.exists(inbox + "/InboxRow0"));
    EXPECT_TRUE(phone.exists(
        "MainCanvas/Contact/Panel/Scroll View For Alphabet/Viewport/Panel For Friend List/"
        "FriendRow1"));
    EXPECT_TRUE(
        phone.exists("MainCanvas/Contact/Panel/Scroll View For First/Viewport/Panel For FirstColor/"
                     "FriendRow0"));
    EXPECT_TRUE(
        phone.exists("MainCanvas/Message/SendFailedMessageList/Send Failed Scroll View/Viewport/"
                     "PanelForMessage/SendFailedRow0"));
    EXPECT_TRUE(
        phone.exists("MainCanvas/Settings/Friends/BlockedAccountPanel/BlockedAccountList/Viewport/"
                     "BlockeAccountListPanel/BlockedRow0"));
    const size_t views = viewsIn(phone.root());

    // The last sender is one scroll away.
    phone.scroll("MainCanvas/Message/MessageMain/Message Scroll View", 0, 0);
    phone.run(1000);
    EXPECT_TRUE(phone.exists(inbox + "/InboxRow" + std::to_string(entries - 1)));
    return views;
}

TEST(ListsOfAnyLength, TenThousandEntriesKeepAsManyViewsAsSixty) {
    const size_t sixty = viewsWithListsOf(60);
    const size_t tenThousand = viewsWithListsOf(10000);
    EXPECT_EQ(tenThousand, sixty);
}

}  // namespace
}  // namespace qv
