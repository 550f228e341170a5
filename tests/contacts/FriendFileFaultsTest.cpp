// Every write of adding, editing, removing and importing friends fails in
// turn: each run leaves the friend file, the table in memory and the rows on
// screen all old or all new, and a failed save says so.
#include <gtest/gtest.h>

#include "contacts/store/FriendFile.h"
#include "contacts/store/FriendValidation.h"
#include "contacts/store/SaveFriendData.h"
#include "contacts/tags/ColorDefinition.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/FaultLoop.h"

namespace qv {
namespace {

using namespace contacts_test;

const std::string kCard = std::string(kSelected) + "/Card/";
const std::string kImport = "MainCanvas/Settings/Friends/ImportFriendListView";
const std::string kExport = "MainCanvas/Settings/Friends/ExportFriendListView";

struct Contacts {
    ContactsPhone cp;
    test::Phone& p = cp.phone;
    explicit Contacts(const FriendMap& friends) {
        p.app().files().writeText(SaveFriendData::friendFilePath(p.app()),
                                  serializeFriendList(friends));
        p.load(kMainScene);
    }
    FriendMap file() {
        return parseFriendList(p.app().files().readText(SaveFriendData::friendFilePath(p.app())));
    }
    std::vector<std::string> rows() {
        std::vector<std::string> names;
        for (const auto& row : p.view(kMainList).children())
            names.push_back(row->at("NickName").text);
        return names;
    }
};

std::vector<std::string> namesOf(const FriendMap& m) {
    std::vector<std::string> names;
    for (const auto& [address, f] : m) names.push_back(f.NickName);
    std::sort(names.begin(), names.end());
    return names;
}

// The file is the old table or the new one, and the table in memory and the
// rows agree with it; returns whether it is the new one.
bool expectOldOrNew(Contacts& c, const FriendMap& before, const FriendMap& after) {
    const FriendMap file = c.file();
    const bool isNew = namesOf(file) == namesOf(after) && file.size() == after.size();
    const bool isOld = namesOf(file) == namesOf(before) && file.size() == before.size();
    EXPECT_TRUE(isNew || isOld) << serializeFriendList(file);
    EXPECT_EQ(serializeFriendList(SaveFriendData::friends(c.p.app())), serializeFriendList(file));
    std::vector<std::string> rows = c.rows();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, namesOf(file));
    return isNew;
}

struct FriendFileFaults : ::testing::Test {
    FriendInfo alice = friendNamed("Alice", "TagBtn0");
    FriendInfo bob = friendNamed("bob", "TagBtn2");
    FriendInfo builtin{test::builtinContact().boxPublicKey, "quorvel", "QuorvelTag",
                       test::builtinContact().address};
    FriendMap start() const {
        FriendMap m;
        for (const auto& f : {builtin, alice, bob}) m[f.Address] = f;
        return m;
    }
};

TEST_F(FriendFileFaults, AddingAFriend) {
    const Identity dan = makeIdentity();
    FriendMap after = start();
    after[dan.address] = FriendInfo{dan.boxPublicKey, "Dan", "TagBtn0", dan.address};
    const int writes = test::forEveryWriteFailure([&](int failAt) {
        Contacts c(start());
        const std::string startText =
            c.p.app().files().readText(SaveFriendData::friendFilePath(c.p.app()));
        const std::vector<std::string> startRows = c.rows();
        c.p.tap("MainCanvas/Contact/Panel/PlusDropdown/PlusBtn");
        c.p.tap("MainCanvas/Contact/Panel/PlusDropdown/DropdownContainer/AddFriendEntry");
        c.p.type(std::string(kAddPanel) + "/FriendQRinfo/FriendCodeInput", dan.code());
        c.p.type(std::string(kAddPanel) + "/NickNameInput", "Dan");
        test::armWriteFault(c.p.app(), failAt);
        c.p.tap(std::string(kAddPanel) + "/AddBtn");
        const bool failed = c.p.app().writeFaults()->fired();
        SCOPED_TRACE(c.p.app().writeFaults()->failedWrite());
        const bool isNew = expectOldOrNew(c, start(), after);
        const std::string error = std::string(kAddPanel) + "/FriendQRinfo/ErrorText";
        if (!isNew) {
            // Exactly as before, in the same order, Dan nowhere.
            EXPECT_EQ(c.p.app().files().readText(SaveFriendData::friendFilePath(c.p.app())),
                      startText);
            EXPECT_EQ(serializeFriendList(SaveFriendData::friends(c.p.app())), startText);
            EXPECT_EQ(c.rows(), startRows);
            EXPECT_EQ(SaveFriendData::findFriend(c.p.app(), dan.address), nullptr);
        }
        if (failed) {
            EXPECT_TRUE(c.p.shown(error));
            EXPECT_EQ(c.p.text(error), addOutcomeMessage(AddOutcome::SaveFailed));
        } else {
            EXPECT_TRUE(isNew);
            EXPECT_FALSE(c.p.shown(error));
        }
        return failed;
    });
    EXPECT_GE(writes, 1);
}

// The selected friend is one write: a failure leaves the earlier friend
// whole (never one friend's key beside another's address) and opens nothing.
// Through the write button every write fails in turn; through the row, the
// selection's (the detail view that opens writes more of its own).
TEST_F(FriendFileFaults, SelectingAFriend) {
    auto selection = [](test::Phone& p) {
        auto& prefs = p.prefs();
        return std::vector<std::string>{
            prefs.GetString(prefkeys::FriendBoxPublicKey), prefs.GetString(prefkeys::FriendAddress),
            prefs.GetString(prefkeys::FriendNickName), prefs.GetString(prefkeys::FriendTag)};
    };
    const std::vector<std::string> ofAlice{alice.PublicKey, alice.Address, "Alice", "TagBtn0"},
        ofBob{bob.PublicKey, bob.Address, "bob", "TagBtn2"};
    auto select = [&](const std::string& button, const std::string& opens, int failAt) {
        Contacts c(start());
        c.p.tap(std::string(kMainList) + "/FriendRow1" + button);
        EXPECT_EQ(selection(c.p), ofAlice);
        c.p.view(opens).setActive(false);
        c.p.frame();
        test::armWriteFault(c.p.app(), failAt);
        c.p.tap(std::string(kMainList) + "/FriendRow2" + button);
        const bool failed = c.p.app().writeFaults()->fired();
        const bool isNew = selection(c.p) == ofBob;
        EXPECT_TRUE(isNew || selection(c.p) == ofAlice);
        EXPECT_EQ(c.p.shown(opens), isNew);
        EXPECT_TRUE(failed || isNew);
        return failed;
    };
    test::forEveryWriteFailure([&](int failAt) {
        return select("/writeMsgBtn", "MainCanvas/Contact/Write Message", failAt);
    });
    EXPECT_TRUE(select("", kSelected, 1));
}

// Opening a friend is the selection's write and then the tag picker's: with
// every write failing in turn nothing escapes the tap, and a failure opens
// nothing, so the picker never holds the tag of the friend opened before
// (the next save would give it to this one) and the log says why.
TEST_F(FriendFileFaults, OpeningAFriend) {
    const std::string row = std::string(kMainList) + "/FriendRow";
    test::forEveryWriteFailure([&](int failAt) {
        Contacts c(start());
        c.p.tap(row + "1");
        EXPECT_EQ(c.p.prefs().GetString(prefkeys::NewFriendTag), "TagBtn0");
        c.p.view(kSelected).setActive(false);
        c.p.frame();
        test::armWriteFault(c.p.app(), failAt);
        c.p.tap(row + "2");
        const bool failed = c.p.app().writeFaults()->fired();
        SCOPED_TRACE(c.p.app().writeFaults()->failedWrite());
        const bool open = c.p.shown(kSelected);
        EXPECT_NE(failed, open);
        if (open) {
            EXPECT_EQ(c.p.prefs().GetString(prefkeys::FriendAddress), bob.Address);
            EXPECT_EQ(c.p.prefs().GetString(prefkeys::NewFriendTag), "TagBtn2");
        } else {
            const auto lines = c.p.app().log().lines();
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                return l.rfind("Friend not selected: ", 0) == 0 ||
                       l.rfind("Friend not opened: ", 0) == 0;
            }));
        }
        return failed;
    });
}

