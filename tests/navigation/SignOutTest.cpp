// Signing out from the settings screen: the confirmation with the key, the
// order of the clearing, the request to forget the push token, the close with
// "Sign Out", and a new account afterwards that finds nothing of the old one.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "contacts/store/SaveFriendData.h"
#include "identity/crypto/Libsodium.h"
#include "identity/keystore/SignUpAndIn.h"
#include "identity/pin/UnlockedIdentity.h"
#include "identity/prefs/PrefKeys.h"
#include "identity/settings/Settings.h"
#include "messaging/MessagingState.h"
#include "messaging/compose/NoteDelivery.h"
#include "platform/storage/Files.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/WriteFaults.h"
#include "scenes/Scenes.h"
#include "server_link/Global.h"
#include "server_link/ServerCommunication.h"
#include "shell/navigation/NextBackButton.h"
#include "shell/signout/TempLogoutBtn.h"
#include "tests/support/BuiltinContact.h"
#include "tests/support/FakeHttpClient.h"
#include "tests/support/FakeWebSocket.h"
#include "tests/support/Phone.h"
#include "tests/support/StartPhone.h"

namespace qv::test {
namespace {

using starttest::kAutoLogin;
using starttest::kWelcome;
const std::string kPopup = "MainCanvas/Settings/SignOutPopup";
const std::string kCard = kPopup + "/Card";

AppConfig config() {
    return builtinContactConfig();
}

// A phone that signs up through the start scene and lands in the main scene
// with a friend, a second wallet and a downloaded note: an account with
// something in every place a sign-out must empty.
class SignedInPhone : public starttest::StartPhone {
  public:
    explicit SignedInPhone(PhoneOptions options = {.config = config()})
        : StartPhone(std::move(options)) {
        app().webSockets = sockets;
        app().http = http;
        app().loop().pollers.push_back([h = http] { h->poll(); });
        sockets->autoAccept = true;
    }

    void signUpToMain(const std::string& pin) {
        open();
        signUp(pin);
        ASSERT_TRUE(enterMainScene());
    }
    void fillAccount() {
        SaveFriendData::SaveNewFriendData(
            app(), {friendOf.boxPublicKey, "Ann", "TagBtn1", friendOf.address});
        ASSERT_TRUE(SignUpAndIn::AddWallet(app(), TestAccount::fresh().seed));
        messageData(app()).push_back({"n", "b", "t", "h", 1});
        notesInFlight(app()).pending.push_back({.to = friendOf.address, .text = "in flight"});
        notesInFlight(app()).unsent.push_back({.to = friendOf.address, .text = "came back"});
    }
    void openSignOut() {
        tap("MainCanvas/BottomBar/SettingsTab");
        tap("MainCanvas/Settings/SettingsMain/SettingsList/SignOutEntry");
        ASSERT_TRUE(shown(kPopup));
    }
    std::string friendFile() { return SaveFriendData::friendFilePath(app()); }

