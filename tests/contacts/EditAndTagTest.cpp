// Renaming, re-tagging, removing, the tag picker and the colour table.
#include <gtest/gtest.h>

#include <filesystem>

#include "contacts/edit/ReloadData.h"
#include "contacts/edit/RemoveFriend.h"
#include "contacts/store/SaveFriendData.h"
#include "contacts/tags/ColorDefinition.h"
#include "contacts/tags/ExampleTag.h"
#include "contacts/tags/GetTag.h"
#include "tests/contacts/ContactsFixture.h"

namespace qv {
namespace {

using namespace contacts_test;

// The tag picker and the colour table are tested on their own first, then renaming, re-tagging and
// removing through ReloadData and RemoveFriend. These pieces meet in the preferences: one set of
// keys names the selected friend, and NewFriendTag holds the tag chosen for it. A save compares
// the two tags, and only when they are equal does it check the name. The Edit fixture sets up that
// state without the contact page, and its results are read from the friend table after a rebuild.
TEST(TagPicker, WrapsAroundBothWays) {
    EXPECT_EQ(wrapTagIndex(0, -1), 4);
    EXPECT_EQ(wrapTagIndex(4, 1), 0);
    EXPECT_EQ(wrapTagIndex(2, 1), 3);
    // A plain remainder would give -7 % 5 = -2 in C++, so the index has to be brought back into 0
    // to 4, which makes it 3.
    EXPECT_EQ(wrapTagIndex(-7, 0), 3);
}

TEST(TagPicker, ArrowsSetTheChosenTagAndItsColour) {
    auto app = AppProcess::inMemory();
    View root("AddFriendPanel");
    View& example = ui::panel(root, "LabelExample", ui::kWhite, {}, {});
    auto& picker = root.add<GetTag>(*app);
    picker.LabelExample = &example;
    picker.onEnable();
    EXPECT_EQ(app->prefs().GetString(prefkeys::NewFriendTag), "TagBtn0");
    // One step back from the first tag wraps to the last, and the next step forward wraps to the
    // first again. The preference and the example colour both follow.
    picker.PreviousLabel();
    EXPECT_EQ(app->prefs().GetString(prefkeys::NewFriendTag), "TagBtn4");
    EXPECT_EQ(example.color, Color::rgb255(120, 93, 226));
    picker.NextLabel();
    EXPECT_EQ(picker.TagBtn, "TagBtn0");
    EXPECT_EQ(example.color, Color::rgb255(32, 56, 78));
}

TEST(Colours, TableAndFallbackForUnknownTags) {
    auto app = AppProcess::inMemory();
    EXPECT_EQ(ColorDefinition::colorOf(*app, "TagBtn2"), Color::rgb255(227, 186, 10));
    EXPECT_EQ(ColorDefinition::colorOf(*app, "QuorvelTag"), Color::rgb255(0, 0, 0));
    EXPECT_EQ(ColorDefinition::colorOf(*app, ""), Color::rgb255(32, 56, 78));
    // A tag without an entry gets the same colour that the picker shows for TagBtn0.
    EXPECT_EQ(ColorDefinition::colorOf(*app, "TagBtn9"), Color::rgb255(32, 56, 78));
    // Entries already present stay when another ColorDefinition is made.
    ColorDefinition::colors(*app)["TagBtn1"] = Color::rgb255(1, 2, 3);
    ColorDefinition again(*app);
    EXPECT_EQ(ColorDefinition::colorOf(*app, "TagBtn1"), Color::rgb255(1, 2, 3));

    ExampleTag ex(*app);
    View img("img");
    img.color = ui::kWhite;
    // TagBtn0 leaves the image as it is, so the white set above survives, although the colour
    // table has a different colour for that tag.
    ex.SwitchTagImg(&img, "TagBtn0");
    EXPECT_EQ(img.color, ui::kWhite);
    ex.SwitchTagImg(&img, "TagBtn3");
    EXPECT_EQ(img.color, Color::rgb255(115, 174, 74));
}

// A friend selected for editing, as the contact row would select it.
struct Edit : ::testing::Test {
    std::unique_ptr<AppProcess> app = AppProcess::inMemory(test::builtinContactConfig());
    FriendInfo bob = friendNamed("Bob", "TagBtn1");
    FriendInfo cara = friendNamed("Cara", "TagBtn2");
    View root{"ContactSelected"};
    View& input = ui::input(root, "FriendNickName", "", {}, {});
    View& exists = ui::text(root, "NameExists", "", {}, {});
    ReloadData& reload = root.add<ReloadData>(*app);

