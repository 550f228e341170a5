// The road of a note on a real reference server over loopback: two phones sign
// up, exchange codes, A writes, B reads once and the paper burns; B reports A,
// A's next note comes back as not delivered, A resends after B unblocks.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "devserver/DevServer.h"
#include "identity/prefs/PrefKeys.h"
#include "messaging/MessagingState.h"
#include "messaging/time/DeviceCulture.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "scenes/Scenes.h"
#include "server_link/Global.h"
#include "server_link/NetworkRequestEventHandler.h"
#include "tests/support/Phone.h"

namespace qv {
namespace {

const std::string kWelcome = "StartCanvas/Welcome";
const std::string kPinPad = "StartCanvas/Pin/PinPad";
const std::string kSignUpPanel = "StartCanvas/Pin/SignUpPanel";
const std::string kAddPanel = "MainCanvas/AddFriendPopUp/Add Friend/AddFriendPanel";
const std::string kFriends =
    "MainCanvas/Contact/Panel/Scroll View For Alphabet/Viewport/Panel For Friend List";
const std::string kInbox =
    "MainCanvas/Message/MessageMain/Message Scroll View/Viewport/Panel For Message";
const std::string kSee = "MainCanvas/Message/SeeMsg";
const std::string kWrite = "MainCanvas/Contact/Write Message";
const std::string kFailed =
    "MainCanvas/Message/SendFailedMessageList/Send Failed Scroll View/Viewport/PanelForMessage";
const std::string kBlockedPanel = "MainCanvas/Settings/Friends/BlockedAccountPanel";
const std::string kBlocked = kBlockedPanel + "/BlockedAccountList/Viewport/BlockeAccountListPanel";

class Person {
  public:
    Person(const std::string& host, std::shared_ptr<WebSocketFactory> sockets) {
        test::PhoneOptions o;
        o.config.messageServerHost = host;
        phone = std::make_unique<test::Phone>(o);
        AppProcess& app = phone->app();
        app.virtualClock()->setUnixStart(RealClock().unixMs());
        app.webSockets = std::move(sockets);
        app.state<DeviceCulture>() = {"en_US_POSIX", "UTC"};
    }
    test::Phone& operator*() { return *phone; }
    test::Phone* operator->() { return phone.get(); }

    void signUp(const std::string& pin) {
        phone->load(kStartScene);
        phone->run(1300);
        phone->tap(kWelcome + "/SignUpBtn");
        for (int round = 0; round < 2; ++round)
            for (char c : pin) phone->tap(kPinPad + "/" + std::string(1, c));
        phone->tap(kSignUpPanel + "/NextSceneBtn");
        phone->run(1700);
        ASSERT_EQ(phone->scene(), kMainScene);
    }
    std::string myCode() {
        phone->tap("MainCanvas/BottomBar/ContactTab");
        phone->tap("MainCanvas/Contact/Panel/PlusDropdown/DropdownContainer/MyCodeEntry");
        phone->tap("MainCanvas/AddFriendPopUp/Add Friend/MyInfoPanel/CopyBtn");
        return phone->clipboard().text;
    }
    void addFriend(const std::string& code, const std::string& name) {
        phone->clipboard().text = code;
        phone->tap("MainCanvas/AddFriendPopUp/Add Friend/ToggleGroup/AddFriendBtn");
        phone->tap(kAddPanel + "/FriendQRinfo/PasteBtn");
        phone->type(kAddPanel + "/NickNameInput", name);
        phone->tap(kAddPanel + "/AddBtn");
        phone->tap(kAddPanel + "/SuccessView/DoneBtn");
    }
    // The path of the friend row showing that name.
    std::string friendRow(const std::string& name) {
        for (auto& row : phone->view(kFriends).children())
            if (row->at("NickName").text == name) return kFriends + "/" + row->name;
        return {};
    }
    void write(const std::string& to, const std::string& text) {
        phone->tap("MainCanvas/BottomBar/ContactTab");
        const std::string row = friendRow(to);
        ASSERT_FALSE(row.empty());
        phone->tap(row + "/writeMsgBtn");
        ASSERT_TRUE(phone->shown(kWrite));
        phone->type(kWrite + "/MsgInput", text);
        phone->submit(kWrite + "/MsgInput");
        phone->tap(kWrite + "/QuorvelBtn");
        ASSERT_FALSE(phone->shown(kWrite));
        phone->tap("MainCanvas/Contact/SuccessMessage/Card/OkBtn");
    }
    std::string address() { return phone->prefs().GetString(prefkeys::MyAddress); }

    std::unique_ptr<test::Phone> phone;
};

class RoadOfANote : public ::testing::Test {
  protected:
    RoadOfANote() {
        devserver::DevServerOptions o;
        o.dataDir = dir.string();
        o.serviceAccount = false;
        server = std::make_unique<devserver::DevServer>(o);
        server->start();
        a = std::make_unique<Person>(server->host(), sockets);
        b = std::make_unique<Person>(server->host(), sockets);
    }
    ~RoadOfANote() override {
        a.reset();
        b.reset();
        server->stop();
        std::filesystem::remove_all(dir);
    }
    // Both phones run frames while the server answers over loopback.
    bool until(const std::function<bool()>& pred, int wallMs = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
        while (std::chrono::steady_clock::now() < end) {
            (*a)->frame();
            (*b)->frame();
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }

    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("qv-e2e-" + std::to_string(RealClock().unixMs()) + "-" +
                                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::unique_ptr<devserver::DevServer> server;
    std::shared_ptr<BeastWebSocketFactory> sockets = std::make_shared<BeastWebSocketFactory>();
    std::unique_ptr<Person> a, b;
};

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
    ben->tap(kSee + "/BackBtn");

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
