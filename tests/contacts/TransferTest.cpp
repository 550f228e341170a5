// Moving the friend list to another device: export under the shown number,
// import with it; refusals leave the list as it was.
#include <gtest/gtest.h>

#include <set>

#include "contacts/store/FriendFile.h"
#include "contacts/store/SaveFriendData.h"
#include "contacts/transfer/FriendListTransfer.h"
#include "contacts/transfer/ImportFriendList.h"
#include "platform/storage/Files.h"
#include "server_link/ServerCommunication.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/DeepJson.h"

namespace qv {
namespace {

using namespace contacts_test;

// Tests the move of a friend list at two levels: makeExportText and readExportText directly, and
// the two settings pages through taps. exportFrom leaves the encrypted text on the phone's
// clipboard and returns the number it was made with, importInto pastes the clipboard and enters a
// number, and listOf reads back the stored file. Text and number have to go together, since the
// number is the key to the text. An import takes two steps: ImportBtn checks the text, and
// ReplaceBtn in the pop-up then replaces the list.
const std::string kImport = "MainCanvas/Settings/Friends/ImportFriendListView";
const std::string kExport = "MainCanvas/Settings/Friends/ExportFriendListView";

// Empties the share sheet first, so that its last entry is the text of this export. The page is
// closed at the end, which lets the same phone go on to an import.
std::string exportFrom(test::Phone& p) {
    p.view("MainCanvas/Settings/Friends").setActive(true);
    p.tap("MainCanvas/Settings/Friends/Entries/ExportEntry");
    std::string number = p.text(kExport + "/Card/random_number");
    p.shareSheet().shared.clear();
    p.tap(kExport + "/Card/export_button");
    EXPECT_EQ(p.shareSheet().shared.size(), 1u);
    p.clipboard().text = p.shareSheet().shared.back().what;
    p.tap(kExport + "/BackBtn");
    return number;
}

// Needs the exported text on p's own clipboard beforehand. It stops after ImportBtn with the
// pop-up open, so the caller can look at the result and decide whether to confirm.
void importInto(test::Phone& p, const std::string& number) {
    p.view("MainCanvas/Settings/Friends").setActive(true);
    p.tap("MainCanvas/Settings/Friends/Entries/ImportEntry");
    p.tap(kImport + "/Card/PasteBtn");
    p.type(kImport + "/Card/pw_for_export", number);
    p.tap(kImport + "/Card/ImportBtn");
}

// Parses the file and not the friends held in memory, so the tests see what was really written.
FriendMap listOf(test::Phone& p) {
    return parseFriendList(p.app().files().readText(SaveFriendData::friendFilePath(p.app())));
}

TEST(ExportNumber, FourDigitsFrom1000To9998) {
    std::set<uint32_t> seen;
    for (int i = 0; i < 4000; ++i) {
        uint32_t n = drawExportNumber();
        ASSERT_GE(n, 1000u);
        ASSERT_LE(n, 9998u);
        seen.insert(n);
    }
    // The range has 8999 values. 4000 even draws hit about 3200 different ones, so 2000 leaves
    // ample room for chance but still catches a generator that keeps repeating itself.
    EXPECT_GT(seen.size(), 2000u);
}

TEST(ExportText, AtMostAThousandFriendsAndTheRestCounted) {
    FriendMap many;
    for (int i = 0; i < 1003; ++i) {
        // Adding 1000 keeps the suffix at four digits (1000 to 2002), so the addresses have equal
        // length and sort in the order of i. That is why f0 is expected at the front of the list
        // read back.
        std::string a = "0x1k" + std::string(40, 'a') + std::to_string(1000 + i);
        many[a] = FriendInfo{std::string(64, 'c'), "f" + std::to_string(i), "TagBtn0", a};
    }
    ExportText e = makeExportText(many, "4321");
    EXPECT_EQ(e.included, 1000u);
    EXPECT_EQ(e.leftOut, 3u);
    FriendMap back = readExportText(e.text, "4321");
    EXPECT_EQ(back.size(), 1000u);
    EXPECT_EQ(back.begin()->second.NickName, "f0");
}

TEST(ExportText, WrongNumberOrOtherTextIsRefused) {
    FriendInfo f = friendNamed("Ann", "TagBtn1");
    FriendMap m;
    m[f.Address] = f;
    std::string text = makeExportText(m, "1234").text;
    EXPECT_EQ(readExportText(text, "1234").at(f.Address), f);
    // A changed digit, a leading space, an extra digit and nothing at all. The number counts as
    // exact text: read as an integer, " 1234" would pass for 1234.
    for (const char* wrong : {"1235", " 1234", "12345", ""}) {
        SCOPED_TRACE(wrong);
        EXPECT_ANY_THROW(readExportText(text, wrong));
    }
    EXPECT_ANY_THROW(readExportText("", "1234"));
    EXPECT_ANY_THROW(readExportText("not base64 at all", "1234"));
    // Decrypts, but is not a friend list.
    EXPECT_ANY_THROW(readExportText(Libsodium::EncryptString("[1,2,3]", "1234"), "1234"));
    // A well-formed friend with a member nested past the limit.
    std::string deep = serializeFriendList(m);
    // The list ends in two braces, one for the friend and one for the whole. Inserting before both
    // puts the new member inside the friend, so the JSON stays well formed.
    deep.insert(deep.size() - 2, ",\"x\":" + testing::deepArray(100000));
    // The number is right and the text decrypts, so the refusal has to come from reading the list;
    // hence the exact exception type.
    EXPECT_THROW(readExportText(Libsodium::EncryptString(deep, "1234"), "1234"), FriendFileError);
    // Valid JSON in the shape of a list, but the entry's name x differs from its Address y, and
    // the public key has 2 characters where the friends above have 64.
    EXPECT_ANY_THROW(readExportText(
        Libsodium::EncryptString(R"({"x":{"Address":"y","PublicKey":"00"}})", "1234"), "1234"));
}

TEST(ImportPreview, ThirtyCharactersThenDots) {
    EXPECT_EQ(importPreview(std::string(40, 'x')), std::string(30, 'x') + "...");
    EXPECT_EQ(importPreview("short"), "short");
}

TEST(Transfer, ExportThenImportOnAnotherDataDirectoryGivesTheSameList) {
    ContactsPhone oldPhone;
    test::Phone& a = oldPhone.phone;
    FriendMap m;
    // One name lies outside ASCII, so file, encryption and clipboard all have to keep its UTF-8
    // bytes intact.
    for (const auto& f : {friendNamed("Zoe", "TagBtn4"), friendNamed("Ann", "TagBtn1"),
                          friendNamed("\u674e\u96f7", "TagBtn0")})
        m[f.Address] = f;
    // Written before the scene loads, so the old phone starts up with these three friends.
    a.app().files().writeText(SaveFriendData::friendFilePath(a.app()), serializeFriendList(m));
    a.load(kMainScene);
    std::string number = exportFrom(a);
    EXPECT_TRUE(ServerCommunication::shared(a.app()).is_shared_cliked);

    ContactsPhone newPhone;
    test::Phone& b = newPhone.phone;
    FriendInfo onlyHere = friendNamed("OnlyHere", "TagBtn2");
    b.load(kMainScene);
    SaveFriendData::SaveNewFriendData(b.app(), onlyHere);
    b.clipboard().text = a.clipboard().text;
    importInto(b, number);
    ASSERT_TRUE(b.shown(kImport + "/SuccessPopUp"));
    EXPECT_EQ(listOf(b).count(onlyHere.Address), 1u);  // nothing written before the confirmation
    b.tap(kImport + "/SuccessPopUp/Box/ReplaceBtn");
    EXPECT_TRUE(b.shown(kImport + "/Card/SuccessText"));

    FriendMap got = listOf(b), want = listOf(a);
    EXPECT_EQ(serializeFriendList(got), serializeFriendList(want));
    // The import replaces the list and does not merge: the friend that was only on the new phone
    // is gone.
    EXPECT_EQ(got.count(onlyHere.Address), 0u);
    // Three friends make four rows, because the main list has one row of its own besides them.
    EXPECT_EQ(b.view(kMainList).children().size(), 4u);
}

TEST(Transfer, WrongNumberShowsFailPopUpAndKeepsTheList) {
    ContactsPhone one;
    test::Phone& a = one.phone;
    a.load(kMainScene);
    SaveFriendData::SaveNewFriendData(a.app(), friendNamed("Ann", "TagBtn1"));
    std::string number = exportFrom(a);
    std::string before = a.app().files().readText(SaveFriendData::friendFilePath(a.app()));
    // Takes the neighbour below, such as 4320 for 4321. For 1000 that would be 999 with three
    // digits, so 1001 is used and the wrong number stays a possible one.
    std::string wrong = number == "1000" ? "1001" : std::to_string(std::stoi(number) - 1);
    importInto(a, wrong);
    // One wrong number in a few hundred passes the padding check; the list
    // check refuses it then.
    EXPECT_TRUE(a.shown(kImport + "/FailPopUp"));
    EXPECT_FALSE(a.shown(kImport + "/SuccessPopUp"));
    EXPECT_EQ(a.app().files().readText(SaveFriendData::friendFilePath(a.app())), before);
    // The preview on the card is cut to 30 characters plus three dots, which makes 33.
    EXPECT_EQ(a.text(kImport + "/Card/encrypted_imported_friend_list").size(), 33u);
}

}  // namespace
}  // namespace qv