// An arrow of the detail view's picker is one write: a failure escapes no
// tap and leaves the choice, its name and its colour as they were.
TEST_F(FriendFileFaults, ChangingTheTagInTheDetailView) {
    const std::string card = kCard;
    const int writes = test::forEveryWriteFailure([&](int failAt) {
        Contacts c(start());
        c.p.tap(std::string(kMainList) + "/FriendRow2");  // bob, TagBtn2
        c.p.tap(card + "EditBtn");
        test::armWriteFault(c.p.app(), failAt);
        c.p.tap(card + "RightBtn");
        const bool failed = c.p.app().writeFaults()->fired();
        const std::string chosen = c.p.prefs().GetString(prefkeys::NewFriendTag);
        EXPECT_EQ(chosen, failed ? "TagBtn2" : "TagBtn3");
        EXPECT_EQ(c.p.view(card + "LabelImg").color, ColorDefinition::colorOf(c.p.app(), chosen));
        EXPECT_EQ(c.p.text(card + "TagName"), failed ? "Yellow group" : "Green group");
        if (failed) {
            const auto lines = c.p.app().log().lines();
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                return l.rfind("Tag not chosen: ", 0) == 0;
            }));
        }
        return failed;
    });
    EXPECT_EQ(writes, 1);
}

TEST_F(FriendFileFaults, RenamingAFriend) {
    FriendMap after = start();
    after[bob.Address].NickName = "Bobby";
    test::forEveryWriteFailure([&](int failAt) {
        Contacts c(start());
        c.p.tap(std::string(kMainList) + "/FriendRow2");  // bob
        c.p.tap(kCard + "EditBtn");
        c.p.type(kCard + "FriendNickName", "Bobby");
        test::armWriteFault(c.p.app(), failAt);
        c.p.tap(kCard + "SaveBtn");
        const bool failed = c.p.app().writeFaults()->fired();
        SCOPED_TRACE(c.p.app().writeFaults()->failedWrite());
        const bool isNew = expectOldOrNew(c, start(), after);
        EXPECT_EQ(c.p.shown(std::string(kSelected) + "/FailPopUp"), failed);
        if (!failed) {
            EXPECT_TRUE(isNew);
        }
        if (!isNew) {  // the selection keeps the name the file has
            EXPECT_EQ(c.p.prefs().GetString(prefkeys::FriendNickName), "bob");
        }
        return failed;
    });
}

