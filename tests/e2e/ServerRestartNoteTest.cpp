// The reference server restarted between two notes, over the real transport:
// the first arrives; the second, written as the server goes down, is never
// shown as sent unless it was, comes back to Ann with its text, and arrives
// once she sends it again. Nothing is lost and nothing is sent twice.
#include <gtest/gtest.h>

#include <algorithm>

#include "messaging/compose/NoteDelivery.h"
#include "server_link/ServerCommunication.h"
#include "tests/e2e/TwoPeople.h"

namespace qv {
namespace {

using namespace e2e;

class ServerRestart : public TwoPeople {
  protected:
    bool linked(Person& p) {
        auto& c = ServerCommunication::shared(p->app()).client;
        return c && c->getState() == CustomState::OPENED;
    }
    // Ben opens Ann's notes and reads the first; its text.
    std::string benReads() {
        Person& ben = *b;
        ben->tap("MainCanvas/BottomBar/MessageTab");
        if (!until([&] { return ben->exists(kInbox + "/InboxRow0"); })) return "(no note)";
        ben->tap(kInbox + "/InboxRow0");
        until([&] { return !ben->text(kSee + "/Paper/MsgText").empty(); });
        std::string text = ben->text(kSee + "/Paper/MsgText");
        ben->tap(kSee + (ben->shown(kSee + "/Exit") ? "/Exit" : "/ConfirmBtn"));
        until([&] { return !ben->shown(kSee); });
        return text;
    }
};

TEST_F(ServerRestart, ANoteWrittenAsTheServerGoesDownIsNotLostNorSentTwice) {
    a->signUp("1234");
    b->signUp("5678");
    Person& ann = *a;
    Person& ben = *b;
    ASSERT_TRUE(until([&] { return linked(ann) && linked(ben); }));
    std::string annCode = ann.myCode(), benCode = ben.myCode();
    ann.addFriend(benCode, "Ben");
    ben.addFriend(annCode, "Ann");

    ann.write("Ben", "first");
    ASSERT_TRUE(until([&] { return notesInFlight(ann->app()).pending.empty(); }))
        << "the server answered";
    EXPECT_TRUE(notesInFlight(ann->app()).unsent.empty());
    EXPECT_EQ(benReads(), "first");

    // The server goes down; Ann writes at that very moment.
    const uint16_t port = server->port();
    server->stop();
    ann->tap("MainCanvas/BottomBar/ContactTab");
    ann->tap(ann.friendRow("Ben") + "/writeMsgBtn");
    ann->type(kWrite + "/MsgInput", "second");
    ann->submit(kWrite + "/MsgInput");
    ann->tap(kWrite + "/QuorvelBtn");
    // Handed to a link that is dying, or refused at once for want of one:
    // either way it ends with Ann, never as sent.
    ASSERT_TRUE(until([&] { return notesInFlight(ann->app()).pending.empty(); }, 20000));
    const bool inField = ann->shown(kWrite) && ann->view(kWrite + "/MsgInput").text == "second";
    const auto& unsent = notesInFlight(ann->app()).unsent;
    const bool inList = unsent.size() == 1 && unsent.front().text == "second";
    ASSERT_TRUE(inField != inList) << "the note is with Ann, once";
    EXPECT_TRUE(ann->shown("MainCanvas/MessagingNotice"));
    EXPECT_FALSE(ann->shown("MainCanvas/Contact/SuccessMessage"));

    // Back on the same port; Ann sends it again herself.
    devserver::DevServerOptions o;
    o.dataDir = dir.str();
    o.serviceAccount = false;
    o.heartbeatMs = 500;
    o.port = port;
    server = std::make_unique<devserver::DevServer>(o);
    server->start();
    ASSERT_TRUE(until([&] { return linked(ann) && linked(ben); }, 10000));
    ann->tap("MainCanvas/MessagingNotice/Card/OkBtn");
    if (inField) {
        ann->tap(kWrite + "/QuorvelBtn");
    } else {
        ann->tap("MainCanvas/BottomBar/MessageTab");
        ann->tap("MainCanvas/Message/MessageMain/SentFailedNoti");
        ann->tap(kFailed + "/SendFailedRow0/ResendBtn");
    }
    ASSERT_TRUE(until([&] {
        return notesInFlight(ann->app()).pending.empty() &&
               notesInFlight(ann->app()).unsent.empty();
    }));
    EXPECT_FALSE(ann->shown(kWrite));
    EXPECT_EQ(benReads(), "second");
    ben->tap("MainCanvas/BottomBar/MessageTab");
    until([] { return false; }, 300);
    EXPECT_FALSE(ben->exists(kInbox + "/InboxRow0")) << "nothing arrived twice";
}

}  // namespace
}  // namespace qv
