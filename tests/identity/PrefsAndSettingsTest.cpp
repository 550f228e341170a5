// Preference keys, the settings file and the local half of sign-out.
#include <gtest/gtest.h>

#include <set>

#include "identity/prefs/PrefKeys.h"
#include "identity/prefs/SignOutClearing.h"
#include "identity/settings/Settings.h"
#include "platform/storage/Files.h"
#include "tests/identity/TempApp.h"

namespace qv {
namespace {

using testing_identity::TempApp;

// Checks how the app's local state is named, stored and cleared, using a fresh in-memory process
// for each test that touches storage. Preferences hold the account, the wallet slots and the
// switches, while one JSON file holds the client address and has its own lifetime. Sign-out first
// stores a pending mark, then runs the two reset callbacks and deletes the friend file and the
// preferences, but leaves the settings file alone. If it is cut short, the mark stays behind and
// completePendingSignOut finishes the work later.
TEST(PrefKeys, NamesAreUniqueAndSlotKeysAreDecimal) {
    std::set<std::string_view> names;
    // insert reports false in second when the name is already in the set, so two keys that would
    // overwrite each other's value show up here, with the name printed.
    for (const auto& k : prefkeys::all) EXPECT_TRUE(names.insert(k.name).second) << k.name;
    EXPECT_EQ(prefkeys::WalletKey(1), "WalletKey1");
    EXPECT_EQ(prefkeys::WalletName(10), "WalletName10");
    EXPECT_EQ(prefkeys::WalletLength.type, prefkeys::Type::Int);
    EXPECT_EQ(prefkeys::MyPIN.type, prefkeys::Type::String);
}

// A switch has three stored states: absent, which is neither of the other two, Off as 1 and On as
// 2. firstUseSwitch writes On for the absent one and returns a stored Off untouched.
TEST(PrefKeys, FirstUseTurnsOnlyNeverSetIntoOn) {
    TempApp app;
    PreferenceStore& prefs = app->prefs();
    EXPECT_EQ(prefkeys::firstUseSwitch(prefs, prefkeys::Vibration), prefkeys::On);
    EXPECT_EQ(prefs.GetInt(prefkeys::Vibration), 2);
    prefs.SetInt(prefkeys::PushNotification, prefkeys::Off);
    EXPECT_EQ(prefkeys::firstUseSwitch(prefs, prefkeys::PushNotification), prefkeys::Off);
    EXPECT_EQ(prefs.GetInt(prefkeys::PushNotification), 1);
}

TEST(PrefKeys, AccountNeedsBothPinAndKey) {
    TempApp app;
    PreferenceStore& prefs = app->prefs();
    EXPECT_FALSE(prefkeys::hasAccount(prefs));
    prefs.SetString(prefkeys::MyPrivateKey, "enc");
    EXPECT_FALSE(prefkeys::hasAccount(prefs));
    prefs.SetString(prefkeys::MyPIN, "pin");
    EXPECT_TRUE(prefkeys::hasAccount(prefs));
    prefs.SetString(prefkeys::MyPIN, "");  // a pasted key clears the PIN this way
    EXPECT_FALSE(prefkeys::hasAccount(prefs));
    prefs.SetString(prefkeys::MyPIN, "pin");
    // Both the PIN and the key are present here, so the pending mark alone makes the account count
    // as gone.
    prefs.SetInt(prefkeys::SignOutPending, 1);  // a sign-out under way
    EXPECT_FALSE(prefkeys::hasAccount(prefs));
}

TEST(Settings, FirstReadMakesTheFileWithANullAddress) {
    TempApp app;
    Settings settings = Settings::of(*app);
    EXPECT_EQ(settings.path(), app->dirs.persistentDataPath + "/SettingJson.json");
    EXPECT_FALSE(settings.isSettingDataExist());
    SettingData data = settings.getSettingData();
    EXPECT_FALSE(data.clientAddress.has_value());
    EXPECT_TRUE(settings.isSettingDataExist());
    EXPECT_EQ(app->files().readText(settings.path()), "{\"clientAddress\":null}");
}

TEST(Settings, StoringAnAddressRewritesTheWholeFile) {
    TempApp app;
    Settings settings = Settings::of(*app);
    settings.setAddressAndSave("0x1kfirst");
    settings.setAddressAndSave("0x1ksecond");
    EXPECT_EQ(app->files().readText(settings.path()), "{\"clientAddress\":\"0x1ksecond\"}");
    EXPECT_EQ(settings.getSettingData().clientAddress, "0x1ksecond");
}

TEST(Settings, UnparsableFileIsAnErrorAndLeftAsItIs) {
    TempApp app;
    Settings settings = Settings::of(*app);
    // The inputs fail for different reasons: broken syntax, an array instead of an object, a
    // number as the address, and no text. An empty file is not treated like a missing one, which a
    // read would create.
    for (const char* bad : {"{not json", "[1,2]", "{\"clientAddress\":5}", ""}) {
        app->files().writeText(settings.path(), bad);
        EXPECT_THROW(settings.getSettingData(), SettingsFileError) << bad;
        EXPECT_THROW(settings.setAddressAndSave("0x1k"), SettingsFileError) << bad;
        EXPECT_EQ(app->files().readText(settings.path()), bad);
    }
}

TEST(SignOutClearing, ClearsInOrderAndKeepsTheSettingsFile) {
    TempApp app;
    PreferenceStore& prefs = app->prefs();
    prefs.SetString(prefkeys::MyPIN, "pin");
    prefs.SetString(prefkeys::MyPrivateKey, "key");
    prefs.SetInt(prefkeys::WalletLength, 2);
    prefs.SetString(prefkeys::WalletKey(2), "k2");
    prefs.SetInt(prefkeys::Vibration, 2);
    const std::string friendFile = app->dataPath("/FriendJson.json");
    app->files().writeText(friendFile, "{}");
    Settings::of(*app).setAddressAndSave("0x1kold");

    std::vector<std::string> order;
    SignOutPieces pieces;
    // The callbacks run inside clearLocalStateForSignOut, so their checks see the half-cleared
    // state that is gone once the call returns.
    pieces.resetFriendList = [&] {
        order.push_back("friends");
        EXPECT_EQ(prefs.GetInt(prefkeys::SignOutPending), 1);  // marked before anything goes
    };
    pieces.resetPinPad = [&] {
        order.push_back("pinpad");
        EXPECT_TRUE(app->files().exists(friendFile));  // the file goes only after the pad
    };
    pieces.friendFilePath = friendFile;
    pieces.files = &app->files();
    pieces.prefs = &prefs;
    clearLocalStateForSignOut(pieces);

    EXPECT_EQ(order, (std::vector<std::string>{"friends", "pinpad"}));
    EXPECT_FALSE(app->files().exists(friendFile));
    EXPECT_TRUE(prefs.all().empty());
    EXPECT_EQ(prefs.GetString(prefkeys::MyPIN), "");
    EXPECT_EQ(prefs.GetInt(prefkeys::WalletLength), 0);
    EXPECT_EQ(Settings::of(*app).getSettingData().clientAddress, "0x1kold");
}

TEST(SignOutClearing, AFailingStepStillDeletesTheKeysAndLeavesTheRestForTheNextStart) {
    TempApp app;
    PreferenceStore& prefs = app->prefs();
    prefs.SetString(prefkeys::MyPIN, "pin");
    prefs.SetString(prefkeys::MyPrivateKey, "key");
    const std::string friendFile = app->dataPath("/FriendJson.json");
    app->files().writeText(friendFile, "{}");
    SignOutPieces pieces;
    // Both reset callbacks stay unset, and the clearing still gets as far as the file step.
    pieces.friendFilePath = friendFile;
    pieces.files = &app->files();
    pieces.prefs = &prefs;
    app->writeFaults()->failWrite(2);  // the mark is stored, the friend file stays
    EXPECT_THROW(clearLocalStateForSignOut(pieces), StorageError);
    EXPECT_EQ(prefs.all().size(), 1u);  // only the pending mark
    EXPECT_FALSE(prefkeys::hasAccount(prefs));

    EXPECT_TRUE(app->files().exists(friendFile));

    app->writeFaults()->failWrite(1);
    // The friend file still cannot go, so the mark has to survive this attempt too, or the next
    // start would not know to try again.
    EXPECT_THROW(completePendingSignOut(app->files(), friendFile, prefs), StorageError);
    EXPECT_EQ(prefs.GetInt(prefkeys::SignOutPending), 1);  // still stuck
    // The fault set by failWrite(1) was used up by the attempt before, so this one finishes. True
    // means a pending sign-out was completed, false that there was none.
    EXPECT_TRUE(completePendingSignOut(app->files(), friendFile, prefs));
    EXPECT_FALSE(app->files().exists(friendFile));
    EXPECT_TRUE(prefs.all().empty());
    EXPECT_FALSE(completePendingSignOut(app->files(), friendFile, prefs));  // nothing pending
}

TEST(SignOutClearing, AMarkThatCannotBeStoredChangesNothing) {
    TempApp app;
    MemoryPreferenceStore& prefs = app.memoryPrefs();
    prefs.SetString(prefkeys::MyPIN, "pin");
    prefs.SetString(prefkeys::MyPrivateKey, "key");
    const std::string friendFile = app->dataPath("/FriendJson.json");
    app->files().writeText(friendFile, "{}");
    bool friendsReset = false;
    SignOutPieces pieces;
    pieces.resetFriendList = [&] { friendsReset = true; };
    pieces.friendFilePath = friendFile;
    pieces.files = &app->files();
    pieces.prefs = &prefs;
    // Without a stored mark there would be nothing to resume from, so the sign-out stops before
    // its first callback and reports its own exception type instead of StorageError.
    prefs.failAfter(0);
    EXPECT_THROW(clearLocalStateForSignOut(pieces), SignOutNotStarted);
    EXPECT_FALSE(friendsReset);
    EXPECT_TRUE(app->files().exists(friendFile));
    EXPECT_TRUE(prefkeys::hasAccount(prefs));
}

}  // namespace
}  // namespace qv
