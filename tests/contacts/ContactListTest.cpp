// The contact screen: the main list, the colour groups, selecting a friend,
// the detail view, and the row list component.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "contacts/list/FriendList.h"
#include "contacts/list/FriendOrder.h"
#include "contacts/store/FriendFile.h"
#include "contacts/store/SaveFriendData.h"
#include "contacts/tags/ColorDefinition.h"
#include "platform/storage/Files.h"
#include "tests/contacts/ContactsFixture.h"

namespace qv {
namespace {

using namespace contacts_test;

// Most tests load the real contact page from a friend file written beforehand, tap through it and
// read the result back from rows, colours and preferences. rowNames and shownLists turn a list of
// row views into plain values and check each row's place on the way, so an order test also catches
// rows that overlap. The fixture's order is the built-in contact, Alice, bob, carol, and row
// numbers in the view paths count from zero in that order. The last test uses FriendList alone,
// without a phone or a file.
std::vector<std::string> rowNames(test::Phone& p, const std::string& list) {
    std::vector<std::string> names;
    std::vector<float> ys;
    for (const auto& row : p.view(list).children()) {
        names.push_back(row->at("NickName").text);
        ys.push_back(row->position.y);
    }
    // Every row has its own place, top to bottom.
    for (size_t i = 0; i < ys.size(); ++i)
        EXPECT_EQ(ys[i], 130.f - 60.f * i) << list << " row " << i;
    return names;
}

// Gives the path of a colour group's list, with n from 1 to 4 only, as it indexes the table with n
// - 1. group(2) ends in "Panel For SecondColor" and holds the friends tagged TagBtn2.
std::string group(int n) {
    static const char* names[] = {"First", "Second", "Third", "Fourth"};
    std::string s = names[n - 1];
    return "MainCanvas/Contact/Panel/Scroll View For " + s + "/Viewport/Panel For " + s + "Color";
}

struct ContactList : ::testing::Test {
    ContactsPhone cp;
    // Refers into cp, so cp has to be declared before it.
    test::Phone& p = cp.phone;
    FriendInfo carol = friendNamed("carol", "TagBtn2");
    FriendInfo alice = friendNamed("Alice", "TagBtn0");
    FriendInfo bob = friendNamed("bob", "TagBtn2");

