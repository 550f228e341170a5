// The main scene skeleton and the navigation controls.
#include <gtest/gtest.h>

#include "identity/prefs/PrefKeys.h"
#include "platform/engine/Ui.h"
#include "scenes/Scenes.h"
#include "server_link/ServerCommunication.h"
#include "shell/fps/ScrollViewController.h"
#include "shell/navigation/NavigateButton.h"
#include "shell/navigation/NextBackButton.h"
#include "shell/navigation/TabBarBehaviour.h"
#include "tests/support/FakeWebSocket.h"
#include "tests/support/Phone.h"

namespace qv {
namespace {

// Checks the main scene on a simulated phone and the page-switching components on bare views. The
// scene tests share a fixture that installs a fake socket factory before it loads the scene, so a
// test decides when a connection is accepted and then reads which views are shown. The navigation
// tests need no scene: they set the visibility of three sibling pages, run one operation on a
// component pointed at them, and compare the visibility afterwards. The last tests cover the title
// lookup, the account check, the scene change and the copying of a button.
struct MainScene : ::testing::Test {
    test::Phone phone;
    std::shared_ptr<FakeWebSocketFactory> sockets = std::make_shared<FakeWebSocketFactory>();
    void SetUp() override {
        phone.app().webSockets = sockets;
        phone.load(kMainScene);
    }
};

TEST_F(MainScene, CameraCarriesTheConnectionAndTheCanvasIsInOrder) {
    ASSERT_NE(phone.view("Main Camera").get<ServerCommunication>(), nullptr);
    std::vector<std::string> names;
    for (const auto& child : phone.view("MainCanvas").children()) names.push_back(child->name);
    const std::vector<std::string> head = {
        "Message",          "Contact",         "Wallet",
        "Settings",         "BottomBar",       "SocketConnectionFailPopup",
        "NetworkFailPopup", "UpdatePopup",     "unavailablePopup",
        "TooLargePopup",    "AndroidPushAlert"};
    // Protects the iterator arithmetic on the next line, since begin() + 11 past the end of a
    // shorter list is undefined. Only the first eleven children are compared, so views may be
    // appended after them without breaking this test, but not inserted between them.
    ASSERT_GE(names.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + head.size()), head);
    auto* link = ServerCommunication::current(phone.app());
    ASSERT_NE(link, nullptr);
    // Compares addresses, not names: the component must hold the very view that sits in this
    // canvas.
    EXPECT_EQ(link->NetworkFailPopup, &phone.view("MainCanvas/NetworkFailPopup"));
    EXPECT_EQ(link->AndroidPushAlert, &phone.view("MainCanvas/AndroidPushAlert"));
}

TEST_F(MainScene, IdleDrawsEveryTenthFrameAndAFlungListDrawsEveryFrameUntilItRests) {
    phone.run(3000);  // the page animations come to rest
    EXPECT_EQ(phone.app().loop().renderFrameInterval, 10);
    EXPECT_NE(phone.view("MainCanvas/Message/MessageMain/Message Scroll View")
                  .get<ScrollViewController>(),
              nullptr);
    // Both numbers are zero, yet the touch alone is enough to take the interval from 10 down to 1
    // within 50 ms.
    phone.scroll("MainCanvas/Message/MessageMain/Message Scroll View", 0, 0);
    phone.run(50);
    EXPECT_EQ(phone.app().loop().renderFrameInterval, 1);
    EXPECT_GT(phone.app().fps.FpsInteger, 0);
    phone.run(5000);
    // Zero means idle here, not stalled: the loop has just run for 5000 ms, and the interval is
    // back at 10.
    EXPECT_EQ(phone.app().fps.FpsInteger, 0);
    EXPECT_EQ(phone.app().loop().renderFrameInterval, 10);
}

TEST_F(MainScene, TabsSwitchPages) {
    EXPECT_TRUE(phone.shown("MainCanvas/Message"));
    EXPECT_FALSE(phone.shown("MainCanvas/Contact"));
    // Message comes last because it is the page shown at the start; visiting the others first
    // makes its tap a real change too.
    const std::pair<const char*, const char*> tabs[] = {{"ContactTab", "Contact"},
                                                        {"WalletTab", "Wallet"},
                                                        {"SettingsTab", "Settings"},
                                                        {"MessageTab", "Message"}};
    for (const auto& [tab, page] : tabs) {
        phone.tap(std::string("MainCanvas/BottomBar/") + tab);
        // Looks at all four pages after each tap, so a page left open behind the new one fails as
        // well. After ContactTab, for example, Contact must be shown and the other three hidden.
        for (const char* p : {"Message", "Contact", "Wallet", "Settings"})
            EXPECT_EQ(phone.shown(std::string("MainCanvas/") + p), std::string(p) == page)
                << tab << " " << p;
        EXPECT_TRUE(phone.shown(std::string("MainCanvas/BottomBar/") + tab + "/Indicator"));
    }
}

TEST_F(MainScene, SettingsEntriesOpenTheirPanels) {
    phone.tap("MainCanvas/BottomBar/SettingsTab");
    for (const char* entry : {"Security", "Friends"}) {
        // One name gives both paths: "Security" leads to the panel MainCanvas/Settings/Security
        // and to the list row SecurityEntry.
        const std::string panel = std::string("MainCanvas/Settings/") + entry;
        EXPECT_FALSE(phone.shown(panel)) << entry;
        phone.tap("MainCanvas/Settings/SettingsMain/SettingsList/" + std::string(entry) + "Entry");
        EXPECT_TRUE(phone.shown(panel)) << entry;
        // Closed directly through the view, so the next entry is tapped with no panel left open
        // from this round.
        phone.view(panel).setActive(false);
    }
}

TEST_F(MainScene, ConnectingPillAndNetworkPopup) {
    phone.run(40);
    EXPECT_TRUE(phone.shown("MainCanvas/SocketConnectionFailPopup"));
    ASSERT_NE(sockets->last(), nullptr);
    // Until this call the fake leaves the connection waiting, which is what keeps the pill on
    // screen above.
    sockets->last()->acceptConnect();
    phone.run(40);
    EXPECT_FALSE(phone.shown("MainCanvas/SocketConnectionFailPopup"));
    EXPECT_TRUE(phone.shown("MainCanvas/AndroidPushAlert"));
    phone.tap("MainCanvas/AndroidPushAlert/OkBtn");
    EXPECT_FALSE(phone.shown("MainCanvas/AndroidPushAlert"));

    // With the network down only the popup is expected: the pill stays hidden although it also
    // reports a connection problem.
    phone.network().up = false;
    phone.run(40);
    EXPECT_TRUE(phone.shown("MainCanvas/NetworkFailPopup"));
    EXPECT_FALSE(phone.shown("MainCanvas/SocketConnectionFailPopup"));
    // Checks that OK can be reached but does not press it, because the popup has to go away by
    // itself once the network is back.
    EXPECT_TRUE(phone.canTap("MainCanvas/NetworkFailPopup/Card/OkBtn"));
    phone.network().up = true;
    phone.run(40);
    EXPECT_FALSE(phone.shown("MainCanvas/NetworkFailPopup"));
}

TEST_F(MainScene, TheNotificationsNoticeStaysDismissedAfterOk) {
    phone.run(40);
    ASSERT_NE(sockets->last(), nullptr);
    sockets->last()->acceptConnect();
    phone.run(40);
    ASSERT_TRUE(phone.shown("MainCanvas/AndroidPushAlert"));
    phone.run(5000);  // shown until dismissed
    EXPECT_TRUE(phone.shown("MainCanvas/AndroidPushAlert"));
    phone.tap("MainCanvas/AndroidPushAlert/OkBtn");
    EXPECT_FALSE(phone.shown("MainCanvas/AndroidPushAlert"));

    // A new connection, and a new start of the main scene, do not bring it back.
    sockets->autoAccept = true;
    // Taking the network down and up again forces the reconnection; with autoAccept on, it
    // completes without another call from the test.
    phone.network().up = false;
    phone.run(40);
    phone.network().up = true;
    phone.run(200);
    EXPECT_FALSE(phone.shown("MainCanvas/AndroidPushAlert"));
    // Loading again builds the views anew, so a dismissal remembered only in a view would be lost.
    // The stored value 1 checked at the end is what outlasts the reload.
    phone.load(kMainScene);
    phone.run(200);
    ASSERT_NE(sockets->last(), nullptr);
    // Keeps the next check meaningful: the notice would also be absent if no connection had been
    // attempted.
    EXPECT_TRUE(sockets->last()->connectCalled);
    EXPECT_FALSE(phone.shown("MainCanvas/AndroidPushAlert"));
    EXPECT_EQ(phone.prefs().GetInt("PushAlertDismissed"), 1);
}

TEST(TabBarBehaviour, ShowsTheChosenPageAndHidesTheOtherThree) {
    View root;
    TabBarBehaviour tabs;
    View& m = root.addChild("M");
    View& c = root.addChild("C");
    View& s = root.addChild("S");
    View& w = root.addChild("W");
    tabs.MessagePage = &m;
    tabs.ContactPage = &c;
    tabs.SettingsPage = &s;
    tabs.WalletPage = &w;
    tabs.OpenWallet();
    EXPECT_TRUE(w.activeSelf());
    EXPECT_FALSE(m.activeSelf() || c.activeSelf() || s.activeSelf());
    tabs.OpenSettings();
    EXPECT_TRUE(s.activeSelf());
    EXPECT_FALSE(w.activeSelf());
    tabs.ContactPage = nullptr;  // an unset page: the others are still hidden
    // Settings is the open page at this point, so hiding it is the visible effect. The null
    // Contact page must be skipped, not dereferenced, and must not stop the other pages from being
    // hidden.
    tabs.OpenContact();
    EXPECT_FALSE(m.activeSelf() || s.activeSelf() || w.activeSelf());
}

// Three sibling pages under a bare root, with an in-memory process and no scene. The page
// references are initialised from root in declaration order, so root has to stay declared before
// them.
struct Nav : ::testing::Test {
    std::unique_ptr<AppProcess> app = AppProcess::inMemory();
    View root;
    View& current = root.addChild("Current");
    View& next = root.addChild("Next");
    View& previous = root.addChild("Previous");
    // Returns a fresh component by value, attached to no view. It holds pointers to the fixture's
    // pages, so what it shows or hides remains after the temporary is gone.
    template <class T>
    T make() {
        T t(*app);
        t.CurrentPage = &current;
        t.NextPage = &next;
        t.PreviousPage = &previous;
        return t;
    }
    void set(bool c, bool n, bool p) {
        current.setActive(c);
        next.setActive(n);
        previous.setActive(p);
    }
    // The label names the operation in a failure message, since the table rows all fail on these
    // same three lines.
    void expect(bool c, bool n, bool p, const char* what) {
        EXPECT_EQ(current.activeSelf(), c) << what;
        EXPECT_EQ(next.activeSelf(), n) << what;
        EXPECT_EQ(previous.activeSelf(), p) << what;
    }
};

TEST_F(Nav, ShowHideOperations) {
    struct Case {
        const char* name;
        // Takes the fixture as an argument, so the lambdas capture nothing and each row makes its
        // own component.
        std::function<void(Nav&)> op;
        bool c, n, p;  // expected, starting from current shown and the others hidden
    };
    // The flags are current, next, previous: 0, 1, 0 means that only the next page is left shown.
    // Rows with 1, 1, 0 open the next page as an overlay and keep the current one behind it.
    const Case cases[] = {
        {"NB ToNextPage", [](Nav& f) { f.make<NavigateButton>().ToNextPage(); }, 0, 1, 0},
        {"NB ToPreviousPage", [](Nav& f) { f.make<NavigateButton>().ToPreviousPage(); }, 0, 0, 1},
        {"NB ToNextPageCurrentOn", [](Nav& f) { f.make<NavigateButton>().ToNextPageCurrentOn(); },
         1, 1, 0},
        {"NB PopUpClose", [](Nav& f) { f.make<NavigateButton>().PopUpClose(); }, 0, 0, 0},
        {"NBB ToNextPage", [](Nav& f) { f.make<NextBackButton>().ToNextPage(); }, 0, 1, 0},
        {"NBB ToPreviousPage", [](Nav& f) { f.make<NextBackButton>().ToPreviousPage(); }, 0, 0, 1},
        {"NBB OpenPopUp", [](Nav& f) { f.make<NextBackButton>().OpenPopUp(); }, 1, 1, 0},
        {"NBB ClosePopUp", [](Nav& f) { f.make<NextBackButton>().ClosePopUp(); }, 0, 0, 0},
        {"NBB CloseCurrentPage", [](Nav& f) { f.make<NextBackButton>().CloseCurrentPage(); }, 0, 0,
         0},
        {"NBB BackToContact", [](Nav& f) { f.make<NextBackButton>().BackToContact(); }, 0, 0, 1},
        {"NBB DisableTwoPagesGoNext",
         [](Nav& f) { f.make<NextBackButton>().DisableTwoPagesGoNext(); }, 0, 1, 0},
        {"NBB CloseTwoPopup", [](Nav& f) { f.make<NextBackButton>().CloseTwoPopup(); }, 0, 0, 0},
    };
    // The pages are reset before each row because the row before has changed them, so the rows do
    // not depend on their order.
    for (const auto& c : cases) {
        set(true, false, false);
        c.op(*this);
        expect(c.c, c.n, c.p, c.name);
    }
    // BackToContact and CloseTwoPopup also hide what was open beside.
    set(true, true, true);
    // From the table's starting state this looks the same as ClosePopUp, 0, 0, 0. With all three
    // shown the difference appears: current and previous are hidden while next stays open.
    make<NextBackButton>().CloseTwoPopup();
    expect(false, true, false, "CloseTwoPopup with all shown");
    set(true, true, false);
    // In the table this cannot be told from ToPreviousPage; starting with next open proves that
    // next is hidden too.
    make<NextBackButton>().BackToContact();
    expect(false, false, true, "BackToContact with next shown");
}

TEST_F(Nav, ToSendMsgSetsTheComposeTitle) {
    // The component gets no pointer to this title, so ToSendMsg has to find it itself, nested
    // inside Header.
    View& title = ui::text(ui::node(next, "Header"), "Write Message To", "", {}, {});
    app->prefs().SetString(prefkeys::FriendNickName, "Mina");
    set(true, false, false);
    make<NextBackButton>().ToSendMsg();
    EXPECT_TRUE(next.activeSelf());
    EXPECT_EQ(title.text, "Mina");
}

TEST_F(Nav, ClosePINOpenSignInShowsTheSignInOnlyWithAnAccount) {
    set(true, false, false);
    make<NextBackButton>().ClosePINOpenSignIn();
    // Without an account the current page still closes, and nothing opens in its place.
    expect(false, false, false, "no account");
    // "x" and "y" are no usable PIN or key, so the outcome rests on the entries being present, not
    // on their being valid.
    app->prefs().SetString(prefkeys::MyPIN, "x");
    app->prefs().SetString(prefkeys::MyPrivateKey, "y");
    set(true, false, false);
    make<NextBackButton>().ClosePINOpenSignIn();
    expect(false, false, true, "with account");
}

TEST_F(Nav, ToNextSceneLoadsTheFollowingBuildPosition) {
    app->scenes().registerScene(0, [](View&, AppProcess&) {});
    app->scenes().registerScene(1, [](View&, AppProcess&) {});
    app->scenes().loadSceneNow(0);
    make<NavigateButton>().ToNextScene();
    // ToNextScene leaves a pending request; no loop runs in this test, so the switch from 0 to 1
    // is carried out here by hand.
    app->scenes().applyPending(*app);
    EXPECT_EQ(app->scenes().activeScene(), 1);
}

TEST_F(Nav, ClonedButtonsPointIntoTheCopy) {
    View& tmpl = root.addChild("Row");
    View& inner = tmpl.addChild("Inner");
    auto& nav = tmpl.add<NextBackButton>(*app);
    nav.CurrentPage = &inner;
    nav.NextPage = &next;  // outside the template: kept
    // A plain copy of the pointers would leave the new button acting on the template's Inner.
    // Pointers into the template are redirected to the matching view of the copy, and the others
    // keep their target.
    View& copy = View::instantiate(tmpl, root);
    auto* copied = copy.get<NextBackButton>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->CurrentPage, copy.child("Inner"));
    EXPECT_EQ(copied->NextPage, &next);
}

}  // namespace
}  // namespace qv
