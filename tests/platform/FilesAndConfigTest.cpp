// Whole-file writes are atomic (no temporary left, content replaced whole);
// settings come from a file and flags.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/config/AppConfig.h"
#include "platform/log/Log.h"
#include "platform/storage/Files.h"
#include "tests/support/DeepJson.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

struct FilesTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "quorvel-files-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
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
    files::writeText(file, "{\"short\":1}");
    EXPECT_EQ(files::readText(file), "{\"short\":1}");
    EXPECT_EQ(entries(), std::vector<std::string>{"FriendJson.json"});
    files::writeText(file, "");
    EXPECT_TRUE(files::exists(file));
    EXPECT_EQ(files::readText(file), "");
}

TEST_F(FilesTest, BytesRoundTripAndOwnerOnlyFilesAre0600) {
    std::string file = (dir / "shared img.png").string();
    std::vector<uint8_t> bytes{0x89, 'P', 'N', 'G', 0, 0, 255};
    files::writeBytes(file, bytes, /*ownerOnly=*/true);
    EXPECT_EQ(files::readBytes(file), bytes);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FilesTest, FailuresAreStorageErrorsAndLeaveNothing) {
    EXPECT_THROW(files::readText((dir / "missing").string()), StorageError);
    EXPECT_THROW(files::readBytes((dir / "missing").string()), StorageError);
    EXPECT_THROW(files::writeText((dir / "no/such/dir/f").string(), "x"), StorageError);
    // A directory in the way of the rename: the old content stays, no temporary is left.
    fs::create_directory(dir / "blocked");
    fs::create_directory(dir / "blocked/inner");
    EXPECT_THROW(files::writeText((dir / "blocked").string(), "x"), StorageError);
    EXPECT_EQ(entries(), std::vector<std::string>{"blocked"});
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
    EXPECT_THROW(files::rename(a, b), StorageError);
    files::ensureDirectory((dir / "x/y").string());
    EXPECT_TRUE(fs::is_directory(dir / "x/y"));
}

TEST_F(FilesTest, TheLogGoesToItsFileInOrder) {
    std::string file = (dir / "quorvel.log").string();
    {
        Log log(file);
        log.write("Scroll done");
        log.write("scroll start");
        EXPECT_TRUE(log.contains("Scroll done"));
        EXPECT_FALSE(log.contains("Scroll"));
    }
    EXPECT_EQ(files::readText(file), "Scroll done\nscroll start\n");
}

TEST(AppConfigTest, DefaultsPointAtTheReferenceServerOnLoopback) {
    AppConfig c;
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
    for (const std::string& text :
         {std::string("not json"), std::string("[1]"), std::string(R"({"fixedStepMs":0})"),
          std::string(R"({"fixedStepMs":"x"})"),
          R"({"version":"1","x":)" + testing::deepArray(100000) + "}"})
        EXPECT_THROW(AppConfig::fromJsonText(text), std::invalid_argument) << text.substr(0, 30);
    for (std::vector<std::string> flags : {std::vector<std::string>{"--server"},
                                           {"--fixed-step", "0"},
                                           {"--builtin-contact", "x"},
                                           {"--fixed-step", "abc"}}) {
        AppConfig c;
        EXPECT_ANY_THROW(c.applyFlags(flags)) << flags[0];
    }
}

}  // namespace
}  // namespace qv::test
