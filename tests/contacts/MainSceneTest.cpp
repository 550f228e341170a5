// The contact page inside the app's real main scene: the tab, the list, the
// write screen of a selected friend, and the friend settings entry.
#include <gtest/gtest.h>

#include "contacts/store/SaveFriendData.h"
#include "tests/contacts/ContactsFixture.h"

namespace qv {
namespace {

using namespace contacts_test;

TEST(MainScene, ContactTabListsFriendsAndWritesToTheTappedOne) {
    test::PhoneOptions o;
    o.config = test::builtinContactConfig();
    test::Phone p(o);
    signInAs(p.app(), makeIdentity());
    FriendInfo zoe = friendNamed("Zoe", "TagBtn3");
    p.load(kMainScene);
    SaveFriendData::SaveNewFriendData(p.app(), zoe);
    SaveFriendData::rebuildContactList(p.app());

    p.tap("MainCanvas/BottomBar/ContactTab");
    ASSERT_TRUE(p.shown(kMainList));
    ASSERT_EQ(p.view(kMainList).children().size(), 2u);
    EXPECT_EQ(p.text(std::string(kMainList) + "/FriendRow1/NickName"), "Zoe");
    p.tap(std::string(kMainList) + "/FriendRow1/writeMsgBtn");
    EXPECT_EQ(p.prefs().GetString(prefkeys::FriendAddress), zoe.Address);
    EXPECT_EQ(p.prefs().GetString(prefkeys::FriendBoxPublicKey), zoe.PublicKey);
    ASSERT_TRUE(p.shown("MainCanvas/Contact/Write Message"));
    EXPECT_EQ(p.text("MainCanvas/Contact/Write Message/Write Message To"), "Zoe");

    p.tap("MainCanvas/BottomBar/SettingsTab");
    p.tap("MainCanvas/Settings/SettingsMain/SettingsList/FriendsEntry");
    EXPECT_TRUE(p.shown("MainCanvas/Settings/Friends/Entries/ExportEntry"));
    EXPECT_TRUE(p.exists("MainCanvas/AddFriendPopUp/Add Friend/AddFriendPanel"));
}

}  // namespace
}  // namespace qv
