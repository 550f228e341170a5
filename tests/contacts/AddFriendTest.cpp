// The add operation: validation in rule order, its messages, and storing.
#include <gtest/gtest.h>

#include <filesystem>

#include "contacts/edit/AddFriendPanel.h"
#include "contacts/store/FriendFile.h"
#include "contacts/store/FriendValidation.h"
#include "contacts/store/SaveFriendData.h"
#include "platform/storage/Files.h"
#include "tests/contacts/ContactsFixture.h"

namespace qv {
namespace {

using namespace contacts_test;

// The first test calls decideNewFriend as a plain function on a friend map; the others work
// through the add panel's views on an in-memory app. AddPanel joins the panel and store components
// to those views, and its add() fills the inputs and runs CreateNewFriend. The outcome comes back
// as a value and also shows in the error text, the success view, the inputs and the friend file.
// The tests compare these, so a refusal must leave the file text as it was, and a stored friend
// must be readable from the file.
TEST(AddDecision, FirstRuleThatAppliesWins) {
    FriendInfo bob = friendNamed("Bob", "TagBtn1");
    FriendMap friends;
    friends[bob.Address] = bob;
    Identity fresh = makeIdentity();
    Identity other = makeIdentity();
    struct Case {
        const char* why;
        std::string code, nickname;
        AddOutcome expected;
    } cases[] = {
        {"empty name beats a wrong code", "nonsense", "", AddOutcome::NicknameEmpty},
        {"name in another case", fresh.code(), "bOB", AddOutcome::NameTaken},
        {"name taken beats a wrong code", "nonsense", "bob", AddOutcome::NameTaken},
        {"no plus", fresh.address + fresh.boxPublicKey, "Carol", AddOutcome::WrongCodeSize},
        {"short key", fresh.address + "+" + fresh.boxPublicKey.substr(1), "Carol",
         AddOutcome::WrongCodeSize},
        {"known address", bob.Address + "+" + other.boxPublicKey, "Carol", AddOutcome::CodeKnown},
        {"known key, new address", other.address + "+" + bob.PublicKey, "Carol",
         AddOutcome::CodeKnown},
        {"extra text after a second plus", fresh.code() + "+extra", "Carol", AddOutcome::Store},
        {"new friend", fresh.code(), "Carol", AddOutcome::Store},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        AddDecision d = decideNewFriend(friends, c.code, c.nickname, "TagBtn3");
        EXPECT_EQ(d.outcome, c.expected);
        if (c.expected == AddOutcome::Store) {
            // Both Store cases use fresh's code and the name Carol, so one candidate fits both:
            // the text after a second plus must not end up in the key. The FriendInfo order is
            // key, name, tag, address.
            EXPECT_EQ(d.candidate,
                      (FriendInfo{fresh.boxPublicKey, "Carol", "TagBtn3", fresh.address}));
        }
    }
}

// The add panel's views with the store component on them.
struct AddPanel {
    // Members are built in this order and destroyed in reverse, so the app comes before root,
    // whose components are given a reference to it.
    std::unique_ptr<AppProcess> app = AppProcess::inMemory(test::builtinContactConfig());
    View root{"root"};
    View& code = ui::input(root, "FriendCodeInput", "", {}, {});
    View& nick = ui::input(root, "NickNameInput", "", {}, {});
    View& info = ui::node(root, "FriendQRinfo");
    View& error = ui::text(info, "ErrorText", "", {}, {});
    View& success = ui::node(root, "SuccessView");
    AddFriendPanel& panel = root.add<AddFriendPanel>(*app);
    SaveFriendData& store = root.add<SaveFriendData>(*app);
    bool inboxRebuilt = false;

