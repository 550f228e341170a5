// A note for a paused phone over the real push channel: B shows one notification
// that says nothing of the note; resuming removes it and the note is in the
// inbox; with B's switch off nothing shows.
#include <gtest/gtest.h>

#include "server_link/Global.h"
#include "server_link/ServerCommunication.h"
#include "tests/e2e/TwoPeople.h"

namespace qv {
namespace {

using namespace e2e;

class PushToAPausedPhone : public TwoPeople {
  protected:
    // Ben's app is in the start scene without a link, and the server saw it go.
    bool benIsAway() {
        AppProcess& app = (*b)->app();
        if (app.scenes().activeScene() != kStartScene || ServerCommunication::shared(app).client)
            return false;
        until([] { return false; }, 300);
        return true;
    }
};

TEST_F(PushToAPausedPhone, OneNotificationWithoutTheNoteThenTheInboxAndNoneWhenSwitchedOff) {
    ChannelPushMessaging& benPush = b->usePushChannel(server->host(), sockets);
    Person& ann = *a;
    Person& ben = *b;
    // The service has its token before the first connection, as at a phone's start-up.
    ASSERT_TRUE(until([&] { return !benPush.token().empty(); }));
    ann.signUp("1234");
    ben.signUp("5678");
    ASSERT_TRUE(until([&] {
        return ServerCommunication::shared(ann->app()).client &&
               ServerCommunication::shared(ben->app()).client &&
               ben->app().state<Global>().currentFcmToken() == benPush.token() &&
               server->connectionCount() == 2;
    }));
    const std::string annCode = ann.myCode(), benCode = ben.myCode();
    ann.addFriend(benCode, "Ben");
    ben.addFriend(annCode, "Ann");
    ben->tap("MainCanvas/BottomBar/MessageTab");
    until([] { return false; }, 200);  // the registration is stored

    ben->pause();
    ASSERT_TRUE(until([&] { return benIsAway(); }));
    const std::string note = "the key is under the mat";
    ann.write("Ben", note);
    ASSERT_TRUE(until([&] { return ben->notifications().shown().size() == 1; }));
    ann.write("Ben", "and the light is on");
    until([] { return false; }, 300);
    const auto shown = ben->notifications().shown();
    ASSERT_EQ(shown.size(), 1u) << "the second note is coalesced with the first";
    EXPECT_EQ(shown[0].title, "Quorvel");
    EXPECT_EQ(shown[0].body, "New note");
    for (const std::string& secret : {note, ann.address(), std::string("Ann")}) {
        EXPECT_EQ(shown[0].title.find(secret), std::string::npos);
        EXPECT_EQ(shown[0].body.find(secret), std::string::npos);
    }

    ben->resume();
    ben->frame();
    EXPECT_TRUE(ben->notifications().shown().empty());
    ben.unlock("5678");
    ASSERT_TRUE(until([&] { return ben->view(kInbox).children().size() == 1; }));
    EXPECT_EQ(ben->view(kInbox + "/InboxRow0/Image/Text").text, "2");

    // Switched off: the server hears it at once, and a pause brings nothing.
    ben->tap("MainCanvas/BottomBar/SettingsTab");
    ben->run(1000);
    ben->tap("MainCanvas/Settings/SettingsMain/SettingsList/PushNotificationRow/Toggle");
    ASSERT_EQ(ben->prefs().GetInt(prefkeys::PushNotification), prefkeys::Off);
    until([] { return false; }, 200);
    ben->pause();
    ASSERT_TRUE(until([&] { return benIsAway(); }));
    ann.write("Ben", "third");
    until([] { return false; }, 500);
    EXPECT_TRUE(ben->notifications().shown().empty());
}

}  // namespace
}  // namespace qv