    // The file must be written before the scene is loaded, because the page builds its rows from
    // it. The built-in contact is not in this map, yet it still gets row 0.
    void SetUp() override {
        FriendMap m;
        for (const auto& f : {carol, alice, bob}) m[f.Address] = f;
        p.app().files().writeText(SaveFriendData::friendFilePath(p.app()), serializeFriendList(m));
        p.load(kMainScene);
    }
};

TEST_F(ContactList, BuiltinFirstThenAlphabeticalAndTheColourGroups) {
    EXPECT_EQ(rowNames(p, kMainList),
              (std::vector<std::string>{"quorvel", "Alice", "bob", "carol"}));
    // Only carol and bob carry a group's tag. Alice has TagBtn0, which belongs to no colour group,
    // so she appears in the main list alone, as does the built-in contact.
    EXPECT_EQ(rowNames(p, group(2)), (std::vector<std::string>{"bob", "carol"}));
    EXPECT_TRUE(rowNames(p, group(1)).empty());
    EXPECT_TRUE(rowNames(p, group(3)).empty());
    EXPECT_TRUE(rowNames(p, group(4)).empty());
    // Row 0 is the built-in contact, so FriendRow1 is Alice.
    View& first = p.view(std::string(kMainList) + "/FriendRow1");
    EXPECT_EQ(first.at("TagImg").color, ColorDefinition::colorOf(p.app(), "TagBtn0"));
    EXPECT_EQ(first.at("TagImg/Initial").text, "A");
    EXPECT_EQ(first.at("Address").text, alice.Address);
    EXPECT_EQ(first.at("BoxPublicKey").text, alice.PublicKey);
}

// The addresses each list shows, the main list and the four colour groups.
std::vector<std::vector<std::string>> shownLists(test::Phone& p) {
    std::vector<std::vector<std::string>> lists;
    for (const std::string& list :
         {std::string(kMainList), group(1), group(2), group(3), group(4)}) {
        // Called just for its position checks; the names are dropped because several friends share
        // one, and only addresses tell them apart.
        rowNames(p, list);  // rows in their places
        std::vector<std::string> addresses;
        for (const auto& row : p.view(list).children())
            addresses.push_back(row->at("Address").text);
        lists.push_back(addresses);
    }
    return lists;
}

// A friend added on the live page lands where a full rebuild puts it, in the
// main list and in its colour group, for names in several scripts and names
// equal to others (after them); the rows above it keep their views.
TEST_F(ContactList, AnAddedFriendsRowIsWhereAFullRebuildPutsIt) {
    const char* names[] = {"Émile", "Борис", "李雷", "bob",  "Ωμέγα", "さくら",
                           "Борис", "0day",  "zoë",  "سارة", "민수"};
    const char* tags[] = {"TagBtn1", "TagBtn2", "TagBtn3", "TagBtn4", "TagBtn0"};
    // The tags repeat every five names, so each group gains friends and every fifth name, with
    // TagBtn0, goes to the main list only. For example, i = 6 gives 6 % 5 = 1, which is TagBtn2.
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        const FriendInfo added = friendNamed(names[i], tags[i % 5]);
        // Remembers the view objects themselves, not their contents, so a row that was destroyed
        // and built again with the same text would be noticed.
        std::vector<View*> before;
        for (const auto& row : p.view(kMainList).children()) before.push_back(row.get());
        SaveFriendData::SaveNewFriendData(p.app(), added);
        SaveFriendData::rebuildContactList(p.app());
        const auto shown = shownLists(p);
        const auto at = std::find(shown[0].begin(), shown[0].end(), added.Address);
        // Stops here if the friend is missing, since the row number computed next would otherwise
        // point past the end of the list.
        ASSERT_NE(at, shown[0].end());
        const auto row = static_cast<size_t>(at - shown[0].begin());
        // Only the rows above the new one are compared; those below have moved down by one place,
        // so their indexes no longer match.
        for (size_t k = 0; k < row; ++k)
            EXPECT_EQ(p.view(kMainList).children()[k].get(), before[k]) << "row " << k;
        // Read again as after a change from outside: every list built anew.
        SaveFriendData::state(p.app()).fileStamp = 0;
        SaveFriendData::rebuildContactList(p.app());
        // The lists from the single added row and from the full rebuild must agree, including the
        // order among friends with equal names.
        EXPECT_EQ(shownLists(p), shown);
    }
    // One built-in contact, three friends from the fixture and the eleven names added above.
    EXPECT_EQ(p.view(kMainList).children().size(), 15u);
}

// A chosen list fades in; the group buttons wait until it has.
TEST_F(ContactList, GroupButtonsShowOneListAtATime) {
    // Button numbers run one ahead of the groups: GroupBtn1 is the main list, so GroupBtn3 opens
    // group 2 and takes the colour of TagBtn2.
    p.tap("MainCanvas/Contact/GroupButtons/GroupBtn3");
    EXPECT_TRUE(p.shown(group(2)));
    EXPECT_FALSE(p.shown(kMainList));
    EXPECT_EQ(p.view("MainCanvas/Contact/GroupButtons/ButtonColorChanger").color,
              ColorDefinition::colorOf(p.app(), "TagBtn2"));
    EXPECT_FALSE(p.canTap("MainCanvas/Contact/GroupButtons/GroupBtn1"));
    // Lets the fade finish; until then a tap on another group button would not be possible.
    p.run(300);
    p.tap("MainCanvas/Contact/GroupButtons/GroupBtn1");
    EXPECT_TRUE(p.shown(kMainList));
    // The main list has a colour of its own here, not one looked up by tag.
    EXPECT_EQ(p.view("MainCanvas/Contact/GroupButtons/ButtonColorChanger").color,
              Color::rgb255(56, 96, 192));
}

TEST_F(ContactList, TappingARowSelectsTheFriendAndOpensTheDetailView) {
    p.tap(std::string(kMainList) + "/FriendRow0");  // the built-in contact
    EXPECT_FALSE(p.shown(std::string(kSelected) + "/Card/EditBtn"));
    EXPECT_FALSE(p.shown(std::string(kSelected) + "/Card/DeleteBtn"));
    // The detail view lies over the rows, so it has to be closed before another row can be tapped.
    p.tap(std::string(kSelected) + "/Card/CloseBtn");

    p.tap(std::string(kMainList) + "/FriendRow2");
    // The selection travels in the preferences: address, key, name and tag must all be bob's,
    // because later screens read the friend from there.
    EXPECT_EQ(p.prefs().GetString(prefkeys::FriendAddress), bob.Address);
    EXPECT_EQ(p.prefs().GetString(prefkeys::FriendBoxPublicKey), bob.PublicKey);
    EXPECT_EQ(p.prefs().GetString(prefkeys::FriendNickName), "bob");
    EXPECT_EQ(p.prefs().GetString(prefkeys::FriendTag), "TagBtn2");
    ASSERT_TRUE(p.shown(kSelected));
    EXPECT_EQ(p.text(std::string(kSelected) + "/Card/FriendNickName"), "bob");
    EXPECT_EQ(p.view(std::string(kSelected) + "/Card/LabelImg").color,
              ColorDefinition::colorOf(p.app(), "TagBtn2"));
    EXPECT_TRUE(p.shown(std::string(kSelected) + "/Card/EditBtn"));
    // The save button stays hidden until editing has begun.
    EXPECT_FALSE(p.shown(std::string(kSelected) + "/Card/SaveBtn"));
    EXPECT_FALSE(p.canTap(std::string(kMainList) + "/FriendRow0"));  // under the detail view
}

TEST_F(ContactList, RenameRetagAndRemoveThroughTheDetailView) {
    const std::string card = std::string(kSelected) + "/Card/";
    p.tap(std::string(kMainList) + "/FriendRow3");  // carol
    p.tap(card + "EditBtn");
    p.type(card + "FriendNickName", "Caroline");
    p.tap(card + "RightBtn");  // TagBtn2 -> TagBtn3
    p.tap(card + "SaveBtn");
    EXPECT_TRUE(p.shown(card + "Img"));
    // Caroline still sorts after bob, so she keeps row 3, while the new tag moves her from the
    // second group to the third.
    EXPECT_EQ(rowNames(p, kMainList),
              (std::vector<std::string>{"quorvel", "Alice", "bob", "Caroline"}));
    EXPECT_EQ(rowNames(p, group(3)), (std::vector<std::string>{"Caroline"}));
    EXPECT_EQ(rowNames(p, group(2)), (std::vector<std::string>{"bob"}));
    EXPECT_EQ(p.prefs().GetString(prefkeys::FriendTag), "TagBtn3");

    // The detail view is still open on the same friend after the save, so no row is tapped again.
    // Nothing is removed until the confirm button is tapped.
    p.tap(card + "DeleteBtn");
    p.tap(std::string(kSelected) + "/DeleteConfirm/Box/ConfirmDelete");
    EXPECT_FALSE(p.shown(kSelected));
    EXPECT_EQ(rowNames(p, kMainList), (std::vector<std::string>{"quorvel", "Alice", "bob"}));
    EXPECT_TRUE(rowNames(p, group(3)).empty());
}

TEST_F(ContactList, ATagChosenInTheDetailViewDoesNotCarryIntoTheAddPanel) {
    const std::string card = std::string(kSelected) + "/Card/";
    p.tap(std::string(kMainList) + "/FriendRow1");
    p.tap(card + "EditBtn");
    p.tap(card + "RightBtn");
    // The arrow writes the preference at once, before any save, so closing the view does not by
    // itself undo the choice.
    EXPECT_EQ(p.prefs().GetString(prefkeys::NewFriendTag), "TagBtn1");
    p.tap(card + "CloseBtn");

    p.tap("MainCanvas/Contact/Panel/PlusDropdown/PlusBtn");
    p.tap("MainCanvas/Contact/Panel/PlusDropdown/DropdownContainer/AddFriendEntry");
    // The caption names the colour the swatch shows.
    EXPECT_EQ(p.text(std::string(kAddPanel) + "/TagName"), "No group");
    EXPECT_EQ(p.view(std::string(kAddPanel) + "/LabelExample").color,
              ColorDefinition::colorOf(p.app(), "TagBtn0"));
    Identity dan = makeIdentity();
    p.type(std::string(kAddPanel) + "/FriendQRinfo/FriendCodeInput", dan.code());
    p.type(std::string(kAddPanel) + "/NickNameInput", "Dan");
    p.tap(std::string(kAddPanel) + "/AddBtn");
    // Dan gets the tag that the add panel showed, not the TagBtn1 left behind by the detail view.
    EXPECT_EQ(SaveFriendData::friends(p.app()).at(dan.address).Tag, "TagBtn0");
    EXPECT_EQ(SaveFriendData::friends(p.app()).at(alice.Address).Tag, "TagBtn0");  // not saved
}

TEST(FriendListRows, TableGrowsPastItsCapacityAndRowZeroCanBeRemoved) {
    View panel("Panel For Friend List");
    // The template carries a FriendOrder because each row made from it needs one to know its
    // number.
    View tmpl("Row");
    tmpl.add<FriendOrder>();
    View button("AddBtn");
    FriendList list;
    list.ordersPanel = &panel;
    list.orderTypes = {&tmpl};
    list.orderButtons = {&button};
    list.maxOrders = 2;
    list.start();
    // The capacity is two, but the third row is still made: maxOrders governs the button, not the
    // size of the table.
    for (int i = 0; i < 3; ++i) ASSERT_NE(list.OrderFriend(0), nullptr);
    EXPECT_EQ(list.currOrders, 3);
    EXPECT_EQ(panel.children().size(), 3u);
    EXPECT_FALSE(button.interactable);
    View* second = list.orders[1];
    // The rows behind the removed one move up. The former row 1 is the same view, now with index
    // 0, order number 0 and the first place, y = 130.
    list.RemoveItem(0);
    EXPECT_EQ(list.currOrders, 2);
    EXPECT_EQ(list.orders[0], second);
    EXPECT_EQ(second->position.y, 130.f);
    EXPECT_EQ(second->get<FriendOrder>()->orderNumber, 0);
    EXPECT_FALSE(button.interactable);  // still full at two
    // One row is left, which is below the limit of two, so the button works again.
    list.RemoveItem(1);
    EXPECT_TRUE(button.interactable);
    EXPECT_EQ(panel.children().size(), 1u);
}

}  // namespace
}  // namespace qv
