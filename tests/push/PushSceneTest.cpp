// The push set-up in the real main scene: the switch, the token hand-over and
// clearing notifications, with the test playing the message server.
#include <gtest/gtest.h>

#include <thread>

#include "identity/prefs/PrefKeys.h"
#include "push/ToggleGroupController.h"
#include "scenes/Scenes.h"
#include "server_link/Global.h"
#include "server_link/ServerCommunication.h"
#include "tests/support/FakeWebSocket.h"
#include "tests/support/Phone.h"

namespace qv {
namespace {

// Runs the main scene against a fake socket factory and a fake push service, and follows one
// preference from the switch to the server. Each start-up of a connection reports the stored value
// as subscribeNoti, and a tap on the switch stores the new value and sends it at once if a
// connection is open. A device token waits in Global for the next connection. The remaining cases
// cover when shown notifications are removed and how the switch's knob animation raises and drops
// the frame-rate flag.
const std::string kList = "MainCanvas/Settings/SettingsMain/SettingsList";
const std::string kPushSwitch = kList + "/PushNotificationRow/Toggle";
const std::string kVibrationSwitch = kList + "/VibrationRow/Toggle";

struct PushScene : ::testing::Test {
    test::Phone phone;
    std::shared_ptr<FakeWebSocketFactory> sockets = std::make_shared<FakeWebSocketFactory>();

