// The scene harness and the user actions it shares with the headless driver:
// what a user cannot do (tap a hidden, disabled or covered view) is refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/Ui.h"
#include "tests/support/Phone.h"

namespace qv::test {
namespace {

using ::testing::HasSubstr;

// Builds one small scene whose views cover the states a user action has to tell apart, then drives
// it through the phone by paths that start below the scene root. The views' handlers only count or
// append to the fixture's fields, so a check compares what the user did with what the app was
// told. Refused actions throw HarnessError. The last case uses no fixture: it starts two phones on
// one data directory.
struct UserActionsTest : ::testing::Test {
    Phone phone{PhoneOptions{.registerAppScenes = false}};
    int okClicks = 0, behindClicks = 0;
    std::vector<std::string> edits, submits;
    std::vector<bool> toggles;

    void SetUp() override {
        // The builder runs when load(0) asks for the scene, so it has to be registered before that
        // call.
        phone.app().scenes().registerScene(0, [this](View& root, AppProcess&) {
            View& canvas = ui::page(root, "Canvas");
            ui::onClick(ui::button(canvas, "Ok Btn", "OK", {0, 0}, {100, 40}, ui::kBlack),
                        [this] { ++okClicks; });
            ui::button(canvas, "Hidden Btn", "H", {}, {10, 10}, ui::kBlack).setActive(false);
            ui::button(canvas, "Disabled Btn", "D", {}, {10, 10}, ui::kBlack).interactable = false;
            // Inner is active itself and hidden only through Group, which makes the refusal look
            // up the ancestors and not just at the tapped view.
            View& group = ui::node(canvas, "Group");
            group.setActive(false);
            ui::button(group, "Inner", "I", {}, {10, 10}, ui::kBlack);
            ui::text(canvas, "Title", "Hello", {}, {100, 20});
            View& in = ui::input(canvas, "Name", "nickname", {}, {200, 40});
            in.characterLimit = 5;
            in.onValueChanged.push_back([this](const std::string& t) { edits.push_back(t); });
            in.onEndEdit.push_back([this](const std::string& t) { submits.push_back(t); });
            ui::toggle(canvas, "Vibration", {}, {50, 30}).onToggle.push_back([this](bool on) {
                toggles.push_back(on);
            });
            ui::scrollArea(canvas, "List", {}, {300, 400});
            // The pop-up starts hidden; a case that needs it open activates it by hand.
            View& popup = ui::popup(canvas, "Popup");
            ui::onClick(ui::button(popup, "Close", "X", {}, {10, 10}, ui::kBlack),
                        [&popup] { popup.setActive(false); });
            // Behind is added to the root after Canvas, so by sibling order alone it would lie
            // above the pop-up. It is covered only if an open pop-up counts as being over later
            // views as well.
            ui::onClick(ui::button(root, "Behind", "B", {}, {10, 10}, ui::kBlack),
                        [this] { ++behindClicks; });
        });
        phone.load(0);
    }
};

TEST_F(UserActionsTest, TapRunsTheButtonAndItsLabelTapsTheButton) {
    phone.tap("Canvas/Ok Btn");
    // The label takes no tap of its own; the tap goes up to the button that holds it, hence two
    // clicks in all.
    phone.tap("Canvas/Ok Btn/Text");
    EXPECT_EQ(okClicks, 2);
    EXPECT_EQ(phone.text("Canvas/Ok Btn"), "OK");
    EXPECT_EQ(phone.text("Canvas/Title"), "Hello");
}

TEST_F(UserActionsTest, WhatAUserCannotTapFailsLoudlyWithTheReason) {
    struct Case {
        const char* path;
        const char* reason;
    };
    // The last two cases are failed lookups: the message lists the children of the deepest view
    // that was found, 'Canvas' for Canvas/Nope and the scene root when the first name already
    // misses.
    for (Case c : {Case{"Canvas/Hidden Btn", "is hidden"},
                   Case{"Canvas/Group/Inner", "its ancestor 'Canvas/Group' is hidden"},
                   Case{"Canvas/Disabled Btn", "not interactable"},
                   Case{"Canvas/Title", "nothing at 'Canvas/Title' takes a tap"},
                   Case{"Canvas/Nope", "'Canvas' has children 'Ok Btn', 'Hidden Btn'"},
                   Case{"Elsewhere/X", "the scene root has children 'Canvas', 'Behind'"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_THAT(phone.whyNotTappable(c.path), HasSubstr(c.reason));
        // A plain try block instead of EXPECT_THROW, because the message is checked too: it has to
        // give both the reason and the path. ADD_FAILURE records the missing exception and does
        // not end the loop.
        try {
            phone.tap(c.path);
            ADD_FAILURE() << "tap did not fail";
        } catch (const HarnessError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.reason));
            EXPECT_THAT(e.what(), HasSubstr(c.path));
        }
    }
    EXPECT_EQ(okClicks, 0);
}

TEST_F(UserActionsTest, AnOpenPopupCoversWhatLiesBehindIt) {
    EXPECT_TRUE(phone.canTap("Behind"));
    phone.view("Canvas/Popup").setActive(true);
    EXPECT_THAT(phone.whyNotTappable("Canvas/Ok Btn"), HasSubstr("covered by the open pop-up"));
    EXPECT_THROW(phone.tap("Canvas/Ok Btn"), HarnessError);
    EXPECT_FALSE(phone.canTap("Behind")) << "pop-ups are drawn over what comes after them too";
    // Views inside the pop-up stay tappable while it is open, and closing it uncovers the button
    // that was refused above.
    phone.tap("Canvas/Popup/Close");
    EXPECT_FALSE(phone.shown("Canvas/Popup"));
    phone.tap("Canvas/Ok Btn");
    EXPECT_EQ(okClicks, 1);
}

TEST_F(UserActionsTest, TypingReplacesTheTextWithinItsLimitAndSubmitEndsTheEdit) {
    phone.type("Canvas/Name", "Alice");
    EXPECT_TRUE(phone.app().input.keyboardVisible);
    phone.type("Canvas/Name", "Bob the builder");
    // The new text replaces "Alice" and is cut at the limit of 5 characters: "Bob the builder"
    // becomes "Bob t".
    EXPECT_EQ(phone.text("Canvas/Name"), "Bob t");
    phone.submit("Canvas/Name");
    EXPECT_FALSE(phone.app().input.keyboardVisible);
    phone.tap("Canvas/Name");
    EXPECT_TRUE(phone.app().input.keyboardVisible) << "tapping a field brings the keyboard up";
    phone.tap("Canvas/Ok Btn");
    EXPECT_FALSE(phone.app().input.keyboardVisible) << "a tap elsewhere puts it away";
    // Each type() call reports one change with the text after the cut, not one per character. The
    // later tap into the field and out again adds no change and no second end of edit.
    EXPECT_EQ(edits, (std::vector<std::string>{"Alice", "Bob t"}));
    EXPECT_EQ(submits, (std::vector<std::string>{"Bob t"}));
    EXPECT_THROW(phone.type("Canvas/Title", "x"), HarnessError);
    phone.view("Canvas/Name").readOnly = true;
    EXPECT_THROW(phone.type("Canvas/Name", "x"), HarnessError);
}

TEST_F(UserActionsTest, TogglesFlipByTapOrToggle) {
    phone.toggle("Canvas/Vibration");
    // A tap and toggle() take the same route to onToggle: the switch starts off, so the first
    // gives true and the second false.
    phone.tap("Canvas/Vibration");
    EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
    EXPECT_THROW(phone.toggle("Canvas/Ok Btn"), HarnessError);
}

TEST_F(UserActionsTest, AFlingGlidesOverFramesAndComesToRest) {
    View& list = phone.view("Canvas/List");
    std::vector<float> ys;
    list.onScroll.push_back([&](Vec2 p) { ys.push_back(p.y); });
    // scroll() only starts the glide; the position moves in the frames that runUntil plays.
    phone.scroll("Canvas/List", 0, 0.2f);
    EXPECT_TRUE(list.gliding());
    EXPECT_TRUE(phone.runUntil([&] { return !list.gliding(); }, 2000));
    EXPECT_FLOAT_EQ(list.normalizedPosition.y, 0.2f);
    EXPECT_EQ(list.velocity, Vec2{});
    // More than five reports show that the list moved over several frames and did not jump. The
    // loop below then checks that it never turned back on its way down to 0.2.
    ASSERT_GT(ys.size(), 5u);
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_LE(ys[i], ys[i - 1]);
    // Scroll targets are normalised, so 2 lies outside the range from 0 to 1.
    EXPECT_THROW(phone.scroll("Canvas/List", 0, 2), HarnessError);
    EXPECT_THROW(phone.scroll("Canvas/Title", 0, 0), HarnessError);
}

TEST_F(UserActionsTest, StoppingTheVelocityStopsTheGlide) {
    View& list = phone.view("Canvas/List");
    phone.scroll("Canvas/List", 0, 0);
    // One frame gets the glide under way, so that clearing the velocity interrupts a real
    // movement.
    phone.frame();
    list.velocity = {};
    float y = list.normalizedPosition.y;
    phone.run(200);
    EXPECT_FALSE(list.gliding());
    // Exact equality is meant: once stopped, the position must not be touched again.
    EXPECT_EQ(list.normalizedPosition.y, y);
}

TEST(PhoneTest, ADiskPhoneKeepsItsPreferencesForTheNextRun) {
    std::string dir;
    {
        Phone first(PhoneOptions{.storage = Storage::Disk, .registerAppScenes = false});
        first.prefs().SetInt("Vibration", 2);
        dir = first.dataDir();
        // Hand the directory on: the second phone is the same app started again.
        Phone second(
            PhoneOptions{.storage = Storage::Disk, .dataDir = dir, .registerAppScenes = false});
        // The first phone is still alive here, so the value has to reach the disk without waiting
        // for a shutdown.
        EXPECT_EQ(second.prefs().GetInt("Vibration"), 2);
    }
    // The inner scope destroys the second phone first and the owner of the directory last, so the
    // check comes after both have let go of it.
    EXPECT_FALSE(std::filesystem::exists(dir)) << "the phone removes the directory it made";
}

}  // namespace
}  // namespace qv::test
