// The file rules of every rebuild, the built-in contact, and a damaged file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "contacts/store/FriendFile.h"
#include "contacts/store/SaveFriendData.h"
#include "platform/storage/Files.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/DeepJson.h"

namespace qv {
namespace {

using namespace contacts_test;
namespace fs = std::filesystem;

struct Store : ::testing::Test {
    std::unique_ptr<AppProcess> app = AppProcess::inMemory(configWithBuiltin());
    std::string path = SaveFriendData::friendFilePath(*app);
    ~Store() override {
        std::error_code ec;
        fs::remove_all(app->dirs.persistentDataPath, ec);
    }
    FriendInfo builtin() const {
        return {builtinIdentity().boxKey, "quorvel", "QuorvelTag", builtinIdentity().address};
    }
    std::vector<std::string> namesInFile() {
        std::vector<std::string> n;
        for (const auto& [k, v] : parseFriendList(files::readText(path))) n.push_back(v.NickName);
        return n;
    }
    // The old text kept beside a new file holding only the built-in contact.
    void expectSetAside(const std::string& old);
};

TEST_F(Store, FreshInstallMakesTheFileWithOnlyTheBuiltinContactOwnerOnly) {
    ASSERT_FALSE(files::exists(path));
    EXPECT_FALSE(SaveFriendData::rebuildFriendFile(*app));
    FriendMap m = parseFriendList(files::readText(path));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m.at(builtinIdentity().address), builtin());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Store, RebuildOrdersByNicknameAndRestoresAHandEditedBuiltinContact) {
    FriendInfo carol = friendNamed("carol", "TagBtn2"), alice = friendNamed("Alice", "TagBtn0"),
               bob = friendNamed("bob", "TagBtn2");
    FriendMap hand;
    hand[carol.Address] = carol;
    hand[alice.Address] = alice;
    hand[bob.Address] = bob;
    // The built-in entry renamed and re-keyed by hand.
    hand[builtinIdentity().address] = {"00", "zed", "TagBtn1", builtinIdentity().address};
    files::writeText(path, serializeFriendList(hand));

    EXPECT_TRUE(SaveFriendData::rebuildFriendFile(*app));
    EXPECT_EQ(namesInFile(), (std::vector<std::string>{"Alice", "bob", "carol", "quorvel"}));
    EXPECT_EQ(SaveFriendData::friends(*app).at(builtinIdentity().address), builtin());

    // Deleted by hand: put back.
    FriendMap noBuiltin;
    noBuiltin[bob.Address] = bob;
    files::writeText(path, serializeFriendList(noBuiltin));
    SaveFriendData::rebuildFriendFile(*app);
    EXPECT_EQ(namesInFile(), (std::vector<std::string>{"bob", "quorvel"}));
}

TEST_F(Store, DamagedFileIsSetAsideAndTheListRestartsWithTheBuiltinContact) {
    files::writeText(path, "{\"half\":{\"NickName\":\"Ali");
    SaveFriendData::rebuildFriendFile(*app);
    expectSetAside("{\"half\":{\"NickName\":\"Ali");
}

TEST_F(Store, FileNestedPastTheLimitIsSetAsideAsADamagedOne) {
    const std::string deep = "{\"x\":" + testing::deepObject(100000) + "}";
    files::writeText(path, deep);
    SaveFriendData::rebuildFriendFile(*app);
    expectSetAside(deep);
}

void Store::expectSetAside(const std::string& old) {
    EXPECT_EQ(namesInFile(), (std::vector<std::string>{"quorvel"}));
    int setAside = 0;
    for (const auto& e : fs::directory_iterator(app->dirs.persistentDataPath)) {
        std::string name = e.path().filename().string();
        if (name.rfind("FriendJson.json.damaged-", 0) == 0) {
            ++setAside;
            EXPECT_EQ(files::readText(e.path().string()), old);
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
    files::writeText(path, serializeFriendList(m));
    SaveFriendData::rebuildFriendFile(*app);
    EXPECT_EQ(parseFriendList(files::readText(path)).at(odd.Address).Tag, "");
}

TEST(StoreWithoutBuiltin, NoBuiltinContactWhenNotConfiguredAndTheLogSaysSo) {
    auto app = AppProcess::inMemory();
    SaveFriendData::rebuildFriendFile(*app);
    EXPECT_TRUE(SaveFriendData::friends(*app).empty());
    EXPECT_EQ(files::readText(SaveFriendData::friendFilePath(*app)), "{}");
    EXPECT_TRUE(app->log().contains("Built-in contact not configured; no built-in contact shown"));
    std::error_code ec;
    fs::remove_all(app->dirs.persistentDataPath, ec);
}

}  // namespace
}  // namespace qv
