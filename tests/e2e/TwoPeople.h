/*
 * Runs two simulated phones against a reference server started by the fixture, so a test can
 * follow a note from one to the other. TwoPeople starts the server and gives its host to both
 * Persons; a Person turns a step such as signing up or writing into taps on view paths. Those taps
 * act on one phone, and it is until() that runs frames on both while the server answers, so a test
 * acts first and then waits. Sign-up comes first, and myCode() comes before addFriend() on the
 * same phone.
 */
#pragma once
// Two phones and a real reference server on loopback, for the tests that follow
// a note from one person to the other.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "devserver/DevServer.h"
#include "identity/prefs/PrefKeys.h"
#include "messaging/time/DeviceCulture.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "platform/net/ChannelPushMessaging.h"
#include "scenes/Scenes.h"
#include "tests/support/Phone.h"
#include "tests/support/TempDir.h"

namespace qv::e2e {

const std::string kWelcome = "StartCanvas/Welcome";
const std::string kPinPad = "StartCanvas/Pin/PinPad";
const std::string kSignUpPanel = "StartCanvas/Pin/SignUpPanel";
const std::string kAddPanel = "MainCanvas/AddFriendPopUp/Add Friend/AddFriendPanel";
const std::string kFriends =
    "MainCanvas/Contact/Panel/Scroll View For Alphabet/Viewport/Panel For Friend List";
// Parent of the inbox rows: tests count its children and reach a row as kInbox + "/InboxRow0".
const std::string kInbox =
    "MainCanvas/Message/MessageMain/Message Scroll View/Viewport/Panel For Message";
const std::string kSee = "MainCanvas/Message/SeeMsg";
const std::string kWrite = "MainCanvas/Contact/Write Message";
const std::string kFailed =
    "MainCanvas/Message/SendFailedMessageList/Send Failed Scroll View/Viewport/PanelForMessage";
const std::string kBlockedPanel = "MainCanvas/Settings/Friends/BlockedAccountPanel";
// Must stay below kBlockedPanel, since strings at namespace scope are initialised in the order
// they are defined.
const std::string kBlocked = kBlockedPanel + "/BlockedAccountList/Viewport/BlockeAccountListPanel";

class Person {
  public:
    Person(const std::string& host, std::shared_ptr<WebSocketFactory> sockets) {
        test::PhoneOptions o;
        o.config.messageServerHost = host;
        phone = std::make_unique<test::Phone>(o);
        AppProcess& app = phone->app();
        // The virtual clock takes the real time once, here, and then advances with the phone's own
        // frames.
        app.virtualClock()->setUnixStart(RealClock().unixMs());
        app.webSockets = std::move(sockets);
        // A fixed culture and time zone keep the results independent of the machine running the
        // test.
        app.state<DeviceCulture>() = {"en_US_POSIX", "UTC"};
    }
    test::Phone& operator*() { return *phone; }
    // Lets a test write ann->tap(...) for the phone and ann.write(...) for the person.
    test::Phone* operator->() { return phone.get(); }

    void signUp(const std::string& pin) {
        phone->load(kStartScene);
        phone->run(1300);
        phone->tap(kWelcome + "/SignUpBtn");
        // The pin is entered twice, to choose and to confirm it: "1234" becomes eight taps.
        for (int round = 0; round < 2; ++round)
            for (char c : pin) phone->tap(kPinPad + "/" + std::string(1, c));
        phone->tap(kSignUpPanel + "/NextSceneBtn");
        phone->run(1700);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(phone->scene(), kMainScene);
    }
    // Leaves the add-friend pop-up open, which is where addFriend() starts.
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
        // The first match wins; an unknown name gives an empty path, which write() checks for.
        for (auto& row : phone->view(kFriends).children())
            if (row->at("NickName").text == name) return kFriends + "/" + row->name;
        return {};
    }
    // Expects the send to succeed on screen, but doesn't wait for the note to reach the other
    // phone; use until() for that.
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
    // The unlock pad after a return to the start scene.
    void unlock(const std::string& pin) {
        phone->run(1500);
        for (char c : pin)
            phone->tap("StartCanvas/PinForAutoLogin/UnlockPin/PinPad/" + std::string(1, c));
        phone->run(1700);
        ASSERT_EQ(phone->scene(), kMainScene);
    }
    // The real push channel to the server instead of the test's own service,
    // on from start-up as the app installs it.
    ChannelPushMessaging& usePushChannel(const std::string& host,
                                         std::shared_ptr<WebSocketFactory> sockets) {
        AppProcess& app = phone->app();
        auto push = std::make_unique<ChannelPushMessaging>(
            std::move(sockets), "ws://" + host + "/push", app.notifications, app.log());
        // Taken before the move; app.push owns the channel, and both the poller and the caller
        // hold plain references to it. Call this once per Person.
        ChannelPushMessaging& channel = *push;
        app.push = std::move(push);
        app.loop().pollers.push_back([&channel] { channel.poll(); });
        channel.setAutoInitEnabled(true);
        return channel;
    }

    std::unique_ptr<test::Phone> phone;
};

class TwoPeople : public ::testing::Test {
  protected:
    TwoPeople() {
        devserver::DevServerOptions o;
        o.dataDir = dir.str();
        o.serviceAccount = false;
        o.heartbeatMs = 500;  // the phones run ahead of real time: pings keep their links
        server = std::make_unique<devserver::DevServer>(o);
        server->start();
        a = std::make_unique<Person>(server->host(), sockets);
        b = std::make_unique<Person>(server->host(), sockets);
    }
    ~TwoPeople() override {
        // Phones go first, so that their links close while the server still runs.
        a.reset();
        b.reset();
        server->stop();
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
        // One last check covers what changed during the final sleep, or a wallMs of zero.
        return pred();
    }

    // Declared first, so it is destroyed last, after the server that keeps its data there. A
    // server restarted within a test can use the same directory.
    test::TempDir dir{"qv-e2e"};
    std::unique_ptr<devserver::DevServer> server;
    std::shared_ptr<BeastWebSocketFactory> sockets = std::make_shared<BeastWebSocketFactory>();
    std::unique_ptr<Person> a, b;
};

}  // namespace qv::e2e
