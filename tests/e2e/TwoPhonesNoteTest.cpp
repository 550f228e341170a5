// The road of a note on a real reference server over loopback: two phones sign
// up, exchange codes, A writes, B reads once and the paper burns; B reports A,
// A's next note comes back as not delivered, A resends after B unblocks.
#include <gtest/gtest.h>

#include "messaging/MessagingState.h"
#include "server_link/Global.h"
#include "server_link/NetworkRequestEventHandler.h"
#include "tests/e2e/TwoPeople.h"

namespace qv {
namespace {

using namespace e2e;
class RoadOfANote : public TwoPeople {};

TEST_F(RoadOfANote, WriteReadBurnReportResendRead) {
    a->signUp("1234");
    b->signUp("5678");
    Person& ann = *a;
    Person& ben = *b;
    ASSERT_TRUE(until([&] {
        return ServerCommunication::shared(ann->app()).client &&
               ServerCommunication::shared(ben->app()).client &&
               ann->app().state<Global>().serverClientLatency !=
                   Global::SERVER_CLIENT_LATENCY_NOT_FETCHED &&
               ben->app().state<Global>().serverClientLatency !=
                   Global::SERVER_CLIENT_LATENCY_NOT_FETCHED;
    }));

    // Codes exchanged both ways.
    std::string annCode = ann.myCode(), benCode = ben.myCode();
    ann.addFriend(benCode, "Ben");
    ben.addFriend(annCode, "Ann");
    ben->tap("MainCanvas/BottomBar/MessageTab");

    const std::string note =
        "Gr\xC3\xBC\xC3\x9F"
        "e + 100% 'ok'";
    ann.write("Ben", note);
    ASSERT_TRUE(until([&] { return ben->view(kInbox).children().size() == 1; }));
    View& row = ben->view(kInbox + "/InboxRow0");
    EXPECT_EQ(row.at("NickName").text, "Ann");
    EXPECT_EQ(row.at("Image/Text").text, "1");
    EXPECT_EQ(row.at("FromAddress").text, ann.address());

    ben->tap(kInbox + "/InboxRow0");
    ASSERT_TRUE(until([&] { return !ben->text(kSee + "/Paper/MsgText").empty(); }));
    EXPECT_EQ(ben->text(kSee + "/Paper/MsgText"), note);  // exactly as typed
    EXPECT_EQ(ben->text(kSee + "/NameText"), "Ann (1)");
    until([&] { return ben->view(kSee + "/BurningAnimation/FireBurn").image != nullptr; }, 500);
    ben->tap(kSee + "/Exit");
    ASSERT_TRUE(until([&] { return ben->shown(kSee + "/BurningAnimation"); }));
    EXPECT_NE(ben->view(kSee + "/BurningAnimation/FireBurn").image, nullptr);  // the paper burns
    EXPECT_EQ(ben->view(kSee + "/Paper/MsgText").text, "");
    // Gone from the server: the inbox is asked again and comes back empty.
    ASSERT_TRUE(until([&] {
        return ben->view(kInbox).children().empty() &&
               messagingState(ben->app()).ReceivedMessageCount == 0 && !ben->shown(kSee);
    }));
    NetworkRequestEventHandler::fetchAllMessageCountList(ben->app());
    until([] { return false; }, 200);
    EXPECT_TRUE(ben->view(kInbox).children().empty());

    // Ben reports Ann from her next note.
    ann.write("Ben", "second");
    ASSERT_TRUE(until([&] { return ben->view(kInbox).children().size() == 1; }));
    ben->tap(kInbox + "/InboxRow0");
    ASSERT_TRUE(until([&] { return ben->text(kSee + "/Paper/MsgText") == "second"; }));
    ben->tap(kSee + "/ReportBtn");
    EXPECT_EQ(ben->text(kSee + "/BlockUserPopup/Card/ReportTargetAddress"), ann.address());
    ben->tap(kSee + "/BlockUserPopup/Card/ReportConfirmBtn");
    ASSERT_TRUE(until([&] { return ben->shown(kSee + "/BlockResultPopup"); }));
    EXPECT_EQ(ben->text(kSee + "/BlockResultPopup/Card/ResultText"), "Success");
    ben->tap(kSee + "/BlockResultPopup/Card/OkBtn");
    EXPECT_FALSE(ben->shown(kSee)) << "the server moved Ann's notes away: nothing left to read";

    // Ann's next note comes back to her as not delivered.
    ann.write("Ben", "third");
    ASSERT_TRUE(until([&] { return ann->view(kFailed).children().size() == 2; }));
    EXPECT_TRUE(ann->shown("MainCanvas/BottomBar/MessageTab/SentFailedBottomNoti1"));
    View& third = ann->view(kFailed + "/SendFailedRow1");  // oldest first: "second", then "third"
    EXPECT_EQ(third.at("Nickname").text, "Ben");
    EXPECT_EQ(third.at("TargetAddress").text, ben.address());

    // Ben unblocks Ann by pasting her code; the list empties.
    ben->tap("MainCanvas/BottomBar/SettingsTab");
    ben->view("MainCanvas/Settings/Friends").setActive(true);
    ben->tap("MainCanvas/Settings/Friends/Entries/BlockedEntry");
    ASSERT_TRUE(until([&] { return ben->view(kBlocked).children().size() == 1; }));
    ben->type(kBlockedPanel + "/UnblockInput", annCode);
    ben->tap(kBlockedPanel + "/UnblockBtn");
    ASSERT_TRUE(until([&] { return ben->view(kBlocked).children().empty(); }));

    // Ann resends the third note; Ben reads it.
    ann->tap("MainCanvas/BottomBar/MessageTab");
    ann->tap("MainCanvas/Message/MessageMain/SentFailedNoti");
    ann->tap(kFailed + "/SendFailedRow1/ResendBtn");
    ASSERT_TRUE(until([&] { return ann->view(kFailed).children().size() == 1; }));
    ben->tap("MainCanvas/BottomBar/MessageTab");
    ASSERT_TRUE(until([&] { return ben->view(kInbox).children().size() == 1; }));
    ben->tap(kInbox + "/InboxRow0");
    ASSERT_TRUE(until([&] { return ben->text(kSee + "/Paper/MsgText") == "third"; }));
}

}  // namespace
}  // namespace qv