TEST_F(FriendFileFaults, RemovingAFriend) {
    FriendMap after = start();
    after.erase(bob.Address);
    test::forEveryWriteFailure([&](int failAt) {
        Contacts c(start());
        c.p.tap(std::string(kMainList) + "/FriendRow2");  // bob
        c.p.tap(kCard + "DeleteBtn");
        test::armWriteFault(c.p.app(), failAt);
        c.p.tap(std::string(kSelected) + "/DeleteConfirm/Box/ConfirmDelete");
        const bool failed = c.p.app().writeFaults()->fired();
        SCOPED_TRACE(c.p.app().writeFaults()->failedWrite());
        const bool isNew = expectOldOrNew(c, start(), after);
        EXPECT_EQ(c.p.shown(std::string(kSelected) + "/FailPopUp"), failed);
        if (!failed) {
            EXPECT_TRUE(isNew);
        }
        return failed;
    });
}

TEST_F(FriendFileFaults, ImportingAFriendList) {
    // The export of another phone with one friend, Zoe.
    FriendInfo zoe = friendNamed("Zoe", "TagBtn4");
    FriendMap theirs;
    theirs[zoe.Address] = zoe;
    Contacts other(theirs);
    other.p.view("MainCanvas/Settings/Friends").setActive(true);
    other.p.tap("MainCanvas/Settings/Friends/Entries/ExportEntry");
    const std::string number = other.p.text(kExport + "/Card/random_number");
    other.p.tap(kExport + "/Card/export_button");
    ASSERT_EQ(other.p.shareSheet().shared.size(), 1u);
    const std::string text = other.p.shareSheet().shared.back().what;
    const FriendMap after = other.file();

    test::forEveryWriteFailure([&](int failAt) {
        Contacts c(start());
        c.p.clipboard().text = text;
        c.p.view("MainCanvas/Settings/Friends").setActive(true);
        c.p.tap("MainCanvas/Settings/Friends/Entries/ImportEntry");
        c.p.tap(kImport + "/Card/PasteBtn");
        c.p.type(kImport + "/Card/pw_for_export", number);
        c.p.tap(kImport + "/Card/ImportBtn");
        EXPECT_TRUE(c.p.shown(kImport + "/SuccessPopUp"));
        test::armWriteFault(c.p.app(), failAt);
        c.p.tap(kImport + "/SuccessPopUp/Box/ReplaceBtn");
        const bool failed = c.p.app().writeFaults()->fired();
        SCOPED_TRACE(c.p.app().writeFaults()->failedWrite());
        const bool isNew = expectOldOrNew(c, start(), after);
        // A failed save says so, not that the text or the number was wrong.
        EXPECT_EQ(c.p.shown(kImport + "/SaveFailPopUp"), failed);
        EXPECT_FALSE(c.p.shown(kImport + "/FailPopUp"));
        if (failed) {
            EXPECT_EQ(c.p.text(kImport + "/SaveFailPopUp/Box/Text"),
                      addOutcomeMessage(AddOutcome::SaveFailed));
            c.p.tap(kImport + "/SaveFailPopUp/Box/OkBtn");
            EXPECT_FALSE(c.p.shown(kImport + "/SaveFailPopUp"));
        }
        EXPECT_EQ(c.p.shown(kImport + "/Card/SuccessText"), !failed);
        if (!failed) {
            EXPECT_TRUE(isNew);
        }
        return failed;
    });
}

}  // namespace
}  // namespace qv
