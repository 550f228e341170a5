// findFriend by address through the index, as the table changes under it.
#include <gtest/gtest.h>

#include "contacts/store/FriendFile.h"
#include "contacts/store/SaveFriendData.h"
#include "tests/contacts/ContactsFixture.h"

namespace qv {
namespace {

using namespace contacts_test;

// Every friend of the table is found as the table holds it, and an address
// that is not in it is not.
void expectLookupsMatchTheTable(AppProcess& app, const std::vector<std::string>& absent) {
    for (const auto& [address, info] : SaveFriendData::friends(app)) {
        const FriendInfo* f = SaveFriendData::findFriend(app, address);
        ASSERT_NE(f, nullptr) << address;
        EXPECT_EQ(f, &info) << address;
    }
    for (const std::string& a : absent) EXPECT_EQ(SaveFriendData::findFriend(app, a), nullptr) << a;
}

TEST(FriendIndex, LookupsFollowEveryChangeOfTheTable) {
    auto app = AppProcess::inMemory(test::builtinContactConfig());
    std::vector<FriendInfo> people;
    for (const char* name : {"dora", "bob", "Alice", "carol", "erin"})
        people.push_back(friendNamed(name, "TagBtn1"));
    FriendMap start;
    for (size_t i = 0; i < 3; ++i) start[people[i].Address] = people[i];
    app->files().writeText(SaveFriendData::friendFilePath(*app), serializeFriendList(start));
    SaveFriendData::rebuildFriendFile(*app);
    expectLookupsMatchTheTable(*app, {people[3].Address, people[4].Address, ""});

    // Added in its place: the friends after it move one place down.
    SaveFriendData::SaveNewFriendData(*app, people[3]);
    expectLookupsMatchTheTable(*app, {people[4].Address});
    // One removed and another added: the same size, other friends.
    SaveFriendData::RemoveFriendEntry(*app, people[1].Address);
    SaveFriendData::SaveNewFriendData(*app, people[4]);
    ASSERT_EQ(SaveFriendData::friends(*app).size(), 5u);
    expectLookupsMatchTheTable(*app, {people[1].Address});
    // Renamed to the front: the same friends in another order.
    app->prefs().SetString(prefkeys::NewFriendTag, "TagBtn3");
    SaveFriendData::ChangeNickname(*app, people[4].Address, "Aaron");
    expectLookupsMatchTheTable(*app, {people[1].Address});
    EXPECT_EQ(SaveFriendData::findFriend(*app, people[4].Address)->NickName, "Aaron");
    // Appended as a test fixture does, outside the file: found as well.
    SaveFriendData::state(*app).FriendList.append(people[1]);
    expectLookupsMatchTheTable(*app, {});
    // Signed out: nobody left.
    SaveFriendData::resetFriendList(*app);
    EXPECT_EQ(SaveFriendData::findFriend(*app, people[0].Address), nullptr);
}

// The table by itself: friends inserted at places all over the list (their
// hashes merged into the index now and then), one taken back right after a
// merge: every friend is found, none taken back is, the order is as asked.
TEST(FriendTable, ManyInsertsAndUndoneOnesKeepLookupsAndOrder) {
    FriendTable table;
    std::vector<std::string> expected;  // addresses in list order
    for (int i = 0; i < 200; ++i) {
        const std::string address = "addr" + std::to_string(i);
        const size_t place = static_cast<size_t>(i * 37) % (table.size() + 1);
        table.insert(place, {"key", "name " + std::to_string(i), "TagBtn1", address});
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(place), address);
        if (i == 64 || i == 130) {
            table.undoInsert(place);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(place));
        }
    }
    std::vector<std::string> got;
    for (const auto& [address, info] : table) got.push_back(address);
    EXPECT_EQ(got, expected);
    for (const std::string& a : expected) {
        const FriendInfo* f = table.find(a);
        ASSERT_NE(f, nullptr) << a;
        EXPECT_EQ(f->Address, a);
    }
    EXPECT_EQ(table.find("addr64"), nullptr);
    EXPECT_EQ(table.find("addr130"), nullptr);
    EXPECT_EQ(table.find("addr"), nullptr);
    const FriendTable again(table.arranged());
    EXPECT_EQ(serializeFriendList(again), serializeFriendList(table));
    EXPECT_EQ(again.find("addr199"), &again.at("addr199"));
}

}  // namespace
}  // namespace qv
