// Screenshots of every screen but the wallet's, taken from the real window (run
// under Xvfb) as a person walks through the app: the start scene, then a main
// scene talking to a reference server with a second phone writing to it, then
// one with a long friend list and a full inbox. Each screen becomes a PNG in
// $QV_SHOT_DIR, numbered in the order taken; scripts/screenshots.sh runs it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "contacts/store/FriendFile.h"
#include "contacts/store/SaveFriendData.h"
#include "desktop/DesktopWindow.h"
#include "desktop/Layout.h"
#include "messaging/inbox/SyncMessageList.h"
#include "platform/image/Png.h"
#include "server_link/ServerCommunication.h"
#include "tests/desktop/window/SdlEvents.h"
#include "tests/e2e/TwoPeople.h"
#include "tests/support/FakeWebSocket.h"

namespace qv::desktop {
namespace {

using Clock = std::chrono::steady_clock;

// Plays scripted walks through the app in its real window and saves a PNG at the chosen stops. A
// test first sets up its phones and data, then queues steps on a Tour; nothing happens until play
// opens the window and works through the queue from the app's own scheduler, so the app keeps
// drawing and animating between steps. A step that cannot be done yet is simply tried again, and a
// time limit ends a walk that is stuck. The pictures go to the folder named in the environment;
// without it, or without a display, the tests skip.
std::string shotDir() {
    const char* d = std::getenv("QV_SHOT_DIR");
    return d ? d : "";
}

// The steps of a walk through the app, played in the window one after the
// other: a step that returns false is tried again a little later (what it
// waits for is not on screen yet).
class Tour {
  public:
    explicit Tour(AppProcess& app) : app_(app) {}

    // Null while no scene is loaded or the path is not there. Steps look their view up on each try
    // instead of keeping a pointer, since the tour crosses from one scene to another.
    View* find(const std::string& path) {
        View* root = app_.scenes().root();
        return root ? root->find(path) : nullptr;
    }

    // The view rests on screen, uncovered, and would take a tap.
    bool tappable(View* v) {
        if (!v || !v->activeInHierarchy() || !v->interactable) return false;
        // A playing animator on the view or on any parent may still be moving it, so its position
        // cannot be relied on yet.
        for (const View* p = v; p; p = p->parent())
            if (p->animator() && p->animator()->playing()) return false;
        // The layout is made anew for each try, as the page may have changed since the last one.
        const SceneLayout layout = layoutScene(*app_.scenes().root());
        const LaidOutView* item = layout.find(v);
        if (!item) return false;
        const Vec2 c{item->rect.x + item->rect.w / 2, item->rect.y + item->rect.h / 2};
        const View* hit = hitTest(layout, c).target;
        // The view under the centre may be a label inside the button, so the walk goes up from the
        // hit. If it never meets v, something else covers v and the step waits.
        for (const View* p = hit; p; p = p->parent())
            if (p == v) return true;
        return false;
    }

