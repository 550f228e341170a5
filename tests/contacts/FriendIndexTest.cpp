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

}  // namespace
}  // namespace qv