    // The components get raw pointers to this object's views and the callback captures this, so an
    // AddPanel has to stay where it was built. The tag preference set here is the one a stored
    // friend receives.
    AddPanel() {
        success.setActive(false);
        panel.FriendQRinfo = &info;
        panel.NickNameInput = &nick;
        store.FriendCodeInput = &code;
        store.NickNameInput = &nick;
        store.SuccessView = &success;
        store.Panel = &panel;
        SaveFriendData::state(*app).inboxRebuilder = [this] { inboxRebuilt = true; };
        app->prefs().SetString(prefkeys::NewFriendTag, "TagBtn2");
    }
    AddOutcome add(const std::string& c, const std::string& n) {
        // The text is set directly and not through setInputText, so the nickname reaches the store
        // exactly as the test gives it.
        code.text = c;
        nick.text = n;
        return store.CreateNewFriend();
    }
    FriendMap file() {
        // Parses the file's text instead of asking for the table in memory, so the result is what
        // was really written.
        return parseFriendList(app->files().readText(SaveFriendData::friendFilePath(*app)));
    }
};

TEST(AddFriend, RefusalShowsOneMessageAndChangesNothing) {
    AddPanel p;
    // Puts the built-in contact into the file first; the name and code refusals below need an
    // entry to collide with.
    SaveFriendData::rebuildFriendFile(*p.app);
    std::string before = p.app->files().readText(SaveFriendData::friendFilePath(*p.app));
    EXPECT_EQ(p.add("wrong", ""), AddOutcome::NicknameEmpty);
    EXPECT_TRUE(p.error.activeSelf());
    EXPECT_EQ(p.error.text, "Nickname empty");
    EXPECT_EQ(p.add(test::builtinContact().code(), "Quorvel"), AddOutcome::NameTaken);
    EXPECT_EQ(p.error.text, "You already have this friend name");
    EXPECT_EQ(p.add("0x1k+abc", "Dora"), AddOutcome::WrongCodeSize);
    EXPECT_EQ(p.error.text, "Wrong code size.");
    // Same code as two steps earlier, but with a free name, so the check gets past the name rule
    // and reaches the code rule.
    EXPECT_EQ(p.add(test::builtinContact().code(), "Dora"), AddOutcome::CodeKnown);
    EXPECT_EQ(p.error.text, "You already have this friend code");
    EXPECT_EQ(p.app->files().readText(SaveFriendData::friendFilePath(*p.app)), before);
    EXPECT_FALSE(p.success.activeSelf());
    EXPECT_FALSE(p.inboxRebuilt);
}

TEST(AddFriend, RefusedForATakenKeyThenStoredWithANewCode) {
    AddPanel p;
    Identity eve = makeIdentity();
    ASSERT_EQ(p.add(eve.code(), "Eve"), AddOutcome::Store);
    Identity other = makeIdentity();
    // A new address does not help when the box key belongs to Eve; hasPubKey records that it was
    // the key that matched.
    EXPECT_EQ(p.add(other.address + "+" + eve.boxPublicKey, "Frank"), AddOutcome::CodeKnown);
    EXPECT_TRUE(SaveFriendData::state(*p.app).hasPubKey);
    EXPECT_EQ(p.add(other.code() + "+ignored", "Frank"), AddOutcome::Store);
    // Each attempt starts with fresh results.
    EXPECT_FALSE(SaveFriendData::state(*p.app).hasPubKey);
    EXPECT_TRUE(SaveFriendData::state(*p.app).isCorrectCode);

    FriendMap f = p.file();
    // Nothing here called rebuildFriendFile, yet the built-in contact is in the file, so adding a
    // friend brings it in.
    ASSERT_EQ(f.size(), 3u);  // built-in contact, Eve, Frank
    EXPECT_EQ(f.at(other.address),
              (FriendInfo{other.boxPublicKey, "Frank", "TagBtn2", other.address}));
    EXPECT_TRUE(p.success.activeSelf());
    EXPECT_TRUE(p.inboxRebuilt);
    EXPECT_TRUE(p.code.text.empty());
    EXPECT_TRUE(p.nick.text.empty());
    EXPECT_EQ(SaveFriendData::displayName(*p.app, other.address), "Frank");
    EXPECT_EQ(SaveFriendData::displayName(*p.app, makeIdentity().address), "Unknown");
}

TEST(AddFriend, NicknameInputKeepsAtMostFifteenCharacters) {
    AddPanel p;
    p.panel.onEnable();
    // Twenty characters go in and fifteen stay, the a-umlaut and then b to o. Counting UTF-8 bytes
    // would stop one letter sooner, since the first character takes two.
    p.nick.setInputText("\u00e4bcdefghijklmnopqrst");
    EXPECT_EQ(p.nick.text, "\u00e4bcdefghijklmno");
    EXPECT_EQ(limitCodePoints("\u674e\u674e\u674e", 2), "\u674e\u674e");
}

}  // namespace
}  // namespace qv
