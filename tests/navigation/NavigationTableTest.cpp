// Every navigation operation as the scenes bind it: from a freshly loaded
// scene, the taps that end in the operation, and the views it shows and hides.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/tags/ColorDefinition.h"
#include "identity/crypto/Libsodium.h"
#include "identity/keystore/SignUpAndIn.h"
#include "identity/pin/UnlockedIdentity.h"
#include "identity/prefs/PrefKeys.h"
#include "scenes/Scenes.h"
#include "tests/support/BuiltinContact.h"
#include "tests/support/FakeWebSocket.h"
#include "tests/support/Phone.h"

namespace qv::test {
namespace {

// Replays navigation on a simulated phone from a table of rows. table() builds the rows, and the
// first test gives each one a new Phone, performs its steps in order and then checks which view
// paths are visible. A second test covers what a row cannot express, the title of the compose
// screen. The path constants are prefixes completed by the rows, so a view renamed in a scene must
// be renamed here as well.
const std::string M = "MainCanvas/";
// These strings are built at start-up from top to bottom, so a prefix must stay below the ones it
// is made of: M first, and kContactPanel before kPlus, kLists and kDetail.
const std::string kSettingsList = M + "Settings/SettingsMain/SettingsList/";
const std::string kSecurity = M + "Settings/Security/";
const std::string kSignOut = M + "Settings/SignOutPopup/";
const std::string kFriendsSettings = M + "Settings/Friends/";
const std::string kInbox = M + "Message/MessageMain/";
const std::string kContactPanel = M + "Contact/Panel/";
const std::string kPlus = kContactPanel + "PlusDropdown/";
const std::string kAdd = M + "AddFriendPopUp/Add Friend/";
const std::string kGroups = M + "Contact/GroupButtons/";
// Ends in the middle of a view name, trailing space included: adding "First" gives ".../Scroll
// View For First".
const std::string kLists = kContactPanel + "Scroll View For ";
const std::string kDetail = kContactPanel + "ContactSelected/";
const std::string S = "StartCanvas/";
const std::string kPinPad = S + "Pin/PinPad/";

struct Row {
    // Serves as the label of a failure trace; the row's expectations are about views alone.
    const char* operation;  // what the last tap calls
    int scene;
    std::vector<std::string> steps;  // taps; "show <path>" raises a view the way its owner does
    // May be empty, as in the PopUpClose row, which then checks only what is hidden.
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
    // Runs from 1 to 5 for the group buttons; 0 means the row has no group, and the colour check
    // is skipped.
    int group = 0;         // group button: the indicator takes that group's colour
    bool account = false;  // a stored account (locked) before the start scene loads
};

// Gives nine taps: the sign-up button, then the four digits of 1234 twice, because the PIN is
// entered a second time before the sign-up panel can be reached.
std::vector<std::string> signUpDigits() {
    std::vector<std::string> taps = {S + "Welcome/SignUpBtn"};
    for (int i = 0; i < 2; ++i)
        for (char c : std::string("1234")) taps.push_back(kPinPad + std::string(1, c));
    return taps;
}

// Takes the first list by value, so appending to it leaves the caller's list as it was. Two rows
// extend the same openDetail and rely on that.
std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Row> table() {
    const std::string contactTab = M + "BottomBar/ContactTab";
    const std::string settingsTab = M + "BottomBar/SettingsTab";
    const std::vector<std::string> pages = {M + "Message", M + "Contact", M + "Wallet",
                                            M + "Settings"};
    // Returns the tab pages except the given one, so a tab row also proves that the page it left
    // is gone. For the Contact page that is Message, Wallet and Settings.
    auto others = [&](const std::string& page) {
        std::vector<std::string> out;
        for (const auto& p : pages)
            if (p != page) out.push_back(p);
        return out;
    };
    // The adjacent literals join before the prefix is added, so the tap goes to "Panel For Friend
    // List/FriendRow0" inside the Alphabet list.
    const std::vector<std::string> openDetail = {contactTab,
                                                 kLists +
                                                     "Alphabet/Viewport/Panel For Friend "
                                                     "List/FriendRow0"};
    // Values follow the order of Row's members, and those left out at the end keep their defaults.
    // That is why the last row spells out group 0: without it, the true meant for account would
    // land in group. The OpenMessage row visits Contact first, since the main scene opens on
    // Message and the tap would otherwise change nothing. ToNextPageCurrentOn expects both pages
    // visible, because the page underneath stays on.
    std::vector<Row> rows = {
        {"TabBarBehaviour.OpenContact",
         kMainScene,
         {contactTab},
         {M + "Contact"},
         others(M + "Contact")},
        {"TabBarBehaviour.OpenWallet",
         kMainScene,
         {M + "BottomBar/WalletTab"},
         {M + "Wallet"},
         others(M + "Wallet")},
        {"TabBarBehaviour.OpenSettings",
         kMainScene,
         {settingsTab},
         {M + "Settings"},
         others(M + "Settings")},
        {"TabBarBehaviour.OpenMessage",
         kMainScene,
         {contactTab, M + "BottomBar/MessageTab"},
         {M + "Message"},
         others(M + "Message")},
        {"NavigateButton.ToNextPageCurrentOn",
         kMainScene,
         {settingsTab, kSettingsList + "SecurityEntry"},
         {M + "Settings/Security", M + "Settings/SettingsMain"},
         {}},
        {"NavigateButton.ToPreviousPage",
         kMainScene,
         {settingsTab, kSettingsList + "SecurityEntry", kSecurity + "BackBtn"},
         {M + "Settings/SettingsMain"},
         {M + "Settings/Security"}},
        {"NavigateButton.PopUpClose",
         kMainScene,
         {"show " + M + "UpdatePopup", M + "UpdatePopup/Card/LaterBtn"},
         {},
         {M + "UpdatePopup"}},
        {"NextBackButton.OpenPopUp",
         kMainScene,
         {settingsTab, kSettingsList + "SecurityEntry", kSecurity + "PrivateKeyBtn"},
         {kSecurity + "MyPrivateKey"},
         {}},
        {"NextBackButton.ClosePopUp",
         kMainScene,
         {settingsTab, kSettingsList + "SecurityEntry", kSecurity + "PrivateKeyBtn",
          kSecurity + "MyPrivateKey/Card/CloseBtn"},
         {M + "Settings/Security"},
         {kSecurity + "MyPrivateKey"}},
        {"NextBackButton.CloseCurrentPage",
         kMainScene,
         {settingsTab, kSettingsList + "SecurityEntry", kSecurity + "ChangePinBtn",
          kSecurity + "PinChangePage/BackBtn"},
         {M + "Settings/Security"},
         {kSecurity + "PinChangePage"}},
        {"NextBackButton.CloseTwoPopup",
         kMainScene,
         {settingsTab, kSettingsList + "SignOutEntry", kSignOut + "Card/ViewKeyBtn",
          kSignOut + "Card/CancelBtn"},
         {M + "Settings/SettingsMain"},
         {M + "Settings/SignOutPopup", kSignOut + "Card/KeyBox"}},
        {"NextBackButton.unblockButtonClick",
         kMainScene,
         {settingsTab, kSettingsList + "FriendsEntry", kFriendsSettings + "Entries/BlockedEntry",
          kFriendsSettings + "BlockedAccountPanel/BackBtn"},
         {M + "Settings/Friends"},
         {kFriendsSettings + "BlockedAccountPanel"}},
        {"EditDropdown.OnClickPlusButton, DropDownNavigate.DropdownToNextPage",
         kMainScene,
         {kInbox + "MessageMenu/MenuBtn", kInbox + "MessageMenu/DropdownContainer/SendFailedEntry"},
         {M + "Message/SendFailedMessageList"},
         {M + "Message/MessageMain"}},
        {"NextBackButton.ToPreviousPage",
         kMainScene,
         {kInbox + "MessageMenu/MenuBtn", kInbox + "MessageMenu/DropdownContainer/SendFailedEntry",
          M + "Message/SendFailedMessageList/BackBtn"},
         {M + "Message/MessageMain"},
         {M + "Message/SendFailedMessageList"}},
        {"PlusDropdown.OnClickPlusButton, DropDownNavigate.DropdownToPopup",
         kMainScene,
         {contactTab, kPlus + "PlusBtn", kPlus + "DropdownContainer/AddFriendEntry"},
         {M + "AddFriendPopUp", kAdd + "AddFriendPanel"},
         {kAdd + "MyInfoPanel"}},
        {"ToggleController.AddFriendOption",
         kMainScene,
         {contactTab, kPlus + "PlusBtn", kPlus + "DropdownContainer/AddFriendEntry",
          kAdd + "ToggleGroup/MyInfo"},
         {kAdd + "MyInfoPanel"},
         {kAdd + "AddFriendPanel"}},
        {"NextBackButton.ToSendMsg",
         kMainScene,
         plus(openDetail, {kDetail + "Card/QuorvelBtn"}),
         {M + "Contact/Write Message"},
         {kContactPanel + "ContactSelected"}},
        {"NextBackButton.BackToContact",
         kMainScene,
         plus(openDetail, {kDetail + "Card/QuorvelBtn", M + "Contact/Write Message/BackBtn"}),
         {M + "Contact/Panel"},
         {M + "Contact/Write Message", M + "Contact/SuccessMessage"}},
        {"NextBackButton.ClosePINOpenSignIn",
         kStartScene,
         {S + "Welcome/SignUpBtn", S + "Pin/BackBtn"},
         {S + "Welcome"},
         {S + "Pin", S + "PinForAutoLogin"}},
        {"NextBackButton.ToNextPage",
         kStartScene,
         {S + "Welcome/SignInBtn"},
         {S + "SignIn"},
         {S + "Welcome"}},
        {"NextBackButton.ToPreviousPage",
         kStartScene,
         {S + "Welcome/SignInBtn", S + "SignIn/SignInPanel/BackBtn"},
         {S + "Welcome"},
         {S + "SignIn"}},
        {"NextBackButton.DisableTwoPagesGoNext",
         kStartScene,
         plus(signUpDigits(), {S + "Pin/SignUpPanel/TourBtn"}),
         {S + "Onboarding"},
         {S + "Pin", S + "Pin/SignUpPanel"}},
        {"NavigateButton.ToNextPage",
         kStartScene,
         {S + "PinForAutoLogin/UnlockPin/ForgotBtn",
          S + "PinForAutoLogin/WarningPopup/Card/UseKeyBtn"},
         {S + "SignIn"},
         {S + "PinForAutoLogin"},
         0,
         true},
    };
    // The position decides the button: group 1 opens Alphabet, group 2 First, and so on up to
    // group 5 with Fourth. Reordering the names changes what the rows expect.
    const char* lists[5] = {"Alphabet", "First", "Second", "Third", "Fourth"};
    for (int g = 1; g <= 5; ++g) {
        Row row{"PanelOnOffBehaviour.OnClickGroupButton",
                kMainScene,
                {contactTab, kGroups + "GroupBtn" + std::to_string(g)},
                {},
                {},
                g};
        // Puts the one matching list under shown and the other four under hidden. For g = 3 the
        // match is i = 2, so Second must be visible and Alphabet, First, Third and Fourth must
        // not.
        for (int i = 0; i < 5; ++i)
            (i + 1 == g ? row.shown : row.hidden).push_back(kLists + lists[i]);
        rows.push_back(row);
    }
    return rows;
}

TEST(NavigationTable, EveryOperationShowsAndHidesItsViews) {
    for (const Row& row : table()) {
        // The group number is added because the five group rows share one operation name and could
        // not be told apart in a failure.
        SCOPED_TRACE(std::string(row.operation) +
                     (row.group ? " " + std::to_string(row.group) : std::string()));
        // A new phone for each row keeps pages, preferences and accounts of one row from reaching
        // the next, so the rows can stand in any order.
        Phone phone(builtinContactConfig());
        // Must be in place before the scene loads, so that a connection the scene opens goes to
        // the fake and not to the network.
        phone.app().webSockets = std::make_shared<FakeWebSocketFactory>();
        // Signing up stores the account and forgetting the identity locks it again, which is the
        // state the unlock screen needs. Both have to happen before the load, as the start scene
        // picks its first screen from what is stored.
        if (row.account) {
            SignUpAndIn::StartSignUp(phone.app(), "1234");
            forgetUnlockedIdentity(phone.app());
        }
        phone.load(row.scene);
        phone.run(1300);  // the start scene's loading, the main scene's first answers
        for (const std::string& step : row.steps) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test. "show MainCanvas/UpdatePopup" loses its first five characters and the
            // rest is the path to activate; other steps are taps.
            if (step.rfind("show ", 0) == 0)
                phone.view(step.substr(5)).setActive(true);
            else
                phone.tap(step);
            phone.run(100);  // dropdowns fold open
        }
        // The views are checked once, after the last step, so intermediate screens are not
        // covered. A failed expectation does not stop the loop, and the path is printed to tell
        // which view was wrong.
        for (const auto& path : row.shown) EXPECT_TRUE(phone.shown(path)) << path;
        for (const auto& path : row.hidden) EXPECT_FALSE(phone.shown(path)) << path;
        // Tag numbers run one behind group numbers, as group 1 is the whole list and has a fixed
        // colour. Group 2 is compared with TagBtn1 and group 5 with TagBtn4.
        if (row.group) {
            // The whole list in blue, the colour groups in their tag colours.
            const Color want = row.group == 1
                                   ? Color::rgb255(56, 96, 192)
                                   : ColorDefinition::colorOf(
                                         phone.app(), "TagBtn" + std::to_string(row.group - 1));
            const Color got = phone.view(kGroups + "ButtonColorChanger").color;
            EXPECT_EQ(got.r, want.r);
            EXPECT_EQ(got.g, want.g);
            EXPECT_EQ(got.b, want.b);
        }
    }
}

// Takes the same three taps as the ToSendMsg row, but looks at the text of the screen instead of
// its visibility.
TEST(NavigationTable, ToSendMsgTitlesTheComposeScreenWithTheFriendsNickname) {
    Phone phone(builtinContactConfig());
    phone.app().webSockets = std::make_shared<FakeWebSocketFactory>();
    phone.load(kMainScene);
    phone.tap(M + "BottomBar/ContactTab");
    phone.tap(kLists + "Alphabet/Viewport/Panel For Friend List/FriendRow0");
    phone.tap(kDetail + "Card/QuorvelBtn");
    // Checked first because two empty strings would also be equal, and the comparison below would
    // then pass without any nickname.
    EXPECT_FALSE(phone.prefs().GetString(prefkeys::FriendNickName).empty());
    EXPECT_EQ(phone.text(M + "Contact/Write Message/Write Message To"),
              phone.prefs().GetString(prefkeys::FriendNickName));
}

}  // namespace
}  // namespace qv::test