    // Calls the view's click directly, with no mouse event, but only once a person could have
    // tapped it. The path is captured by value because the step runs long after this call has
    // returned.
    Tour& tap(const std::string& path) {
        return step("tap " + path, [this, path] {
            View* v = find(path);
            if (!tappable(v)) return false;
            v->click();
            return true;
        });
    }
    // A click the way the window gets one, at the centre of a view on screen
    // (enabled or not: the press may be what enables it).
    Tour& click(const std::string& path) {
        // Unlike tap, this does not ask whether the view is enabled or uncovered. The step is done
        // once the event is sent, whatever the app makes of it, so a test must check the effect
        // separately.
        return step("click " + path, [this, path] {
            View* v = find(path);
            if (!v || !v->activeInHierarchy()) return false;
            for (const View* p = v; p; p = p->parent())
                if (p->animator() && p->animator()->playing()) return false;
            const SceneLayout layout = layoutScene(*app_.scenes().root());
            if (!layout.find(v)) return false;
            const Rect r = layout.find(v)->rect;
            // window_ is read through this when the step runs; while the steps are being queued it
            // is still null.
            pushClick(window_, {r.x + r.w / 2, r.y + r.h / 2});
            return true;
        });
    }
    // Typed text, as the window gets it from the keyboard.
    Tour& keys(const std::string& utf8) {
        // Goes to the window and not to a named view, so a click on the field has to come first.
        return step("type", [this, utf8] {
            pushText(window_, utf8);
            return true;
        });
    }
    Tour& type(const std::string& path, const std::string& text) {
        return step("type into " + path, [this, path, text] {
            View* v = find(path);
            if (!v || !v->activeInHierarchy()) return false;
            v->setInputText(text);
            // Ends the edit at once, for the views that wait for that before they act on the text.
            v->endEdit();
            return true;
        });
    }
    Tour& show(const std::string& path, bool shown) {
        // Needs only that the view exists: it is mostly used on pop-ups that are hidden, which a
        // check for being active would never let through.
        return step("show " + path, [this, path, shown] {
            View* v = find(path);
            if (!v) return false;
            v->setActive(shown);
            return true;
        });
    }
    Tour& waitShown(const std::string& path) {
        return step("wait for " + path, [this, path] {
            View* v = find(path);
            return v && v->activeInHierarchy();
        });
    }
    // The general waiting step: pred is called on each try and must be cheap and free of side
    // effects, since it may run many times.
    Tour& until(std::string what, std::function<bool()> pred) { return step(what, pred); }
    Tour& run(std::function<void()> f) {
        // The comma runs f and then yields true, so f runs exactly once and its step is never
        // repeated.
        return step("run", [f] { return f(), true; });
    }
    // Lets animations come to rest.
    Tour& settle(int ms = 900) {
        // The wait starts at the first try, not when the step is queued. The start time is shared
        // because it has to last from one try to the next and the function object may be copied.
        auto start = std::make_shared<Clock::time_point>();
        return step("settle", [start, ms] {
            // A default time point means not started yet.
            if (*start == Clock::time_point{}) *start = Clock::now();
            return Clock::now() - *start >= std::chrono::milliseconds(ms);
        });
    }
    Tour& shot(const std::string& name) {
        return step("shot " + name, [this, name] {
            // Numbered by the pictures taken so far: with the prefix "start-", the first one named
            // "welcome" becomes start-01-welcome.png. Two digits keep the files in order when
            // sorted by name.
            char file[256];
            std::snprintf(file, sizeof file, "%s/%s%02zu-%s.png", shotDir().c_str(),
                          prefix_.c_str(), taken.size() + 1, name.c_str());
            writePng(file, app_.screenCapture->capture());
            taken.push_back(file);
            return true;
        });
    }

    // Opens the window and plays the steps; true when every step was done.
    bool play(const std::string& prefix, int timeoutMs = 180000) {
        prefix_ = prefix;
        // next schedules itself again, so it has to outlive each scheduled call. As a local of
        // play it does, because runWindow returns only when the window is done.
        std::function<void()> next = [&] {
            // Reached one turn after the last step, and closes the window.
            if (done_ == steps_.size()) return pushQuit();
            // At most one step is done per turn, which gives the app time to react. A step that
            // returns false leaves done_ as it is and is tried again after 120 ms.
            if (steps_[done_].second()) ++done_;
            // The longer wait of 300 ms comes once, after the last step and before the window
            // closes.
            app_.scheduler().afterPersistent(done_ < steps_.size() ? 120 : 300, next);
        };
        WindowHooks hooks;
        hooks.onOpen = [&](SDL_Window* w) {
            // Set before any step is scheduled, as click and keys send their events to this
            // window.
            window_ = w;
            app_.scheduler().afterPersistent(400, next);
            // Closes the window even if a step never succeeds, so a stuck tour fails instead of
            // hanging. The default is three minutes for the whole walk.
            app_.scheduler().afterPersistent(timeoutMs, [] { pushQuit(); });
        };
        const int rc = runWindow(app_, {}, hooks);
        if (rc == 2) return false;
        // Names the step that was waiting when time ran out, such as "tap " and its path, which
        // shows where the walk got stuck.
        if (done_ < steps_.size()) ADD_FAILURE() << "stopped at: " << steps_[done_].first;
        return done_ == steps_.size();
    }

