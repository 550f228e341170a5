// The file rules of every rebuild, the built-in contact, and a damaged file.
#include <gtest/gtest.h>

#include <filesystem>

#include "contacts/store/FriendFile.h"
#include "contacts/store/FriendOrdering.h"
#include "contacts/store/SaveFriendData.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/DeepJson.h"
#include "tests/support/FaultLoop.h"
#include "tests/support/MemoryStores.h"

namespace qv {
namespace {

using namespace contacts_test;
namespace fs = std::filesystem;

struct Store : ::testing::Test {
    std::unique_ptr<AppProcess> app = AppProcess::inMemory(test::builtinContactConfig());
    std::string path = SaveFriendData::friendFilePath(*app);
    FriendInfo builtin() const {
        return {test::builtinContact().boxPublicKey, "quorvel", "QuorvelTag",
                test::builtinContact().address};
    }
    std::vector<std::string> namesInFile() {
        std::vector<std::string> n;
        for (const auto& [k, v] : parseFriendList(app->files().readText(path)))
            n.push_back(v.NickName);
        return n;
    }
    // The old text kept beside a new file holding only the built-in contact.
    void expectSetAside(const std::string& old);
};

TEST_F(Store, FreshInstallMakesTheFileWithOnlyTheBuiltinContactOwnerOnly) {
    ASSERT_FALSE(app->files().exists(path));
    EXPECT_FALSE(SaveFriendData::rebuildFriendFile(*app));
    FriendMap m = parseFriendList(app->files().readText(path));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m.at(test::builtinContact().address), builtin());
    EXPECT_TRUE(memoryFiles(*app).entries().at(path).ownerOnly);
}

TEST_F(Store, RebuildOrdersByNicknameAndRestoresAHandEditedBuiltinContact) {
    FriendInfo carol = friendNamed("carol", "TagBtn2"), alice = friendNamed("Alice", "TagBtn0"),
               bob = friendNamed("bob", "TagBtn2");
    FriendMap hand;
    hand[carol.Address] = carol;
    hand[alice.Address] = alice;
    hand[bob.Address] = bob;
    // The built-in entry renamed and re-keyed by hand.
    hand[test::builtinContact().address] = {"00", "zed", "TagBtn1", test::builtinContact().address};
    app->files().writeText(path, serializeFriendList(hand));

    EXPECT_TRUE(SaveFriendData::rebuildFriendFile(*app));
    EXPECT_EQ(namesInFile(), (std::vector<std::string>{"Alice", "bob", "carol", "quorvel"}));
    EXPECT_EQ(SaveFriendData::friends(*app).at(test::builtinContact().address), builtin());

    // Deleted by hand: put back.
    FriendMap noBuiltin;
    noBuiltin[bob.Address] = bob;
    app->files().writeText(path, serializeFriendList(noBuiltin));
    SaveFriendData::rebuildFriendFile(*app);
    EXPECT_EQ(namesInFile(), (std::vector<std::string>{"bob", "quorvel"}));
}

TEST_F(Store, DamagedFileIsSetAsideAndTheListRestartsWithTheBuiltinContact) {
    app->files().writeText(path, "{\"half\":{\"NickName\":\"Ali");
    SaveFriendData::rebuildFriendFile(*app);
    expectSetAside("{\"half\":{\"NickName\":\"Ali");
}

TEST_F(Store, FileNestedPastTheLimitIsSetAsideAsADamagedOne) {
    const std::string deep = "{\"x\":" + testing::deepObject(100000) + "}";
    app->files().writeText(path, deep);
    SaveFriendData::rebuildFriendFile(*app);
    expectSetAside(deep);
}

void Store::expectSetAside(const std::string& old) {
    EXPECT_EQ(namesInFile(), (std::vector<std::string>{"quorvel"}));
    int setAside = 0;
    for (const auto& [file, entry] : memoryFiles(*app).entries()) {
        if (file.rfind(path + ".damaged-", 0) == 0) {
            ++setAside;
            EXPECT_EQ(std::string(entry.bytes->begin(), entry.bytes->end()), old);
        }
    }
    EXPECT_EQ(setAside, 1);
    EXPECT_FALSE(SaveFriendData::state(*app).pendingNotice.empty());
    bool logged = false;
    for (const auto& line : app->log().lines())
        logged = logged || line.find("Friend file unreadable") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(Store, UnknownTagIsKeptInTheFile) {
    FriendInfo odd = friendNamed("odd", "");
    FriendMap m;
    m[odd.Address] = odd;
    app->files().writeText(path, serializeFriendList(m));
    SaveFriendData::rebuildFriendFile(*app);
    EXPECT_EQ(parseFriendList(app->files().readText(path)).at(odd.Address).Tag, "");
}

// A rebuild of a file this process wrote neither writes it again nor reads
// it; a file changed by anyone else is read again.
TEST_F(Store, RebuildLeavesItsOwnFileAloneAndReadsAnOutsideChange) {
    SaveFriendData::SaveNewFriendData(*app, friendNamed("bob", "TagBtn1"));
    const uint64_t written = app->files().stamp(path);
    ASSERT_NE(written, 0u);
    EXPECT_TRUE(SaveFriendData::rebuildFriendFile(*app));
    EXPECT_EQ(app->files().stamp(path), written);

    FriendInfo zed = friendNamed("zed", "TagBtn0");
    FriendMap outside;
    outside[zed.Address] = zed;
    app->files().writeText(path, serializeFriendList(outside));
    SaveFriendData::rebuildFriendFile(*app);
    EXPECT_EQ(namesInFile(), (std::vector<std::string>{"zed", "quorvel"}));
    EXPECT_EQ(SaveFriendData::friends(*app).size(), 2u);

    // Removed from outside: the next rebuild starts again from the built-in contact.
    app->files().remove(path);
    EXPECT_FALSE(SaveFriendData::rebuildFriendFile(*app));
    EXPECT_EQ(namesInFile(), (std::vector<std::string>{"quorvel"}));
}

// A friend added to a table in file order goes where a full sort puts it:
// among equal names after the older ones, the built-in contact still last.
TEST_F(Store, AddedFriendTakesItsPlaceAsAFullSortWould) {
    SaveFriendData::rebuildFriendFile(*app);
    FriendMap expected = SaveFriendData::friends(*app).arranged();
    for (const char* name :
         {"carol", "Alice", "bob", "Bob", "Émile", "zed", "alice", "0day", "carol", "Борис", "李雷",
          "Ωμέγα", "борис", "さくら", "سارة", "Борис"}) {
        FriendInfo f = friendNamed(name, "TagBtn0");
        SaveFriendData::SaveNewFriendData(*app, f);
        expected[f.Address] = f;
    }
    std::vector<std::string> want, got;
    FriendMap full = ArrangingList(expected);
    for (const auto& [k, v] : full)
        if (k != test::builtinContact().address) want.push_back(k);
    want.push_back(test::builtinContact().address);
    for (const auto& [k, v] : SaveFriendData::friends(*app)) got.push_back(k);
    EXPECT_EQ(got, want);
    EXPECT_EQ(serializeFriendList(SaveFriendData::friends(*app)), app->files().readText(path));
}

// A write that fails takes the new friend out again: the table, its order,
// the lookups and the file are as they were, and the next add goes through
// to the same place.
TEST_F(Store, AFailedWriteLeavesTheTableAndTheFileAsTheyWere) {
    SaveFriendData::rebuildFriendFile(*app);
    for (const char* name : {"bob", "Alice", "erin", "carol"})
        SaveFriendData::SaveNewFriendData(*app, friendNamed(name, "TagBtn1"));
    const std::string text = app->files().readText(path);
    const FriendMap before = SaveFriendData::friends(*app).arranged();
    const FriendInfo dan = friendNamed("Dan", "TagBtn1");  // between carol and erin

    test::armWriteFault(*app, 1);
    EXPECT_THROW(SaveFriendData::SaveNewFriendData(*app, dan), StorageError);
    EXPECT_EQ(app->files().readText(path), text);
    EXPECT_EQ(SaveFriendData::friends(*app).arranged(), before);
    EXPECT_EQ(serializeFriendList(SaveFriendData::friends(*app)), text);
    EXPECT_EQ(SaveFriendData::findFriend(*app, dan.Address), nullptr);
    for (const auto& [address, info] : before)
        EXPECT_EQ(SaveFriendData::findFriend(*app, address),
                  &SaveFriendData::friends(*app).at(address));
    EXPECT_TRUE(SaveFriendData::tableIsFile(*app));

    SaveFriendData::SaveNewFriendData(*app, dan);
    EXPECT_EQ(namesInFile(),
              (std::vector<std::string>{"Alice", "bob", "carol", "Dan", "erin", "quorvel"}));
    EXPECT_EQ(serializeFriendList(SaveFriendData::friends(*app)), app->files().readText(path));
    EXPECT_EQ(*SaveFriendData::findFriend(*app, dan.Address), dan);
}

// A table too large to parse within a frame: n friends, in reverse order.
FriendMap largeTable(int n) {
    FriendMap m;
    auto& members = static_cast<FriendMap::Container&>(m);
    for (int i = n; i > 0; --i) {
        const std::string n3 = std::to_string(1000 + i);
        const std::string a = "0x1k" + std::string(40, 'a') + n3;
        members.emplace_back(a, FriendInfo{std::string(64, 'b'), "friend " + n3, "TagBtn2", a});
    }
    return m;
}

// A large file is read on a worker that starts after the frame that asked
// for it; whoever needs the table first waits and gets the file's table, in
// order, the file rewritten so. Needed before the worker starts, it is read
// there and then.
TEST_F(Store, LargeFileIsReadBehindTheFrameAndIsThereWhenFirstNeeded) {
    const FriendMap big = largeTable(500);
    const std::string text = serializeFriendList(big);
    ASSERT_GT(text.size(), 64u * 1024);
    for (bool workerStarted : {true, false}) {
        SCOPED_TRACE(workerStarted ? "worker started" : "needed first");
        app = AppProcess::inMemory(test::builtinContactConfig());
        app->files().writeText(path, text);
        SaveFriendData::beginLoading(*app);
        EXPECT_TRUE(SaveFriendData::isLoading(*app));
        if (workerStarted) app->loop().frame(16);
        const FriendInfo* f = SaveFriendData::findFriend(*app, big.begin()->first);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(*f, big.begin()->second);
        EXPECT_FALSE(SaveFriendData::isLoading(*app));
        EXPECT_EQ(SaveFriendData::friends(*app).size(), 501u);
        EXPECT_TRUE(isArranged(SaveFriendData::friends(*app).arranged(), builtin()));
        EXPECT_EQ(serializeFriendList(SaveFriendData::friends(*app)), app->files().readText(path));
        EXPECT_TRUE(SaveFriendData::tableIsFile(*app));
        app->loop().frame(16);  // the worker's rebuild: nothing left to do
        EXPECT_EQ(SaveFriendData::friends(*app).size(), 501u);
    }
}

// While the worker reads: the file replaced from outside is read again, a
// damaged one is set aside, and a sign-out drops what the worker read.
TEST_F(Store, WhatHappensToTheFileWhileTheWorkerReads) {
    const std::string text = serializeFriendList(largeTable(500));
    auto startWorker = [&] {
        app = AppProcess::inMemory(test::builtinContactConfig());
        app->files().writeText(path, text);
        SaveFriendData::beginLoading(*app);
        app->loop().frame(16);
    };

    startWorker();
    FriendInfo zed = friendNamed("zed", "TagBtn0");
    FriendMap outside;
    outside[zed.Address] = zed;
    app->files().writeText(path, serializeFriendList(outside));
    EXPECT_EQ(SaveFriendData::friends(*app).size(), 2u);
    EXPECT_EQ(namesInFile(), (std::vector<std::string>{"zed", "quorvel"}));

    const std::string damaged = text.substr(0, text.size() - 2);
    app = AppProcess::inMemory(test::builtinContactConfig());
    app->files().writeText(path, damaged);
    SaveFriendData::beginLoading(*app);
    app->loop().frame(16);
    SaveFriendData::friends(*app);
    expectSetAside(damaged);

    startWorker();
    const uint64_t stamp = app->files().stamp(path);
    app->forgetAccount();
    app->loop().frame(16);
    EXPECT_TRUE(SaveFriendData::state(*app).FriendList.empty());
    EXPECT_FALSE(SaveFriendData::isLoading(*app));
    EXPECT_EQ(app->files().stamp(path), stamp) << "the file is left as it was";
}

TEST(StoreWithoutBuiltin, NoBuiltinContactWhenNotConfiguredAndTheLogSaysSo) {
    auto app = AppProcess::inMemory();
    SaveFriendData::rebuildFriendFile(*app);
    EXPECT_TRUE(SaveFriendData::friends(*app).empty());
    EXPECT_EQ(app->files().readText(SaveFriendData::friendFilePath(*app)), "{}");
    EXPECT_TRUE(app->log().contains("Built-in contact not configured; no built-in contact shown"));
}

}  // namespace
}  // namespace qv