    std::shared_ptr<FakeWebSocketFactory> sockets = std::make_shared<FakeWebSocketFactory>();
    std::shared_ptr<FakeHttpClient> http = std::make_shared<FakeHttpClient>();
    TestAccount friendOf = TestAccount::fresh();
};

// Nothing of an account on the device or in memory; the settings file keeps
// the last address. The start scene has set its first-use switch again.
void expectSignedOut(SignedInPhone& phone, const std::string& oldAddress) {
    AppProcess& app = phone.app();
    EXPECT_EQ(phone.scene(), kStartScene);
    const std::map<std::string, PrefValue> fresh = {{"Vibration", PrefValue(int32_t{2})}};
    EXPECT_EQ(app.prefs().all(), fresh);
    EXPECT_FALSE(phone.app().files().exists(phone.friendFile()));
    EXPECT_EQ(Settings::of(app).getSettingData().clientAddress, oldAddress);
    EXPECT_TRUE(UnlockedIdentity::of(app).MyPrivateKeyMemory.empty());
    EXPECT_TRUE(UnlockedIdentity::of(app).userPin.empty());
    EXPECT_TRUE(SignUpAndIn::of(app).walletKeyDictionary.empty());
    EXPECT_TRUE(SaveFriendData::friends(app).empty());
    EXPECT_TRUE(messageData(app).empty());
    EXPECT_TRUE(notesInFlight(app).pending.empty());
    EXPECT_TRUE(notesInFlight(app).unsent.empty());
    phone.run(1300);
    EXPECT_TRUE(phone.shown(kWelcome));
    EXPECT_FALSE(phone.shown(kAutoLogin));
}

TEST(SignOut, InTheMainSceneClearsEverythingSendsTheClearingRequestAndClosesWithSignOut) {
    for (const std::string token : {"token-1", ""}) {
        SCOPED_TRACE("token '" + token + "'");
        SignedInPhone phone;
        phone.app().state<Global>().setCurrentFcmToken(token);
        phone.signUpToMain("1234");
        phone.fillAccount();
        const std::string address = phone.prefs().GetString(prefkeys::MyAddress);
        const std::string seed = UnlockedIdentity::of(phone.app()).MyPrivateKeyMemory;
        ASSERT_TRUE(phone.app().files().exists(phone.friendFile()));
        FakeWebSocket* socket = phone.sockets->last().get();
        ASSERT_NE(socket, nullptr);

        phone.openSignOut();
        EXPECT_NE(phone.text(kCard + "/Body").find("cannot be restored without its private key"),
                  std::string::npos);
        EXPECT_FALSE(phone.shown(kCard + "/KeyBox"));
        phone.tap(kCard + "/ViewKeyBtn");
        EXPECT_EQ(phone.text(kCard + "/KeyBox/PrivateKeyText"), seed);
        phone.tap(kCard + "/KeyBox/CopyBtn");
        EXPECT_EQ(phone.clipboard().getText(), seed);

        phone.notifications().show("Quorvel", "A note is waiting");  // for the old account
        const size_t requestsBefore = phone.http->requests.size();
        const size_t socketsBefore = phone.sockets->created.size();
        phone.tap(kCard + "/SignOutBtn");
        EXPECT_EQ(phone.sockets->created.size(), socketsBefore);  // no new connection

        EXPECT_TRUE(socket->closeRequested);
        EXPECT_EQ(socket->closeReason, "Sign Out");
        EXPECT_EQ(ServerCommunication::shared(phone.app()).client, nullptr);
        ASSERT_EQ(phone.http->requests.size(), requestsBefore + 1);
        const HttpRequest& clear = phone.http->requests.back();
        EXPECT_EQ(clear.method, "POST");
        EXPECT_TRUE(clear.body.empty());
        EXPECT_EQ(clear.url, ServerCommunication::getConnectionFullUrl(phone.app()) +
                                 "/clearFcmToken?address=" + address + "&token=" + token);
        expectSignedOut(phone, address);
        EXPECT_TRUE(phone.notifications().shown().empty());
    }
}

TEST(SignOut, ANewAccountAfterwardsFindsOnlyTheBuiltInContactAndItsOwnWallet) {
    SignedInPhone phone;
    phone.signUpToMain("1234");
    phone.fillAccount();
    const std::string oldSeed = UnlockedIdentity::of(phone.app()).MyPrivateKeyMemory;
    phone.openSignOut();
    phone.tap(kCard + "/SignOutBtn");
    phone.run(1300);

    phone.signUp("5678");
    ASSERT_TRUE(phone.enterMainScene());

    AppProcess& app = phone.app();
    const std::string newSeed = UnlockedIdentity::of(app).MyPrivateKeyMemory;
    EXPECT_NE(newSeed, oldSeed);
    ASSERT_EQ(SaveFriendData::friends(app).size(), 1u);
    EXPECT_TRUE(SaveFriendData::isBuiltinAddress(app, SaveFriendData::friends(app).begin()->first));
    const auto& wallets = SignUpAndIn::of(app).walletKeyDictionary;
    ASSERT_EQ(wallets.size(), 1u);
    EXPECT_EQ(wallets.begin()->second, newSeed);
    EXPECT_EQ(app.prefs().GetInt(prefkeys::WalletLength), 1);
    EXPECT_TRUE(messageData(app).empty());
    EXPECT_TRUE(notesInFlight(app).pending.empty());
    EXPECT_TRUE(notesInFlight(app).unsent.empty());
    EXPECT_NE(phone.app().files().readText(phone.friendFile()).find(builtinContact().address),
              std::string::npos);
    EXPECT_EQ(phone.app().files().readText(phone.friendFile()).find(phone.friendOf.address),
              std::string::npos);
}

TEST(SignOut, NothingOfTheOldSceneRunsAfterItAndNoReplyReachesTheNewStart) {
    SignedInPhone phone;
    phone.signUpToMain("1234");
    phone.fillAccount();
    AppProcess& app = phone.app();
    bool late = false;
    phone.openSignOut();
    app.scheduler().after(0, [&app, &late] {  // due in the frame of the sign-out
        late = true;
        app.prefs().SetString(prefkeys::FriendAddress, "0x1kstale");
    });
    auto reply = app.whileSameAccount([&late] { late = true; });  // an answer in flight
    phone.tap(kCard + "/SignOutBtn");
    reply();
    EXPECT_FALSE(late);
    EXPECT_EQ(app.prefs().GetString(prefkeys::FriendAddress), "");
}

TEST(SignOut, CancelKeepsEverythingAndWipesTheShownKey) {
    SignedInPhone phone;
    phone.signUpToMain("1234");
    phone.fillAccount();
    const auto prefsBefore = phone.prefs().all();
    const std::string fileBefore = phone.app().files().readText(phone.friendFile());
    FakeWebSocket* socket = phone.sockets->last().get();

    phone.openSignOut();
    phone.tap(kCard + "/ViewKeyBtn");
    phone.tap(kCard + "/CancelBtn");

    EXPECT_FALSE(phone.shown(kPopup));
    EXPECT_TRUE(phone.view(kCard + "/KeyBox/PrivateKeyText").text.empty());
    EXPECT_EQ(phone.scene(), kMainScene);
    EXPECT_EQ(phone.prefs().all(), prefsBefore);
    EXPECT_EQ(phone.app().files().readText(phone.friendFile()), fileBefore);
    EXPECT_FALSE(socket->closeRequested);
    EXPECT_EQ(SaveFriendData::friends(phone.app()).size(), 2u);
    EXPECT_EQ(SignUpAndIn::of(phone.app()).walletKeyDictionary.size(), 2u);
    EXPECT_FALSE(UnlockedIdentity::of(phone.app()).MyPrivateKeyMemory.empty());
    // Opened again, the key is hidden until asked for.
    phone.openSignOut();
    EXPECT_FALSE(phone.shown(kCard + "/KeyBox"));
}

TEST(SignOut, ThatCannotStartSaysSoAndChangesNothing) {
    SignedInPhone phone;
    phone.signUpToMain("1234");
    phone.fillAccount();
    const auto prefsBefore = phone.prefs().all();
    phone.openSignOut();
    dynamic_cast<MemoryPreferenceStore&>(phone.prefs()).failAfter(0);
    phone.tap(kCard + "/SignOutBtn");

    EXPECT_EQ(phone.scene(), kMainScene);
    EXPECT_TRUE(phone.shown(kPopup));
    EXPECT_TRUE(phone.shown(kCard + "/ErrorText"));
    EXPECT_EQ(phone.text(kCard + "/ErrorText"), TempLogoutBtn::kNotStartedText);
    EXPECT_EQ(phone.prefs().all(), prefsBefore);
    EXPECT_TRUE(phone.app().files().exists(phone.friendFile()));
    EXPECT_FALSE(phone.sockets->last()->closeRequested);
    EXPECT_FALSE(UnlockedIdentity::of(phone.app()).MyPrivateKeyMemory.empty());
    EXPECT_EQ(SaveFriendData::friends(phone.app()).size(), 2u);
}

// Every write of the sign-out failing in turn (the store gives out there):
// the mark failing changes nothing and says so; any later failure still signs
// out, and the next start finishes what was left.
TEST(SignOut, EachFailingWriteLeavesTheAccountWholeOrSignsOut) {
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE("failing write " + std::to_string(n));
        SignedInPhone phone;
        phone.signUpToMain("1234");
        phone.fillAccount();
        const std::string address = phone.prefs().GetString(prefkeys::MyAddress);
        const auto prefsBefore = phone.prefs().all();
        phone.openSignOut();
        WriteFaults& faults = *phone.app().writeFaults();
        faults.failWrite(n);
        // The button's operation itself, so that only its own writes are counted.
        phone.view(kCard + "/SignOutBtn").get<NextBackButton>()->LogOut();
        if (!faults.fired()) break;  // past the last write: every point was tried
        faults.failWrite(0);
        phone.frame();
        if (phone.scene() == kMainScene) {
            EXPECT_EQ(n, 1);  // only the mark may stop it
            EXPECT_TRUE(phone.shown(kCard + "/ErrorText"));
            EXPECT_EQ(phone.prefs().all(), prefsBefore);
            EXPECT_TRUE(phone.app().files().exists(phone.friendFile()));
            continue;
        }
        EXPECT_FALSE(prefkeys::hasAccount(phone.prefs()));
        phone.load(kStartScene);  // the next start
        expectSignedOut(phone, address);
    }
    EXPECT_GE(n, 4);  // the mark, the friend file, the preferences at least
}

// A sign-out cut short after each step in turn (a crash: nothing after it
// runs), then the app started again on the same files: either still signed in
// with everything, or fully signed out.
TEST(SignOut, CutShortAtAnyStepTheNextStartIsSignedInOrFullySignedOut) {
    const size_t stepCount = signOutSteps(SignOutPieces{}).size();
    for (size_t done = 0; done <= stepCount; ++done) {
        SCOPED_TRACE("steps done before the crash: " + std::to_string(done));
        TempDir tmp("quorvel-signout");
        const std::string dir = tmp.str();
        std::string address;
        size_t prefCount = 0;
        {
            SignedInPhone phone({.config = config(), .storage = Storage::Disk, .dataDir = dir});
            phone.signUpToMain("1234");
            phone.fillAccount();
            address = phone.prefs().GetString(prefkeys::MyAddress);
            prefCount = phone.prefs().all().size();
            const SignOutPieces pieces = signOutPieces(phone.app());
            const auto steps = signOutSteps(pieces);
            for (size_t i = 0; i < done; ++i) steps[i]();
        }  // the crash
        SignedInPhone again({.config = config(), .storage = Storage::Disk, .dataDir = dir});
        again.load(kStartScene);
        if (done == 0) {
            again.run(1300);
            EXPECT_TRUE(again.shown(kAutoLogin));
            EXPECT_EQ(again.prefs().all().size(), prefCount);
            EXPECT_TRUE(again.app().files().exists(again.friendFile()));
        } else {
            EXPECT_FALSE(prefkeys::hasAccount(again.prefs()));
            expectSignedOut(again, address);
        }
    }
}

}  // namespace
}  // namespace qv::test
