// The command line of quorvel: defaults, the settings file, flags, and errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/driver/AppArgs.h"

namespace qv::driver {
namespace {

// Passed as the file reader. It throws on any use, so the tests without --config also prove that
// no settings file is read.
std::string noFile(const std::string& path) {
    throw std::runtime_error("cannot read " + path);
}

TEST(AppArgsTest, HeadlessDefaultsToTheVirtualClockAndAWindowToTheRealOne) {
    AppArgs h = parseAppArgs({"--headless"}, noFile);
    EXPECT_TRUE(h.headless);
    EXPECT_TRUE(h.virtualClock);
    EXPECT_EQ(h.phone, 1);
    // Compared with a fresh AppConfig, so the test still holds when the default host changes.
    EXPECT_EQ(h.config.messageServerHost, AppConfig().messageServerHost);
    AppArgs w = parseAppArgs({}, noFile);
    EXPECT_FALSE(w.headless);
    EXPECT_FALSE(w.virtualClock);
    EXPECT_FALSE(parseAppArgs({"--headless", "--clock", "real"}, noFile).virtualClock);
}

// The host is given in both the file and a flag, and the flag wins. The wallet URL is only in the
// file, so its survival shows that flags replace single values and not the whole configuration.
TEST(AppArgsTest, FlagsOverrideTheSettingsFileWhichOverridesDefaults) {
    auto read = [](const std::string& path) -> std::string {
        EXPECT_EQ(path, "/etc/q.json");
        return R"({"messageServerHost":"file:1","walletServerUrl":"http://file/w"})";
    };
    AppArgs a =
        parseAppArgs({"--headless", "--config", "/etc/q.json", "--server", "flag:2", "--data-dir",
                      "/d", "--script", "s.txt", "--phone", "2", "--fixed-step", "10"},
                     read);
    EXPECT_EQ(a.config.messageServerHost, "flag:2");
    EXPECT_EQ(a.config.walletServerUrl, "http://file/w");
    EXPECT_EQ(a.config.fixedStepMs, 10);
    EXPECT_EQ(a.dataDir, "/d");
    EXPECT_EQ(a.script, "s.txt");
    EXPECT_EQ(a.phone, 2);
}

// Each row holds one mistake. Some depend on context: the virtual clock is refused only because
// --headless is absent, and the missing file counts as a usage error although the reader throws a
// runtime_error. A fixed step of 5000 is refused, while the test above accepts 10.
TEST(AppArgsTest, MistakesAreUsageErrors) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--headless", "--clock", "fast"},
             {"--clock", "virtual"},
             {"--headless", "--bogus"},
             {"--headless", "--server"},
             {"--headless", "--phone", "0"},
             {"--headless", "--phone", "x"},
             {"--headless", "--fixed-step", "5000"},
             {"--headless", "--config", "/missing.json"},
             {"--headless", "--data-dir", ""},
         }) {
        EXPECT_THROW(parseAppArgs(args, noFile), UsageError) << ::testing::PrintToString(args);
    }
}

// The dash is kept as the script name as it stands.
TEST(AppArgsTest, AWindowPlaysAScriptOnTheRealClock) {
    AppArgs a = parseAppArgs({"--script", "-", "--phone", "2"}, noFile);
    EXPECT_FALSE(a.headless);
    EXPECT_EQ(a.script, "-");
    EXPECT_FALSE(a.virtualClock);
}

// The environment values are passed in, so the result does not depend on the machine. An empty XDG
// value counts as unset and falls back to the home directory; with neither, the path is relative
// to the working directory.
TEST(AppArgsTest, TheDefaultDataDirectoryFollowsXdg) {
    EXPECT_EQ(defaultDataDir(1, "/x", "/home/u"), "/x/quorvel/phone1");
    EXPECT_EQ(defaultDataDir(2, nullptr, "/home/u"), "/home/u/.local/share/quorvel/phone2");
    EXPECT_EQ(defaultDataDir(1, "", "/home/u"), "/home/u/.local/share/quorvel/phone1");
    EXPECT_EQ(defaultDataDir(1, nullptr, nullptr), "./quorvel/phone1");
}

}  // namespace
}  // namespace qv::driver