    // Paths of the pictures in the order taken. Its size also gives the next picture its number.
    std::vector<std::string> taken;

  private:
    // Only adds to the queue. Returning the tour lets calls be chained, and the chain runs from
    // left to right.
    Tour& step(std::string what, std::function<bool()> f) {
        steps_.emplace_back(std::move(what), std::move(f));
        return *this;
    }

    AppProcess& app_;
    SDL_Window* window_ = nullptr;
    std::string prefix_;
    // What each step is called in a failure, and the function that tries it.
    std::vector<std::pair<std::string, std::function<bool()>>> steps_;
    // Index of the next step to do, and so also the number of steps done.
    size_t done_ = 0;
};

bool haveDisplay() {
    return std::getenv("DISPLAY") != nullptr;
}

// A macro and not a function, because the skip has to return from the test body itself. It stands
// first in each test so that no phone or server is set up for nothing.
#define NEED_SHOT_DIR()                      \
    if (shotDir().empty() || !haveDisplay()) \
    GTEST_SKIP() << "set QV_SHOT_DIR and run under xvfb-run (scripts/screenshots.sh)"

const std::string kPad = "StartCanvas/Pin/PinPad/";
const std::string kUnlockPad = "StartCanvas/PinForAutoLogin/UnlockPin/PinPad/";

TEST(ScreenTour, StartScene) {
    NEED_SHOT_DIR();
    test::Phone phone;
    AppProcess& app = phone.app();
    phone.load(kStartScene);
    Tour t(app);
    // The usual rhythm of the steps: wait for the page, let it come to rest, take the picture.
    t.waitShown("StartCanvas/Welcome/SignUpBtn").settle(1500).shot("welcome");
    t.tap("StartCanvas/Welcome/SignInBtn").settle().shot("sign-in");
    // Puts a text in the field that is no key, so that the next picture shows the error.
    t.type("StartCanvas/SignIn/SignInPanel/PrivateKeyInput", "not a private key");
    t.tap("StartCanvas/SignIn/SignInPanel/SignInConfirmBtn").settle(500).shot("sign-in-wrong-key");
    t.click("StartCanvas/SignIn/SignInPanel/PrivateKeyInput").settle(300).shot("sign-in-editing");
    // The clipboard is filled by a step, not here, so that it changes only when the walk gets to
    // the paste.
    t.run([&] {
        app.clipboard->setText("5f0c9b1e2d3a4f5e6d7c8b9a0f1e2d3c4b5a69788796a5b4c3d2e1f0a9b8c7d6");
    });
    t.click("StartCanvas/SignIn/SignInPanel/PasteBtn").settle(400).shot("sign-in-key-pasted");
    t.tap("StartCanvas/SignIn/SignInPanel/BackBtn").settle();
    t.tap("StartCanvas/Welcome/SignUpBtn").settle().shot("pin-new");
    t.tap(kPad + "1").tap(kPad + "2").settle(300).shot("pin-two-digits");
    t.tap(kPad + "3").tap(kPad + "4").settle().shot("pin-verify");
    // The PIN chosen was 1234 and this repeats it as 1235, which brings up the mismatch.
    t.tap(kPad + "1").tap(kPad + "2").tap(kPad + "3").tap(kPad + "5").settle(600);
    t.shot("pin-verify-mismatch");
    // After a mismatch the pad starts over; digits tapped before that could be lost.
    t.until("PIN asked again", [&] { return phone.shown(kPad + "1"); });
    // The PIN is chosen afresh here and repeated correctly on the next line.
    t.tap(kPad + "1").tap(kPad + "2").tap(kPad + "3").tap(kPad + "4").settle(400);
    t.tap(kPad + "1").tap(kPad + "2").tap(kPad + "3").tap(kPad + "4").settle(1200);
    t.shot("signed-up");
    t.tap("StartCanvas/Pin/SignUpPanel/TourBtn").settle(1200).shot("tour-1");
    // The first page is already taken, so Next is pressed four times for pages 2 to 5.
    for (int page = 2; page <= 5; ++page)
        t.tap("StartCanvas/Onboarding/NextButton").settle().shot("tour-" + std::to_string(page));
    // The short wait is on purpose: a longer one could miss the loading state before the main
    // scene replaces it.
    t.tap("StartCanvas/Onboarding/StartQuorvelButton").settle(300).shot("tour-loading");
    t.until("main scene", [&] { return phone.scene() == kMainScene; }).settle(1500);
    t.shot("main-first-no-server");
    // Away and back: the unlock pad.
    t.run([&] { app.pause(true); }).settle(300).run([&] { app.pause(false); });
    t.waitShown(kUnlockPad + "1").settle(1200).shot("unlock");
    // Two digits are enough for a picture of the half-filled pad; the next two complete 9999,
    // which is not the PIN 1234.
    t.tap(kUnlockPad + "9").tap(kUnlockPad + "9").settle(300).shot("unlock-two-digits");
    t.tap(kUnlockPad + "9").tap(kUnlockPad + "9").settle(800).shot("unlock-wrong-pin");
    t.tap("StartCanvas/PinForAutoLogin/UnlockPin/ForgotBtn").settle().shot("unlock-forgot");
    // Up to here the steps were only queued; this runs them all.
    EXPECT_TRUE(t.play("start-"));
    for (const auto& f : t.taken) std::printf("%s\n", f.c_str());
}

// A main scene with a reference server and a second phone (Ben) that writes.
class ScreenTourWithServer : public e2e::TwoPeople {};

TEST_F(ScreenTourWithServer, MainScene) {
    NEED_SHOT_DIR();
    a->signUp("1234");
    b->signUp("5678");
    e2e::Person& ann = *a;
    e2e::Person& ben = *b;
    // Both phones must have their server client before friend codes and messages are exchanged.
    ASSERT_TRUE(until([&] {
        return ServerCommunication::shared(ann->app()).client &&
               ServerCommunication::shared(ben->app()).client;
    }));
    const std::string annCode = ann.myCode(), benCode = ben.myCode();
    // Closes the pop-up and goes back to the messages, so that the tour starts on the empty inbox.
    ann->tap("MainCanvas/AddFriendPopUp/Add Friend/CloseBtn");
    ann->tap("MainCanvas/BottomBar/MessageTab");
    // Ben knows Ann from the start, while Ann adds him during the tour. That lets the first
    // pictures show her lists empty.
    ben.addFriend(annCode, "Ann");
    AppProcess& app = ann->app();
    // Ben's phone keeps running while Ann's window does.
    app.loop().pollers.push_back([&ben] { ben->frame(); });

    const std::string add = "MainCanvas/AddFriendPopUp/Add Friend/";
    const std::string card = "MainCanvas/Contact/Panel/ContactSelected/Card/";
    const std::string write = "MainCanvas/Contact/Write Message/";
    const std::string see = "MainCanvas/Message/SeeMsg/";
    const std::string plus = "MainCanvas/Contact/Panel/PlusDropdown/";
    Tour t(app);
    t.settle(1500).shot("inbox-empty");
    t.tap("MainCanvas/Message/MessageMain/MessageMenu/MenuBtn").settle(600).shot("inbox-menu");
    t.tap("MainCanvas/Message/MessageMain/MessageMenu/MenuBtn").settle(600);
    t.tap("MainCanvas/BottomBar/ContactTab").settle().shot("friends-none");
    t.tap(plus + "PlusBtn").settle(700).shot("friends-plus-menu");
    t.tap(plus + "DropdownContainer/AddFriendEntry").settle().shot("add-friend");
    // Puts Ben's code where the paste button in the next step finds it.
    t.run([&] { app.clipboard->setText(benCode); });
    t.tap(add + "AddFriendPanel/FriendQRinfo/PasteBtn").settle(300);
    // The name mixes Latin and other letters, so the pictures also show whether the font covers
    // both.
    t.type(add + "AddFriendPanel/NickNameInput", "Ben \u65E5\u672C");
    t.tap(add + "AddFriendPanel/NextBtn").settle(300).shot("add-friend-filled");
    t.tap(add + "AddFriendPanel/AddBtn").settle().shot("add-friend-added");
    t.tap(add + "AddFriendPanel/SuccessView/DoneBtn").settle();
    t.tap(plus + "PlusBtn").settle(700);
    // Opened a second time to show the form after a friend has been added.
    t.tap(plus + "DropdownContainer/AddFriendEntry").settle().shot("add-friend-again");
    t.tap(add + "CloseBtn").settle();
    t.tap("MainCanvas/Contact/Panel/PlusDropdown/PlusBtn").settle(700);
    t.tap(plus + "DropdownContainer/MyCodeEntry").settle().shot("my-code");
    t.tap(add + "MyInfoPanel/CopyBtn").settle(300).shot("my-code-copied");
    // Taken again after more than two further seconds, to show what has become of the note that
    // the code was copied.
    t.settle(2300).shot("my-code-copied-later");
    t.tap(add + "CloseBtn").settle().shot("friends-short");
    t.tap(e2e::kFriends + "/FriendRow0").settle().shot("friend-card");
    t.tap(card + "EditBtn").settle(400).shot("friend-edit");
    t.tap(card + "RightBtn").tap(card + "RightBtn").settle(400).shot("friend-edit-group");
    // The buttons wait while the name is being edited; ending the edit frees them.
    t.type(card + "FriendNickName", "Ben \u65E5\u672C").settle(600);
    t.tap(card + "SaveBtn").settle(400).shot("friend-saved");
    t.tap(card + "DeleteBtn").settle(500).shot("friend-remove-confirm");
    t.tap("MainCanvas/Contact/Panel/ContactSelected/DeleteConfirm/Box/CancelDelete").settle(400);
    t.tap(card + "CloseBtn").settle();
    // Another group is chosen for the picture, then the first one again before the steps below
    // look for Ben's row.
    t.tap("MainCanvas/Contact/GroupButtons/GroupBtn3").settle().shot("friends-group-filter");
    t.tap("MainCanvas/Contact/GroupButtons/GroupBtn1").settle();
    t.tap(e2e::kFriends + "/FriendRow0/writeMsgBtn").settle().shot("compose-empty");
    // Gives the field the keyboard, without which the typed text would not reach it.
    t.click(write + "MsgInput").settle(300);
    t.keys("Gr\u00FC\u00DFe aus K\u00F6ln \U0001F600 \u65E5\u672C\u8A9E\u306E\u30E1\u30E2");
    t.settle(400).shot("compose-typed");
    t.click(write + "QuorvelBtn").settle(500).shot("compose-sent");
    t.tap("MainCanvas/Contact/SuccessMessage/Card/OkBtn").settle();
    // Ben writes twice; the inbox fills.
    t.run([&] {
        ben.write("Ann", "Hallo Ann \U0001F642 \u3053\u3093\u306B\u3061\u306F");
        ben.write("Ann",
                  "Second note, a longer one that wraps over more than one line on the "
                  "paper so that the reading screen shows its layout.");
    });
    t.tap("MainCanvas/BottomBar/MessageTab");
    // The notes pass through the server, so their arrival has no fixed time; the first row in the
    // inbox shows that they are there.
    t.until("Ben's notes", [&] {
        View* rows = t.find(e2e::kInbox);
        return rows && !rows->children().empty();
    });
    t.settle(1200).shot("inbox-one-sender");
    t.tap(e2e::kInbox + "/InboxRow0").settle(1500).shot("reading");
    t.tap(see + "ReportBtn").settle(500).shot("report-confirm");
    t.tap(see + "BlockUserPopup/Card/CancelBtn").settle(400);
    t.tap(see + "ConfirmBtn").settle(600).shot("reading-confirmed");
    // Taken 350 ms after leaving, while the note is still burning. The next step waits until that
    // is over.
    t.tap(see + "Exit").settle(350).shot("burning");
    t.settle(2500).shot("after-burn");
    // Ben reads Ann's note and reports her: her next note comes back to her.
    t.run([&] { ben->tap("MainCanvas/BottomBar/MessageTab"); });
    // Ben's phone has no window and gets its frames from the poller set above. Each action on it
    // is therefore a run step, followed by an until that waits for its result.
    t.until("Ann's note at Ben", [&] { return ben->shown(e2e::kInbox + "/InboxRow0"); });
    t.run([&] { ben->tap(e2e::kInbox + "/InboxRow0"); });
    t.until("Ben reads",
            [&] { return !ben->text("MainCanvas/Message/SeeMsg/Paper/MsgText").empty(); });
    // Both taps fit in one step, as the confirm button belongs to the pop-up the first one opens.
    t.run([&] {
        ben->tap("MainCanvas/Message/SeeMsg/ReportBtn");
        ben->tap("MainCanvas/Message/SeeMsg/BlockUserPopup/Card/ReportConfirmBtn");
    });
    t.until("report done",
            [&] { return ben->shown("MainCanvas/Message/SeeMsg/BlockResultPopup"); });
    t.run([&] { ben->tap("MainCanvas/Message/SeeMsg/BlockResultPopup/Card/OkBtn"); });
    t.tap("MainCanvas/BottomBar/ContactTab").settle();
    t.tap(e2e::kFriends + "/FriendRow0/writeMsgBtn").settle();
    // Sent after Ben's report, so it is the note that comes back undelivered.
    t.click(write + "MsgInput").settle(300).keys("Hello?").settle(300);
    t.click(write + "QuorvelBtn").settle(500);
    t.tap("MainCanvas/Contact/SuccessMessage/Card/OkBtn").settle();
    t.tap("MainCanvas/BottomBar/MessageTab").settle(1500).shot("inbox-not-sent-badge");
    // The notice depends on the server's answer, so it is waited for and not timed.
    t.until("not sent",
            [&] { return ann->shown("MainCanvas/Message/MessageMain/SentFailedNoti"); });
    t.settle(600).shot("inbox-not-sent");
    t.tap("MainCanvas/Message/MessageMain/SentFailedNoti").settle().shot("send-failed");
    t.tap("MainCanvas/Message/SendFailedMessageList/BackBtn").settle();
    // Settings.
    t.tap("MainCanvas/BottomBar/SettingsTab").settle().shot("settings");
    t.tap("MainCanvas/Settings/SettingsMain/SettingsList/SecurityEntry").settle().shot("security");
    t.tap("MainCanvas/Settings/Security/ChangePinBtn").settle().shot("pin-change");
    t.tap("MainCanvas/Settings/Security/PinChangePage/BackBtn").settle();
    t.tap("MainCanvas/Settings/Security/PrivateKeyBtn").settle().shot("private-key");
    // The tab bar under a pop-up takes no click.
    t.click("MainCanvas/BottomBar/MessageTab").settle(500).shot("private-key-tab-clicked");
    // The click step succeeds even when nothing reacts, so this is the real check: the key is
    // still shown and the messages page was not opened. If the tab had reacted, the tour would
    // stop here by name.
    t.until("still on the key", [&] {
        return t.find("MainCanvas/Settings/Security/MyPrivateKey")->activeInHierarchy() &&
               !t.find("MainCanvas/Message")->activeSelf();
    });
    t.tap("MainCanvas/Settings/Security/MyPrivateKey/Card/CloseBtn").settle();
    t.tap("MainCanvas/Settings/Security/BackBtn").settle();
    t.tap("MainCanvas/Settings/SettingsMain/SettingsList/FriendsEntry")
        .settle()
        .shot("settings-friends");
    t.tap("MainCanvas/Settings/Friends/Entries/ExportEntry").settle().shot("export");
    t.tap("MainCanvas/Settings/Friends/ExportFriendListView/BackBtn").settle();
    t.tap("MainCanvas/Settings/Friends/Entries/ImportEntry").settle().shot("import");
    t.tap("MainCanvas/Settings/Friends/ImportFriendListView/BackBtn").settle();
    t.tap("MainCanvas/Settings/Friends/Entries/BlockedEntry").settle().shot("blocked");
    t.tap("MainCanvas/Settings/Friends/BlockedAccountPanel/BackBtn").settle();
    t.tap("MainCanvas/Settings/Friends/BackBtn").settle();
    t.tap("MainCanvas/Settings/SettingsMain/SettingsList/SignOutEntry").settle().shot("sign-out");
    t.tap("MainCanvas/Settings/SignOutPopup/Card/ViewKeyBtn").settle().shot("sign-out-key");
    t.tap("MainCanvas/Settings/SignOutPopup/Card/CancelBtn").settle();
    // Notices and pop-ups the server or the system brings up.
    for (const char* popup : {"AndroidPushAlert", "NetworkFailPopup", "UpdatePopup",
                              "unavailablePopup", "TooLargePopup", "SocketConnectionFailPopup"}) {
        const std::string path = std::string("MainCanvas/") + popup;
        t.show(path, true).settle(600).shot(popup).show(path, false).settle(300);
    }
    EXPECT_TRUE(t.play("main-"));
    for (const auto& f : t.taken) std::printf("%s\n", f.c_str());
}

// Forty friends and forty senders, on a server that answers nothing more.
TEST(ScreenTour, LongLists) {
    NEED_SHOT_DIR();
    using json = nlohmann::ordered_json;
    test::Phone phone;
    AppProcess& app = phone.app();
    auto sockets = std::make_shared<FakeWebSocketFactory>();
    // Connections are accepted without a real server, so the lists hold just what is put in below.
    sockets->autoAccept = true;
    app.webSockets = sockets;
    FriendMap friends;
    json counts = json::object();
    const char* names[] = {"Anna",  "Bo",     "Chloé",        "Dmitri",
                           "Emeka", "Fatima", "\u738B\u82B3", "\u0633\u0627\u0631\u0627",
                           "Ian",   "Jürgen"};
    for (int i = 0; i < 40; ++i) {
        std::string n = std::to_string(i);
        // Padded so that all addresses have the same length: 7 gives 39 times 'a' and "7", 12
        // gives 38 times 'a' and "12". The number keeps them distinct.
        const std::string address = "0x1k" + std::string(40 - n.size(), 'a') + n + "beef";
        // Ten names are used four times each, and the number after them keeps them apart: row 13
        // is "Dmitri 13" in TagBtn3.
        friends[address] = {std::string(64, 'b'), std::string(names[i % 10]) + " " + n,
                            "TagBtn" + std::to_string(i % 5), address};
        // Each sender's last note is later than the one before, so the order is definite. The
        // counts run from 1 to 7 and start again.
        counts[address] = {{"last_timestamp", 1700000000000000 + i * 60000000LL},
                           {"count", i % 7 + 1}};
    }
    // Written before the scene loads, so that the friends are there when it reads the file.
    app.files().writeText(SaveFriendData::friendFilePath(app), serializeFriendList(friends));
    phone.load(kMainScene);
    phone.run(100);
    // Handed over directly, in place of a server's message, once the scene has run and can take
    // it.
    onMessageCountList(app, counts);
    Tour t(app);
    t.settle(1500).shot("inbox-full");
    // Vertical scroll runs from 1 at the top to 0 at the bottom.
    t.run([&] { t.find("MainCanvas/Message/MessageMain/Message Scroll View")->setScroll({0, 0}); });
    t.settle(1200).shot("inbox-full-bottom");
    t.tap("MainCanvas/BottomBar/ContactTab").settle().shot("friends-long");
    t.run([&] {
        // Halfway down, where the rows on screen are neither the first nor the last of the list.
        t.find("MainCanvas/Contact/Panel/Scroll View For Alphabet")->setScroll({0, 0.5f});
    });
    t.settle(1200).shot("friends-long-middle");
    EXPECT_TRUE(t.play("lists-"));
    for (const auto& f : t.taken) std::printf("%s\n", f.c_str());
}

}  // namespace
}  // namespace qv::desktop
