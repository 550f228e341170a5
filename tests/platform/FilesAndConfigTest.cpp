// Whole-file writes are atomic (no temporary left, content replaced whole);
// settings come from a file and flags.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/AppProcess.h"
#include "platform/config/AppConfig.h"
#include "platform/log/Log.h"
#include "platform/storage/FileStore.h"
#include "platform/storage/Files.h"
#include "tests/support/DeepJson.h"
#include "tests/support/TempDir.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Each test works in a temporary directory of its own. tmp is declared before dir because dir is
// initialized from it. entries() lists that directory, so a test can show not only that its file
// is right but also that nothing else was left beside it.
struct FilesTest : ::testing::Test {
    test::TempDir tmp{"quorvel-files"};
    fs::path dir = tmp.path();
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(FilesTest, WritesReplaceTheWholeFileAndLeaveNoTemporaryBehind) {
    std::string file = (dir / "FriendJson.json").string();
    EXPECT_FALSE(files::exists(file));
    files::writeText(file, std::string(10000, 'x'));
    // The second text has 11 characters against 10000 before. Writing over the old file without
    // replacing it would leave the old tail behind.
    files::writeText(file, "{\"short\":1}");
    EXPECT_EQ(files::readText(file), "{\"short\":1}");
    EXPECT_EQ(entries(), std::vector<std::string>{"FriendJson.json"});
    // Writing an empty text still leaves a file, which is different from having none.
    files::writeText(file, "");
    EXPECT_TRUE(files::exists(file));
    EXPECT_EQ(files::readText(file), "");
}

TEST_F(FilesTest, BytesRoundTripAndOwnerOnlyFilesAre0600) {
    std::string file = (dir / "shared img.png").string();
    // The zero bytes would cut the content short if it were handled as a C string anywhere on the
    // way.
    std::vector<uint8_t> bytes{0x89, 'P', 'N', 'G', 0, 0, 255};
    files::writeBytes(file, bytes, /*ownerOnly=*/true);
    EXPECT_EQ(files::readBytes(file), bytes);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FilesTest, FailuresAreStorageErrorsAndLeaveNothing) {
    EXPECT_THROW(files::readText((dir / "missing").string()), StorageError);
    EXPECT_THROW(files::readBytes((dir / "missing").string()), StorageError);
    // Writing does not create missing parent directories; that is what ensureDirectory is for.
    EXPECT_THROW(files::writeText((dir / "no/such/dir/f").string(), "x"), StorageError);
    // A directory in the way of the rename: the old content stays, no temporary is left.
    fs::create_directory(dir / "blocked");
    // With something inside, the target is a non-empty directory, which a rename cannot replace
    // with a file.
    fs::create_directory(dir / "blocked/inner");
    EXPECT_THROW(files::writeText((dir / "blocked").string(), "x"), StorageError);
    EXPECT_EQ(entries(), std::vector<std::string>{"blocked"});
    // Removing what is not there counts as done, unlike reading or renaming it.
    EXPECT_NO_THROW(files::remove((dir / "missing").string()));
}

TEST_F(FilesTest, RenameAndRemove) {
    std::string a = (dir / "a").string(), b = (dir / "b").string();
    files::writeText(a, "A");
    files::rename(a, b);
    EXPECT_FALSE(files::exists(a));
    EXPECT_EQ(files::readText(b), "A");
    files::remove(b);
    EXPECT_FALSE(files::exists(b));
    // The first rename moved a away, so the source is missing now.
    EXPECT_THROW(files::rename(a, b), StorageError);
    // Creates both levels, x and x/y.
    files::ensureDirectory((dir / "x/y").string());
    EXPECT_TRUE(fs::is_directory(dir / "x/y"));
}

// What a kill in the middle of a write leaves ("<target>.tmp-XXXXXX") goes at
// the next start; files that only look alike stay.
TEST_F(FilesTest, StartRemovesTheTemporariesOfInterruptedWritesAndNothingElse) {
    const std::vector<std::string> stale = {"FriendJson.json.tmp-a1B2c3",
                                            "SettingJson.json.tmp-ZZZZZZ"};
    // Only ".tmp-" followed by exactly six characters marks a temporary: "short" has five and
    // "abcdefg" seven.
    const std::vector<std::string> kept = {"FriendJson.json", "notes.tmp-short", "x.tmp-abcdefg",
                                           "FriendJson.json.damaged-17"};
    for (const auto& name : stale) files::writeText((dir / name).string(), "half");
    for (const auto& name : kept) files::writeText((dir / name).string(), "whole");
    fs::create_directory(dir / "cache.tmp-abcdef");  // not a file: left alone
    // The cleanup is part of starting the process on a directory, so nothing else has to be
    // called.
    auto app = AppProcess::onDisk({}, dir.string(), /*virtualClock=*/true);
    std::vector<std::string> want = kept;
    // Besides the kept files, the start itself creates a cache directory, the preferences database
    // and the log.
    want.insert(want.end(), {"cache", "cache.tmp-abcdef", "preferences.sqlite", "quorvel.log"});
    std::sort(want.begin(), want.end());
    // SQLite may keep journal files beside its database while it is open. Names that only begin
    // with preferences.sqlite are left out, so the comparison does not depend on them.
    std::vector<std::string> now;
    for (const auto& name : entries())
        if (name.rfind("preferences.sqlite", 0) != 0 || name == "preferences.sqlite")
            now.push_back(name);
    EXPECT_EQ(now, want);
    for (const auto& name : stale)
        EXPECT_TRUE(app->log().contains("Removed " + name + ", left by an interrupted write"));
}

TEST(MemoryFiles, InMemoryStoreKeepsFilesAndFailsTheChosenWrite) {
    // Shared with the store, so the test can arm a failure after the store has been made.
    auto faults = std::make_shared<WriteFaults>();
    MemoryFileStore store(faults);
    store.writeText("/d/a", "A", /*ownerOnly=*/true);
    store.rename("/d/a", "/d/b");
    EXPECT_FALSE(store.exists("/d/a"));
    EXPECT_EQ(store.readText("/d/b"), "A");
    EXPECT_TRUE(store.entries().at("/d/b").ownerOnly);
    EXPECT_THROW(store.readText("/d/a"), StorageError);
    EXPECT_THROW(store.rename("/d/a", "/d/c"), StorageError);

    faults->failWrite(2);  // the remove passes, the write fails and changes nothing
    // Even a remove that finds nothing counts as an operation, which makes the write below the
    // second one.
    store.remove("/d/missing");
    EXPECT_THROW(store.writeText("/d/b", "B"), StorageError);
    EXPECT_TRUE(faults->fired());
    EXPECT_EQ(store.readText("/d/b"), "A");
    store.writeText("/d/b", "B");  // one failure only
    EXPECT_EQ(store.readText("/d/b"), "B");

    store.writeText("/d/b.tmp-abc123", "half");
    store.writeText("/d/sub/b.tmp-abc123", "other folder");
    // Only the named folder is searched, not those below it, and the names come back without their
    // path.
    EXPECT_EQ(store.removeStaleTemporaries("/d"), std::vector<std::string>{"b.tmp-abc123"});
    EXPECT_TRUE(store.exists("/d/sub/b.tmp-abc123"));
}

TEST(MemoryFiles, AProcessInMemoryTouchesNoDisk) {
    auto app = AppProcess::inMemory();
    SCOPED_TRACE(app->dirs.persistentDataPath);
    EXPECT_TRUE(app->files().exists(app->dirs.persistentDataPath));
    // The data path exists in the store but not on the real disk; the same is checked again for a
    // file written there.
    EXPECT_FALSE(fs::exists(app->dirs.persistentDataPath));
    app->files().writeText(app->dataPath("/FriendJson.json"), "{}");
    EXPECT_FALSE(fs::exists(app->dataPath("/FriendJson.json")));
}

TEST_F(FilesTest, TheLogGoesToItsFileInOrder) {
    std::string file = (dir / "quorvel.log").string();
    {
        // The inner block ends the log's life before its file is read, so nothing it wrote can
        // still be waiting in a buffer.
        Log log(file);
        log.write("Scroll done");
        log.write("scroll start");
        EXPECT_TRUE(log.contains("Scroll done"));
        // contains() looks for a whole line: "Scroll" is only the beginning of one.
        EXPECT_FALSE(log.contains("Scroll"));
    }
    EXPECT_EQ(files::readText(file), "Scroll done\nscroll start\n");
}

TEST(AppConfigTest, DefaultsPointAtTheReferenceServerOnLoopback) {
    AppConfig c;
    // rfind with position 0 tests for a prefix, so the port number is left open.
    EXPECT_EQ(c.messageServerHost.rfind("127.0.0.1:", 0), 0u);
    EXPECT_EQ(c.walletServerUrl.rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(c.fixedStepMs, 20);
}

TEST(AppConfigTest, TheSettingsFileOverridesDefaultsAndFlagsOverrideTheFile) {
    AppConfig c = AppConfig::fromJsonText(
        R"({"messageServerHost":"msg.example:9000","fixedStepMs":10,"version":null})");
    EXPECT_EQ(c.messageServerHost, "msg.example:9000");
    EXPECT_EQ(c.fixedStepMs, 10);
    EXPECT_EQ(c.version, AppConfig().version) << "null keeps the default";
    // Flags that are known are taken out together with their value; everything else comes back in
    // its old order for the caller to handle. The contact flag carries two values in one, split at
    // the plus sign.
    auto rest = c.applyFlags({"--server", "127.0.0.1:1", "--headless", "--wallet-url", "http://w",
                              "--builtin-contact", "0x1kaddr+boxkey", "--fixed-step", "25", "-x"});
    EXPECT_EQ(rest, (std::vector<std::string>{"--headless", "-x"}));
    EXPECT_EQ(c.messageServerHost, "127.0.0.1:1");
    EXPECT_EQ(c.walletServerUrl, "http://w");
    EXPECT_EQ(c.builtinContactAddress, "0x1kaddr");
    EXPECT_EQ(c.builtinContactBoxPublicKey, "boxkey");
    EXPECT_EQ(c.fixedStepMs, 25);
}

TEST(AppConfigTest, BadSettingsAreRefused) {
    // Numbers must be whole and in range before they are narrowed: 4294967297 is 2^32 + 1 and
    // would become 1 in 32 bits, and 10.5 would become 10. The last text is well formed but nested
    // too deeply. Each of them ends in invalid_argument, so a caller needs to handle only one kind
    // of error.
    for (const std::string& text :
         {std::string("not json"), std::string("[1]"), std::string(R"({"fixedStepMs":0})"),
          std::string(R"({"fixedStepMs":"x"})"), std::string(R"({"fixedStepMs":1.09e22})"),
          std::string(R"({"fixedStepMs":10.5})"), std::string(R"({"fixedStepMs":4294967297})"),
          R"({"version":"1","x":)" + testing::deepArray(100000) + "}"})
        EXPECT_THROW(AppConfig::fromJsonText(text), std::invalid_argument) << text.substr(0, 30);
    // In order: a flag without its value, a step of zero, a contact without the plus sign, and a
    // step that is not a number.
    for (std::vector<std::string> flags : {std::vector<std::string>{"--server"},
                                           {"--fixed-step", "0"},
                                           {"--builtin-contact", "x"},
                                           {"--fixed-step", "abc"}}) {
        AppConfig c;
        EXPECT_ANY_THROW(c.applyFlags(flags)) << flags[0];
    }
}

// A bad server or wallet address is refused with a message that names it; a
// value of the wrong type in the settings file names the setting.
TEST(AppConfigTest, ServerAddressesAndSettingTypesAreChecked) {
    // The port must be a whole number from 1 to 65535 with nothing behind it, and the host must be
    // there, without spaces or slashes.
    for (const char* server :
         {"", "host", "host:", ":80", "host:0", "host:65536", "host:8x", "a b:80", "host/x:80"}) {
        AppConfig c;
        // Written out instead of EXPECT_THROW because the message is checked as well: it has to
        // name the flag the user typed.
        try {
            c.applyFlags({"--server", server});
            ADD_FAILURE() << "accepted '" << server << "'";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("--server"), std::string::npos) << e.what();
        }
    }
    for (const char* url : {"", "ftp://w", "http://", "w/wallet", "http://a b/", "http://w:0/"}) {
        AppConfig c;
        EXPECT_THROW(c.applyFlags({"--wallet-url", url}), std::invalid_argument) << url;
    }
    AppConfig ok;
    // The other side of the limits: 65535 is the highest port taken, and https, a port and a path
    // are all fine in a wallet address.
    EXPECT_NO_THROW(ok.applyFlags(
        {"--server", "msg.example:65535", "--wallet-url", "https://w.example:8443/wallet"}));
    // names is the part of the message that has to appear, not the whole of it.
    struct Case {
        const char* text;
        const char* names;
    } cases[] = {{R"({"messageServerHost":8787})", "messageServerHost must be a text"},
                 {R"({"fixedStepMs":"x"})", "fixedStepMs must be a whole number"},
                 {R"({"messageServerHost":"nohost"})", "messageServerHost"}};
    for (const Case& c : cases) {
        try {
            AppConfig::fromJsonText(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace qv::test
