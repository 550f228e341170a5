// The main scene's animated screens, pop-ups and panels as a person opens and
// closes them: each raises the frame-rate flag while it moves, and once it is
// closed (or at rest) every flag is down and the screen is drawn one frame in
// ten again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scenes/Scenes.h"
#include "shell/fps/FpsController.h"
#include "tests/support/BuiltinContact.h"
#include "tests/support/FakeWebSocket.h"
#include "tests/support/Phone.h"
#include "tests/support/TestAccount.h"

namespace qv::test {
namespace {

const std::string M = "MainCanvas/";
const std::string kSettingsList = M + "Settings/SettingsMain/SettingsList/";
const std::string kSecurity = M + "Settings/Security/";
const std::string kFriendsSettings = M + "Settings/Friends/";
const std::string kPlus = M + "Contact/Panel/PlusDropdown/";
const std::string kAdd = M + "AddFriendPopUp/Add Friend/AddFriendPanel/";
const std::string kList =
    M + "Contact/Panel/Scroll View For Alphabet/Viewport/Panel For Friend List/";
const std::string kDetail = M + "Contact/Panel/ContactSelected/";
const std::string kGroups = M + "Contact/GroupButtons/";
const std::string kSee = M + "Message/SeeMsg";

struct Step {
    // A tap; "submit PATH" ends a field's edit; "show PATH" / "hide PATH" as
    // the view's owner does.
    std::string tap;
    bool moves = false;     // it starts an animation: the flag is up in the next frame
    int64_t thenMs = 1000;  // time before the next step
};

struct Case {
    const char* what;
    std::vector<Step> steps;
};

std::vector<Case> cases() {
    const std::string contactTab = M + "BottomBar/ContactTab";
    const std::string settingsTab = M + "BottomBar/SettingsTab";
    return {
        {"a pop-up over the main scene",
         {{"show " + M + "UpdatePopup", true}, {M + "UpdatePopup/Card/LaterBtn"}}},
        {"the compose screen",
         {{contactTab},
          {kList + "FriendRow1/writeMsgBtn", true},
          {M + "Contact/Write Message/BackBtn"}}},
        {"the add-friend pop-up and its scanner",
         {{contactTab},
          {kPlus + "PlusBtn"},
          {kPlus + "DropdownContainer/AddFriendEntry", true},
          {"show " + kAdd + "QRDecoderObject"},
          {"show " + kAdd + "QRDecoderObject/QRCam", true},  // looking for a code
          {kAdd + "QRDecoderObject/QRCam/CancelScan"},
          {M + "AddFriendPopUp/Add Friend/CloseBtn"}}},
        {"a colour group's list and back to the whole list",
         {{contactTab}, {kGroups + "GroupBtn2", true}, {kGroups + "GroupBtn1", true}}},
        {"the contact detail, its name edited and saved, closed",
         {{contactTab},
          {kList + "FriendRow1", true},
          {kDetail + "Card/EditBtn", true},                     // plays on while the name is edited
          {"submit " + kDetail + "Card/FriendNickName", true},  // and back
          {kDetail + "Card/SaveBtn"},
          {kDetail + "Card/CloseBtn"}}},
        {"the delete question of the contact detail",
         {{contactTab},
          {kList + "FriendRow1", true},
          {kDetail + "Card/DeleteBtn", true},
          {kDetail + "DeleteConfirm/Box/CancelDelete"},
          {kDetail + "Card/CloseBtn"}}},
        {"the security page, the private key pop-up and the PIN change page",
         {{settingsTab},
          {kSettingsList + "SecurityEntry", true},
          {kSecurity + "PrivateKeyBtn", true},
          {kSecurity + "MyPrivateKey/Card/CloseBtn"},
          {kSecurity + "ChangePinBtn", true},
          {kSecurity + "PinChangePage/BackBtn"},
          {kSecurity + "BackBtn"}}},
        {"the friend settings and the blocked accounts",
         {{settingsTab},
          {kSettingsList + "FriendsEntry", true},
          {kFriendsSettings + "Entries/BlockedEntry", true},
          {kFriendsSettings + "BlockedAccountPanel/BackBtn"},
          {kFriendsSettings + "BackBtn"}}},
        {"the sign-out question",
         {{settingsTab},
          {kSettingsList + "SignOutEntry", true},
          {M + "Settings/SignOutPopup/Card/CancelBtn"}}},
        {"the send-failed list",
         {{M + "Message/MessageMain/MessageMenu/MenuBtn"},
          {M + "Message/MessageMain/MessageMenu/DropdownContainer/SendFailedEntry", true},
          {M + "Message/SendFailedMessageList/BackBtn"}}},
        {"the reading screen, opened as the inbox opens it, and left",
         {{"show " + kSee, true}, {kSee + "/BackBtn"}}},
        {"a pop-up closed while it still opens",
         {{"show " + M + "UpdatePopup", true, 100}, {"hide " + M + "UpdatePopup"}}},
    };
}

bool flagsDown(const FrameRateFlags& f) {
    return !f.IsPlayingAnimation && !f.IsBurning && !f.IsQROn && !f.IsScroll &&
           !f.IsInfiniteScroll && f.FpsInteger == 0;
}

std::string flagsText(const FrameRateFlags& f) {
    return "IsPlayingAnimation " + std::to_string(f.IsPlayingAnimation) + ", IsBurning " +
           std::to_string(f.IsBurning) + ", IsQROn " + std::to_string(f.IsQROn) + ", IsScroll " +
           std::to_string(f.IsScroll) + ", IsInfiniteScroll " + std::to_string(f.IsInfiniteScroll) +
           ", FpsInteger " + std::to_string(f.FpsInteger);
}

TEST(AnimatedScreens, EachRaisesItsFlagWhileItMovesAndTheIdleRateReturns) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        Phone phone(builtinContactConfig());
        phone.app().webSockets = std::make_shared<FakeWebSocketFactory>();
        phone.load(kMainScene);
        // A friend besides the built-in contact, for the contact detail.
        TestAccount ann = TestAccount::fresh();
        phone.tap(M + "BottomBar/ContactTab");
        phone.tap(kPlus + "PlusBtn");
        phone.tap(kPlus + "DropdownContainer/AddFriendEntry");
        phone.type(kAdd + "FriendQRinfo/FriendCodeInput", ann.code());
        phone.type(kAdd + "NickNameInput", "Ann");
        phone.tap(kAdd + "AddBtn");
        phone.tap(kAdd + "SuccessView/DoneBtn");
        phone.tap(M + "BottomBar/MessageTab");
        phone.run(1000);
        FrameRateFlags& fps = phone.app().fps;
        ASSERT_TRUE(flagsDown(fps)) << flagsText(fps);

        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.tap);
            if (s.tap.rfind("show ", 0) == 0 || s.tap.rfind("hide ", 0) == 0) {
                const bool show = s.tap[0] == 's';
                if (show && s.tap.substr(5) == kSee)
                    fps.IsBurning = true;  // as opening a note does
                phone.view(s.tap.substr(5)).setActive(show);
            } else if (s.tap.rfind("submit ", 0) == 0) {
                phone.submit(s.tap.substr(7));
            } else {
                ASSERT_TRUE(phone.canTap(s.tap)) << phone.whyNotTappable(s.tap);
                phone.tap(s.tap);
            }
            // The policy decides at the start of a frame: a flag raised in one
            // frame has every frame drawn from the next.
            phone.frame();
            phone.frame();
            if (s.moves) {
                EXPECT_TRUE(fps.IsPlayingAnimation) << "it moves";
                EXPECT_EQ(phone.app().loop().renderFrameInterval, 1);
            }
            phone.run(s.thenMs);
        }
        EXPECT_TRUE(flagsDown(fps)) << flagsText(fps);
        phone.frame();
        EXPECT_EQ(phone.app().loop().renderFrameInterval, FpsController::kIdleFrameInterval);
    }
}

}  // namespace
}  // namespace qv::test