    // The views are connected before select() runs, because that enables the component. The
    // rebuild puts the built-in contact in the table, so every test starts with three entries.
    Edit() {
        reload.NickName = &input;
        reload.NameExists = &exists;
        SaveFriendData::rebuildFriendFile(*app);
        SaveFriendData::SaveNewFriendData(*app, bob);
        SaveFriendData::SaveNewFriendData(*app, cara);
        select(bob);
    }
    // Setting NewFriendTag to the friend's own tag means that no new tag is chosen. The box key
    // preference is not set, so a save has to keep the key already stored.
    void select(const FriendInfo& f) {
        app->prefs().SetString(prefkeys::FriendAddress, f.Address);
        app->prefs().SetString(prefkeys::FriendNickName, f.NickName);
        app->prefs().SetString(prefkeys::FriendTag, f.Tag);
        app->prefs().SetString(prefkeys::NewFriendTag, f.Tag);
        reload.onEnable();
        reload.EditFriendName();
    }
    bool save(const std::string& name, const std::string& newTag = {}) {
        // Without a new tag the preference stays as it is, and the save takes the path that checks
        // the name.
        if (!newTag.empty()) app->prefs().SetString(prefkeys::NewFriendTag, newTag);
        input.text = name;
        return reload.ChangeFriendInfo();
    }
    const FriendInfo& stored(const FriendInfo& f) {
        // Goes through a rebuild first, so the check does not rest on what the save left in
        // memory. The reference points into the app's table and is meant to be used at once.
        SaveFriendData::rebuildFriendFile(*app);
        return SaveFriendData::friends(*app).at(f.Address);
    }
};

TEST_F(Edit, SavingWithoutAnyChangeShowsNameExists) {
    // With the tag unchanged, even the friend's own name counts as taken. The next two are the
    // names of the built-in contact and of Cara, in another case.
    EXPECT_FALSE(save("Bob"));
    EXPECT_TRUE(exists.activeSelf());
    EXPECT_FALSE(save("QUORVEL"));
    EXPECT_FALSE(save("cara"));
    EXPECT_EQ(stored(bob).NickName, "Bob");
}

TEST_F(Edit, ChangingOnlyTheNameKeepsTheTagWhateverWasChosenBefore) {
    // A tag chosen on an earlier screen is replaced by the friend's own when
    // the detail view opens.
    app->prefs().SetString(prefkeys::NewFriendTag, "TagBtn4");
    View picked("ContactSelected");
    // Enabling the picker puts TagBtn1 back in place of TagBtn4; otherwise the save would see a
    // changed tag and store Bob with it.
    picked.add<GetTag>(*app).onEnable();
    EXPECT_TRUE(save("Robert"));
    EXPECT_EQ(stored(bob), (FriendInfo{bob.PublicKey, "Robert", "TagBtn1", bob.Address}));
    EXPECT_EQ(app->prefs().GetString(prefkeys::FriendNickName), "Robert");
    EXPECT_TRUE(input.readOnly);
}

TEST_F(Edit, ChangingTheTagSavesWithoutTheNameCheckAndEmptyNamesAreSaved) {
    // The same name was refused in the first Edit test; here the tag goes from TagBtn1 to TagBtn3,
    // so it is accepted.
    EXPECT_TRUE(save("Bob", "TagBtn3"));
    EXPECT_EQ(stored(bob).Tag, "TagBtn3");
    select(cara);
    EXPECT_TRUE(save("", "TagBtn0"));
    EXPECT_EQ(stored(cara), (FriendInfo{cara.PublicKey, "", "TagBtn0", cara.Address}));
}

TEST_F(Edit, AFriendRenamedQuorvelStaysAnOrdinaryFriend) {
    // The tag-changed path has no name check; the built-in contact is known by
    // its address, so the renamed friend keeps its place and can be removed.
    EXPECT_TRUE(save("quorvel", "TagBtn2"));
    SaveFriendData::rebuildFriendFile(*app);
    EXPECT_EQ(SaveFriendData::friends(*app).size(), 3u);
    EXPECT_FALSE(SaveFriendData::isBuiltinAddress(*app, bob.Address));
    // RemoveFriend is given no friend; it takes the one whose address is in the preferences, still
    // Bob's from the fixture.
    RemoveFriend remove(*app);
    EXPECT_TRUE(remove.StartDeleting());
    SaveFriendData::rebuildFriendFile(*app);
    EXPECT_EQ(SaveFriendData::friends(*app).count(bob.Address), 0u);
    EXPECT_EQ(SaveFriendData::friends(*app).count(test::builtinContact().address), 1u);
}

TEST_F(Edit, RemovingTheBuiltinContactIsUndoneByTheNextRebuild) {
    app->prefs().SetString(prefkeys::FriendAddress, test::builtinContact().address);
    RemoveFriend remove(*app);
    EXPECT_TRUE(remove.StartDeleting());
    // The removal reports success, yet the contact is in the table again without the test asking
    // for a rebuild.
    EXPECT_EQ(SaveFriendData::friends(*app).count(test::builtinContact().address), 1u);
}

}  // namespace
}  // namespace qv
