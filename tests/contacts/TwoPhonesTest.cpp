// Two people on two data directories become friends by QR picture and by
// pasted code, and the add-the-sender shortcut of the reading screen.
#include <gtest/gtest.h>

#include "contacts/edit/AddUnkownFriend.h"
#include "contacts/qr/QrCode.h"
#include "contacts/store/SaveFriendData.h"
#include "contacts/tags/ColorDefinition.h"
#include "tests/contacts/ContactsFixture.h"

namespace qv {
namespace {

using namespace contacts_test;

// Plays whole journeys through taps and typing on the loaded main scene. In the first test each
// phone has its own data, clipboard and scanner, and a code crosses over only where the test
// carries it: once as a decoded picture, once as clipboard text. The second test builds a reading
// screen by hand, fills the Opp prefs for its sender, and checks that one add updates the friend
// prefs, the name label and the reply button together. In both, the tag is chosen by stepping on
// from TagBtn0 with NextBtn.
const std::string kPanel = kAddPanel;

void openAdd(test::Phone& p) {
    p.tap("MainCanvas/Contact/Panel/PlusDropdown/PlusBtn");
    p.tap("MainCanvas/Contact/Panel/PlusDropdown/DropdownContainer/AddFriendEntry");
}

// Collects the nicknames in row order, so comparing the result checks the order of the list as
// well. The first row, "quorvel", is there besides the friends that were added.
std::vector<std::string> names(test::Phone& p) {
    std::vector<std::string> n;
    for (const auto& row : p.view(kMainList).children()) n.push_back(row->at("NickName").text);
    return n;
}

TEST(TwoPhones, ExchangeCodesByQrPictureAndByPastedText) {
    ContactsPhone phoneA, phoneB;
    test::Phone& a = phoneA.phone;
    test::Phone& b = phoneB.phone;
    Identity ann = makeIdentity(), ben = makeIdentity();
    // Signed in before the scenes load, so each phone has a code of its own to show.
    signInAs(a.app(), ann);
    signInAs(b.app(), ben);
    a.load(kMainScene);
    b.load(kMainScene);

    // Ann shows her code; Ben's scanner reads the picture on her screen.
    a.tap("MainCanvas/Contact/Panel/PlusDropdown/DropdownContainer/MyCodeEntry");
    auto picture = a.view("MainCanvas/AddFriendPopUp/Add Friend/MyInfoPanel/QRImage").image;
    ASSERT_TRUE(picture);
    // Ben's scanner will report whatever this decoding yields. If Ann's picture were unreadable,
    // no code would reach his panel and the add further down would fail.
    b.qrScanner().results.push_back(decodeQrFromImage(*picture));
    openAdd(b);
    b.tap(kPanel + "/FriendQRinfo/ScanBtn");
    b.type(kPanel + "/NickNameInput", "Ann");
    b.tap(kPanel + "/NextBtn");  // TagBtn1
    b.tap(kPanel + "/AddBtn");
    EXPECT_TRUE(b.shown(kPanel + "/SuccessView"));
    b.tap(kPanel + "/SuccessView/DoneBtn");
    EXPECT_FALSE(b.shown("MainCanvas/AddFriendPopUp"));
    EXPECT_EQ(names(b), (std::vector<std::string>{"quorvel", "Ann"}));
    // Friends are stored under their address. at() throws when the entry is missing, so this line
    // also proves that the address came out of the scanned code.
    EXPECT_EQ(SaveFriendData::friends(b.app()).at(ann.address).Tag, "TagBtn1");

    // Ben copies his code as text; Ann pastes it.
    b.tap("MainCanvas/Contact/Panel/PlusDropdown/DropdownContainer/MyCodeEntry");
    b.tap("MainCanvas/AddFriendPopUp/Add Friend/MyInfoPanel/CopyBtn");
    a.clipboard().text = b.clipboard().text;
    // Ann's pop-up is still open on her own code from the first half, so she changes over by the
    // toggle and not through the dropdown.
    a.tap("MainCanvas/AddFriendPopUp/Add Friend/ToggleGroup/AddFriendBtn");
    a.tap(kPanel + "/FriendQRinfo/PasteBtn");
    a.type(kPanel + "/NickNameInput", "ben");
    a.tap(kPanel + "/AddBtn");
    EXPECT_EQ(names(a), (std::vector<std::string>{"quorvel", "ben"}));
    // Ann typed only the nickname. The public key and the address must both have come out of the
    // pasted code, and without a tap on NextBtn the tag stays TagBtn0.
    EXPECT_EQ(SaveFriendData::friends(a.app()).at(ben.address),
              (FriendInfo{ben.boxPublicKey, "ben", "TagBtn0", ben.address}));

    // The same code again is refused with its message.
    a.tap(kPanel + "/SuccessView/AnotherBtn");
    // The clipboard still holds Ben's code. The nickname is a new one this time, so the refusal
    // has to rest on the code and not on the name.
    a.tap(kPanel + "/FriendQRinfo/PasteBtn");
    a.type(kPanel + "/NickNameInput", "Benjamin");
    a.tap(kPanel + "/AddBtn");
    EXPECT_EQ(a.text(kPanel + "/FriendQRinfo/ErrorText"), "You already have this friend code");
}

TEST(AddSender, ReadingScreenShortcutPrefillsTheCodeAndUpdatesTheScreen) {
    ContactsPhone cp;
    test::Phone& p = cp.phone;
    p.load(kMainScene);
    Identity sender = makeIdentity();
    // A reading screen as the messaging page shows it for a sender who is no friend.
    View& seeMsg = p.view("MainCanvas/Message/SeeMsg");
    View& addBtn = ui::button(seeMsg, "AddUnkownFriend", "Add", {}, {80, 40}, ui::kBlack);
    ui::button(seeMsg, "RePlyBtn", "Reply", {}, {80, 40}, ui::kBlack);
    ui::button(seeMsg, "ConfirmBtn", "OK", {}, {80, 40}, ui::kBlack);
    ui::text(seeMsg, "NameText", "Unknown (2)", {}, {100, 20});
    auto& add = addBtn.add<AddUnkownFriend>(p.app());
    // Connects the tap to AddFriend by hand, as the test also builds the button itself.
    ui::onClick(addBtn, [&add] { add.AddFriend(); });
    // These prefs describe the sender. The address and the box public key are what the prefilled
    // friend code has to be made from.
    p.prefs().SetString(prefkeys::OppAddress, sender.address);
    p.prefs().SetString(prefkeys::OppBoxPublicKey, sender.boxPublicKey);
    p.prefs().SetString(prefkeys::OppNickName, "Unknown");
    // The count of 2 matches the "(2)" in the label, which has to stay when "Unknown" turns into
    // "Sam".
    p.prefs().SetString(prefkeys::OppMessageInfoList, R"({"last_timestamp":5,"count":2})");
    bool inboxRebuilt = false;
    // Replaces the inbox rebuild with a flag, so the test can tell that the add asked for it
    // without needing an inbox.
    SaveFriendData::state(p.app()).inboxRebuilder = [&] { inboxRebuilt = true; };
    seeMsg.setActive(true);

    p.tap("MainCanvas/Message/SeeMsg/AddUnkownFriend");
    ASSERT_TRUE(p.shown(kPanel));
    EXPECT_FALSE(p.shown("MainCanvas/AddFriendPopUp/Add Friend/MyInfoPanel"));
    EXPECT_EQ(p.text(kPanel + "/FriendQRinfo/FriendCodeInput"), sender.code());
    // On this route the change to the own code is locked, whereas the plain add panel lets the
    // user go back and forth.
    EXPECT_FALSE(p.canTap("MainCanvas/AddFriendPopUp/Add Friend/ToggleGroup/MyInfo"));
    p.type(kPanel + "/NickNameInput", "Sam");
    p.tap(kPanel + "/NextBtn");
    p.tap(kPanel + "/NextBtn");  // TagBtn2
    p.tap(kPanel + "/AddBtn");

    EXPECT_TRUE(inboxRebuilt);
    EXPECT_EQ(p.prefs().GetString(prefkeys::OppNickName), "Sam");
    EXPECT_EQ(p.prefs().GetString(prefkeys::FriendNickName), "Sam");
    EXPECT_EQ(p.prefs().GetString(prefkeys::FriendTag), "TagBtn2");
    // The sender is a friend now, so the button that offers to add him is gone.
    EXPECT_FALSE(p.shown("MainCanvas/Message/SeeMsg/AddUnkownFriend"));
    EXPECT_EQ(p.text("MainCanvas/Message/SeeMsg/NameText"), "Sam (2)");
    // The reply button takes the colour of the tag chosen above, and the expected value is looked
    // up by that same tag.
    EXPECT_EQ(p.view("MainCanvas/Message/SeeMsg/RePlyBtn").color,
              ColorDefinition::colorOf(p.app(), "TagBtn2"));
}

}  // namespace
}  // namespace qv