    // The factory has to be in place before a scene loads, since the main scene connects by
    // itself. No scene is loaded here, which leaves each case free to set preferences or service
    // errors first.
    void SetUp() override {
        phone.app().webSockets = sockets;
        phone.prefs().SetString("MyAddress", "0x1k00112233445566778899aabbccddeeff0011223344");
    }
    // Gives the newest socket, and a reconnect makes a new one. Call it again after a close
    // instead of keeping the reference; at least one connection must have been started.
    FakeWebSocket& socket() { return *sockets->last(); }
    // Opens the next connection and returns what its start-up sent.
    std::vector<std::string> connect() {
        // The first call loads the scene; a later one keeps it and closes the current client, so
        // that the app reconnects. The 40 ms run lets the new socket appear before it is accepted,
        // and the frame after that lets the start-up messages go out.
        if (phone.scene() != kMainScene) phone.load(kMainScene);
        if (auto& c = ServerCommunication::shared(phone.app()).client) {
            (void)c;
            ServerCommunication::CloseSocket(phone.app());
        }
        phone.run(40);
        socket().acceptConnect();
        phone.frame();
        return socket().sent;
    }
    // Looks only at the newest socket, so messages of earlier connections do not count. The raw
    // strings are returned, which lets callers compare the exact JSON.
    std::vector<std::string> sentOf(const std::string& type) {
        std::vector<std::string> out;
        for (const auto& s : socket().sent)
            if (Json::parse(s)["type"] == type) out.push_back(s);
        return out;
    }
    // The long run lets the switches finish the animation they play when shown, so that a
    // following tap starts from a knob at rest.
    void openSettings() {
        phone.tap("MainCanvas/BottomBar/SettingsTab");
        phone.run(1000);
    }
    ToggleGroupController& sw(const std::string& path) {
        return *phone.view(path).get<ToggleGroupController>();
    }
};

// A preference that was never set counts as on: the first connection sends true and the stored
// value becomes On.
TEST_F(PushScene, FirstStartSendsTrueAndStoresTwo) {
    ASSERT_EQ(phone.prefs().GetInt(prefkeys::PushNotification), prefkeys::NeverSet);
    connect();
    EXPECT_EQ(sentOf("subscribeNoti"),
              std::vector<std::string>{R"({"type":"subscribeNoti","data":true})"});
    EXPECT_EQ(phone.prefs().GetInt(prefkeys::PushNotification), prefkeys::On);
    // The set-up of the scene ran: the service was checked and has handlers.
    EXPECT_EQ(phone.push().checks, 1);
    EXPECT_TRUE(phone.push().autoInit);
    EXPECT_GE(phone.push().handlerPairs(), 1u);
}

TEST_F(PushScene, SwitchedOffEveryConnectionSendsFalseAndATapSendsTrueAtOnce) {
    phone.prefs().SetInt(prefkeys::PushNotification, prefkeys::Off);
    // The second round goes through a close and a reconnect, which shows that Off is reported each
    // time and is not changed by having been sent.
    for (int i = 0; i < 2; ++i) {
        connect();
        EXPECT_EQ(sentOf("subscribeNoti"),
                  std::vector<std::string>{R"({"type":"subscribeNoti","data":false})"});
    }
    openSettings();
    socket().sent.clear();
    phone.tap(kPushSwitch);
    // No frame runs between the tap and this check, so the message has to leave within the tap
    // itself. The list was cleared before, so nothing from the start-up can stand in for it.
    EXPECT_EQ(socket().sent, std::vector<std::string>{R"({"type":"subscribeNoti","data":true})"});
    EXPECT_EQ(phone.prefs().GetInt(prefkeys::PushNotification), prefkeys::On);
    // And off again.
    phone.run(500);
    socket().sent.clear();
    phone.tap(kPushSwitch);
    EXPECT_EQ(socket().sent, std::vector<std::string>{R"({"type":"subscribeNoti","data":false})"});
    EXPECT_EQ(phone.prefs().GetInt(prefkeys::PushNotification), prefkeys::Off);
}

TEST_F(PushScene, FlippedWhileDisconnectedTheValueGoesOutWithTheNextConnection) {
    connect();
    openSettings();
    ServerCommunication::CloseSocket(phone.app());
    sockets->autoRefuse = true;  // no connection for a while
    // The first connection turned the preference On, so this tap switches it Off. It is stored at
    // once although nothing can be sent.
    phone.tap(kPushSwitch);
    EXPECT_EQ(phone.prefs().GetInt(prefkeys::PushNotification), prefkeys::Off);
    sockets->autoRefuse = false;
    // Refused attempts are followed by a wait before the next try, so this plays up to a minute
    // until a fresh socket is connecting and can be accepted.
    phone.runUntil(
        [&] {
            return socket().connectCalled && !sockets->autoRefuse &&
                   socket().state() == CustomState::CONNECTING;
        },
        60000);
    socket().acceptConnect();
    phone.frame();
    EXPECT_EQ(sentOf("subscribeNoti"),
              std::vector<std::string>{R"({"type":"subscribeNoti","data":false})"});
}

TEST_F(PushScene, ATokenDeliveredAfterAConnectionGoesOutWithTheNextOneOnly) {
    connect();
    EXPECT_TRUE(sentOf("registerFcmToken").empty());
    // The service's own thread delivers it.
    std::thread([this] { phone.push().deliverToken("tok-7"); }).join();
    EXPECT_EQ(phone.app().state<Global>().currentFcmToken(), "tok-7");
    phone.run(200);
    EXPECT_TRUE(sentOf("registerFcmToken").empty()) << "not sent on the open connection";

    // While the next one is still connecting nothing is queued for it either.
    ServerCommunication::CloseSocket(phone.app());
    phone.run(40);
    ASSERT_EQ(socket().state(), CustomState::CONNECTING);
    // An empty queue shows that the token is read when the connection opens, not when the attempt
    // begins.
    EXPECT_TRUE(socket().waiting.empty());
    socket().acceptConnect();
    phone.frame();
    ASSERT_FALSE(socket().sent.empty());
    // The token is the last start-up message, right after subscribeNoti.
    EXPECT_EQ(socket().sent.back(), R"({"type":"registerFcmToken","data":"tok-7"})");
    EXPECT_EQ(Json::parse(socket().sent[socket().sent.size() - 2])["type"], "subscribeNoti");
}

TEST_F(PushScene, AFailedServiceCheckLeavesTheSetUpToTheFirstConnection) {
    // The error must be set before the load, because the scene checks the service as it starts.
    phone.push().checkError = "service missing";
    phone.load(kMainScene);
    phone.run(40);
    EXPECT_EQ(phone.push().handlerPairs(), 0u);
    EXPECT_TRUE(phone.log().contains("push: the service is not usable: service missing"));
    // Accepting the socket is the second chance for the set-up: the handler count goes from 0 to 1
    // without another scene load.
    socket().acceptConnect();
    phone.frame();
    EXPECT_EQ(phone.push().handlerPairs(), 1u) << "the connection started it: no token yet";
}

TEST_F(PushScene, ResumingRemovesTheShownNotificationsAndTellsTheService) {
    connect();
    phone.pause();
    phone.frame();
    EXPECT_FALSE(phone.push().foreground);
    phone.notifications().show("Quorvel", "New note");
    // Start-up may already have cleared notifications, so the count is compared with its value
    // just before the resume and not with a fixed number.
    const int clearedBefore = phone.push().cleared;
    phone.resume();
    phone.frame();
    EXPECT_TRUE(phone.push().foreground);
    EXPECT_TRUE(phone.notifications().shown().empty());
    EXPECT_GT(phone.push().cleared, clearedBefore);
}

TEST_F(PushScene, ShowingTheInboxRemovesTheNotifications) {
    connect();
    // Going to the settings first makes the later tap on MessageTab a real change of screen.
    phone.tap("MainCanvas/BottomBar/SettingsTab");
    phone.notifications().show("Quorvel", "New note");
    phone.tap("MainCanvas/BottomBar/MessageTab");
    EXPECT_TRUE(phone.notifications().shown().empty());
}

// Neither a scene nor a connection is needed: forgetAccount() removes the notifications on its
// own.
TEST_F(PushScene, SigningOutRemovesTheAccountsNotifications) {
    phone.notifications().show("Quorvel", "New note");
    phone.app().forgetAccount();
    EXPECT_TRUE(phone.notifications().shown().empty());
}

// AnimationSpeed gives the direction: 1 towards the on end at time 1, -1 towards the off end at
// time 0, and 0 while the knob is held. The frame-rate flag must be up just as long as the speed
// is not 0, and the 500 ms runs are long enough for the knob to arrive.
TEST_F(PushScene, KnobAnimationRaisesTheFlagOnlyWhileItMoves) {
    phone.prefs().SetInt(prefkeys::PushNotification, prefkeys::On);
    connect();
    openSettings();
    auto& push = sw(kPushSwitch);
    Animator& knob = *push.ToggleAnimator;
    EXPECT_EQ(push.ToggleState, prefkeys::On);
    EXPECT_EQ(knob.getFloat("AnimationSpeed"), 0) << "ran to the on end when shown, then held";
    EXPECT_EQ(knob.normalizedTime(), 1);
    const float onX = phone.view(kPushSwitch + "/Knob").position.x;
    EXPECT_GT(onX, 0);

    phone.tap(kPushSwitch);  // off
    EXPECT_TRUE(phone.app().fps.IsPlayingAnimation);
    EXPECT_EQ(knob.getFloat("AnimationSpeed"), -1);
    phone.run(500);
    EXPECT_FALSE(phone.app().fps.IsPlayingAnimation);
    EXPECT_EQ(knob.getFloat("AnimationSpeed"), 0);
    EXPECT_EQ(knob.speed, 0);
    EXPECT_EQ(knob.normalizedTime(), 0);
    // The two ends lie at equal distances from the centre of the track, so off is the mirror image
    // of on.
    EXPECT_EQ(phone.view(kPushSwitch + "/Knob").position.x, -onX);

    phone.tap(kPushSwitch);  // on
    EXPECT_EQ(knob.getFloat("AnimationSpeed"), 1);
    EXPECT_TRUE(phone.app().fps.IsPlayingAnimation);
    phone.run(500);
    EXPECT_FALSE(phone.app().fps.IsPlayingAnimation);
    EXPECT_EQ(knob.normalizedTime(), 1);
}

TEST_F(PushScene, ANeverSetSwitchTurnsOffWithoutLeavingTheFlagRaised) {
    phone.load(kMainScene);  // no connection: the preference stays 0
    openSettings();
    auto& push = sw(kPushSwitch);
    EXPECT_EQ(push.ToggleState, prefkeys::NeverSet);
    EXPECT_EQ(push.ToggleAnimator->normalizedTime(), 0) << "the knob is not moved";
    // NeverSet flips to Off, just as On would. The knob already stands at time 0, so playing
    // backwards would move nothing, and a flag raised here would have no end of movement to lower
    // it.
    phone.tap(kPushSwitch);
    EXPECT_EQ(phone.prefs().GetInt(prefkeys::PushNotification), prefkeys::Off);
    // Already at the off end: no clip event will come to stop it.
    EXPECT_FALSE(phone.app().fps.IsPlayingAnimation);
    EXPECT_EQ(push.ToggleAnimator->getFloat("AnimationSpeed"), 0);
}

// Both switches use the same controller type, so this checks that each one keeps to its own
// preference and that only the push switch talks to the server.
TEST_F(PushScene, TheVibrationSwitchFlipsItsOwnPreferenceAndSendsNothing) {
    connect();
    openSettings();
    EXPECT_EQ(sw(kVibrationSwitch).ToggleState, prefkeys::On) << "the frame-rate start set it";
    socket().sent.clear();
    phone.tap(kVibrationSwitch);
    EXPECT_EQ(phone.prefs().GetInt(prefkeys::Vibration), prefkeys::Off);
    EXPECT_EQ(phone.prefs().GetInt(prefkeys::PushNotification), prefkeys::On);
    EXPECT_TRUE(socket().sent.empty());
    phone.run(500);
    phone.tap(kVibrationSwitch);
    EXPECT_EQ(phone.prefs().GetInt(prefkeys::Vibration), prefkeys::On);
}

// The results fit (t - 0.5) * (track - knob): with a track of 52 and a knob of 26 the ends are
// -0.5 * 26 = -13 and 0.5 * 26 = 13. A t of 2 is held at 1. For a track of 20 the travel would be
// -6 and the offset -3, so negative travel counts as 0.
TEST(KnobOffset, RunsFromTheLeftToTheRightEndOfTheTrack) {
    EXPECT_EQ(knobOffset(0, 52, 26), -13);
    EXPECT_EQ(knobOffset(0.5f, 52, 26), 0);
    EXPECT_EQ(knobOffset(1, 52, 26), 13);
    EXPECT_EQ(knobOffset(2, 52, 26), 13) << "clamped";
    EXPECT_EQ(knobOffset(1, 20, 26), 0) << "a knob wider than its track stays centred";
}

}  // namespace
}  // namespace qv
