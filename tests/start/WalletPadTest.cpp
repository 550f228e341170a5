// The PIN pad in wallet mode, confirming a payment, and the check that a PIN
// really opens the account (not merely decrypts without an error).
#include <gtest/gtest.h>

#include "identity/pin/PinCheck.h"
#include "identity/pin/PinConfirmedSend.h"
#include "identity/pin/PinNumberView.h"
#include "identity/pin/PinThrottle.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/engine/Ui.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "scenes/start/PinPadLayout.h"
#include "tests/support/StartPhone.h"

namespace qv::starttest {
namespace {

using namespace prefkeys;

// Stands in for the payment: SendToken only counts, so a test can tell one send from none or from
// two. Being a Component lets it sit on the WalletMain view, where sends() finds it again.
struct RecordingSend : Component, PinConfirmedSend {
    void SendToken() override { ++sends; }
    int sends = 0;
};

// Keeps the texts in the order they came, so the tests check both how often the pop-up opened and
// what it said.
struct RecordingWalletLink : WalletLink {
    void showWalletPopUp(const std::string& text) override { popups.push_back(text); }
    std::vector<std::string> popups;
};

constexpr int kWalletScene = 7;
const std::string kPad = "Wallet/PinPad";

// Each test gets a fresh phone whose account opens with 2468, showing a scene that holds just the
// wallet pad and the views it works on. The tests then type on the pad and read the counters of
// the two recorders.
class WalletPad : public ::testing::Test {
  protected:
    // The account, the wallet link and the scene are all in place before load() at the end,
    // because loading is what brings the pad up.
    void SetUp() override {
        phone.storeAccount("2468");
        phone.store().wallet = link;
        phone.app().scenes().registerScene(kWalletScene, [](View& root, AppProcess& app) {
            View& wallet = ui::node(root, "Wallet");
            View& walletMain = ui::node(wallet, "WalletMain");
            walletMain.add<RecordingSend>();
            View& loading = ui::node(wallet, "loadingPopup");
            // Hidden at first, so finding it shown later proves that the pad opened it.
            loading.setActive(false);
            pinpadlayout::PadViews views = pinpadlayout::build(wallet, "PinPad");
            auto& pad = views.pad->add<PinNumberView>(app);
            // The pad is wired by hand here, and completely, before its keys are bound. The
            // pointers lead to nodes of the scene's tree, not to the local references, so they
            // outlive this function.
            pad.EnterVerifyPin = views.prompt;
            pad.dots = views.dots;
            pad.isWallet = true;
            pad.loadingPopup = &loading;
            pad.WalletMain = &walletMain;
            pinpadlayout::bindKeys(views, pad);
        });
        phone.load(kWalletScene);
    }
    // Looks the recorder up on each call and uses it unchecked, so the wallet scene must still be
    // the loaded one.
    int sends() { return phone.view("Wallet/WalletMain").get<RecordingSend>()->sends; }

    StartPhone phone;
    std::shared_ptr<RecordingWalletLink> link = std::make_shared<RecordingWalletLink>();
};

// Four wrong PINs open nothing, the fifth opens the pop-up, and a sixth entry leaves the number at
// one.
TEST_F(WalletPad, FifthWrongPinSinceShownOpensThePopUpOnce) {
    for (int i = 1; i <= 4; ++i) phone.digits(kPad, "1111");
    EXPECT_TRUE(link->popups.empty());
    EXPECT_EQ(phone.prompt(kPad), "PIN wrong. Please try again");
    phone.digits(kPad, "1111");
    ASSERT_EQ(link->popups.size(), 1u);
    EXPECT_EQ(link->popups[0], "PIN Wrong. Please re-try.");
    phone.digits(kPad, "1111");
    EXPECT_EQ(link->popups.size(), 1u);
    EXPECT_EQ(sends(), 0);

    // Shown again, the count of the pop-up starts over (the waits of the
    // pads are cleared here as a right PIN elsewhere would).
    recordPinTry(phone.prefs(), true, phone.app().clock().unixMs());
    // Hiding and showing the view is what restarts the count: four more wrong PINs leave the
    // pop-ups at 1 and the fifth makes it 2, so the earlier entries no longer count.
    phone.view(kPad).setActive(false);
    phone.view(kPad).setActive(true);
    EXPECT_EQ(phone.prompt(kPad), "Enter PIN");
    for (int i = 1; i <= 4; ++i) phone.digits(kPad, "1111");
    EXPECT_EQ(link->popups.size(), 1u);
    phone.digits(kPad, "1111");
    EXPECT_EQ(link->popups.size(), 2u);
}

TEST_F(WalletPad, WrongPinsMakeItWaitAsTheUnlockPadDoes) {
    for (int i = 1; i <= 5; ++i) phone.digits(kPad, "1111");
    EXPECT_EQ(phone.prompt(kPad), "Too many wrong PINs. Try again in 30 s");
    // This is the right PIN, so only the wait can be what holds the payment back.
    phone.digits(kPad, "2468");
    EXPECT_EQ(sends(), 0) << "no payment while it waits";
    // Runs for the 30 s that the prompt announced. The prompt must then return without a key being
    // pressed, and the same PIN now sends once.
    phone.run(30000);
    EXPECT_EQ(phone.prompt(kPad), "Enter PIN");
    phone.digits(kPad, "2468");
    EXPECT_EQ(sends(), 1);
}

// Besides the single send, the loading view must open and the entered digits must be gone from the
// shared entry state.
TEST_F(WalletPad, RightPinSendsThePreparedPayment) {
    phone.digits(kPad, "2468");
    EXPECT_EQ(sends(), 1);
    EXPECT_TRUE(phone.shown("Wallet/loadingPopup"));
    EXPECT_TRUE(PinEntryState::of(phone.app()).pinnumA.empty());
    EXPECT_TRUE(link->popups.empty());
}

// A PIN under which the stored texts decrypt without an error, but into
// another PIN: a decryption without error alone would have let it through.
TEST_F(WalletPad, APinThatMerelyDecryptsIsRefused) {
    // The seed is the account's own and both texts open with 1111; only the stored PIN, which
    // still reads 2468, disagrees with what was typed. A refusal therefore has to come from
    // comparing those two.
    PreferenceStore& p = phone.prefs();
    const std::string seed = Libsodium::DecryptSeed(p.GetString(MyPrivateKey), "2468");
    p.SetString(MyPIN, Libsodium::EncryptString("2468", "1111"));
    p.SetString(MyPrivateKey, Libsodium::EncryptString(seed, "1111"));
    EXPECT_FALSE(openAccountWithPin(p, "1111"));
    phone.digits(kPad, "1111");
    EXPECT_EQ(sends(), 0);
    EXPECT_EQ(phone.prompt(kPad), "PIN wrong. Please try again");
}

TEST(PinCheck, UnlockRefusesAPinThatMerelyDecrypts) {
    StartPhone phone;
    phone.storeAccount("2468");
    PreferenceStore& p = phone.prefs();
    const std::string seed = Libsodium::DecryptSeed(p.GetString(MyPrivateKey), "2468");
    p.SetString(MyPIN, Libsodium::EncryptString("2468", "1111"));
    p.SetString(MyPrivateKey, Libsodium::EncryptString(seed, "1111"));
    phone.open();
    phone.digits(kUnlockPad, "1111");
    EXPECT_EQ(phone.prompt(kUnlockPad), "PIN wrong. Please try again");
    EXPECT_FALSE(phone.unlocked().unlocked());
    // Leaves time for a scene change that a wrongly accepted PIN would start, so the last check
    // does not pass merely because it came too early.
    phone.run(2000);
    EXPECT_EQ(phone.scene(), kStartScene);
}

TEST(PinCheck, AcceptsOnlyWhenPinSeedAndPublicKeyAgree) {
    StartPhone phone;
    phone.storeAccount("1357");
    PreferenceStore& p = phone.prefs();
    const std::string seed = Libsodium::DecryptSeed(p.GetString(MyPrivateKey), "1357");
    EXPECT_EQ(openAccountWithPin(p, "1357"), seed);
    EXPECT_FALSE(openAccountWithPin(p, "7531"));

    // A stored key that is not a seed under the PIN (as a faulty write could leave).
    MemoryPreferenceStore garbage;
    // The PIN text and the public key are copied as they are and stay right for 1357, which leaves
    // the private key as the only cause of the refusals below.
    garbage.SetString(MyPIN, p.GetString(MyPIN));
    garbage.SetString(MyPublicKey, p.GetString(MyPublicKey));
    garbage.SetString(MyPrivateKey, Libsodium::EncryptString("not a seed", "1357"));
    EXPECT_FALSE(openAccountWithPin(garbage, "1357"));
    garbage.SetString(MyPrivateKey, Libsodium::EncryptString(std::string(64, 'A'), "1357"));
    EXPECT_FALSE(openAccountWithPin(garbage, "1357"));

    // A seed that is not the account's.
    const Key other = Key::fresh();
    // This text decrypts to a real seed, but the stored public key still belongs to the first
    // account.
    garbage.SetString(MyPrivateKey, Libsodium::EncryptString(other.seed, "1357"));
    EXPECT_FALSE(openAccountWithPin(garbage, "1357"));
    // With the matching public key the same seed and PIN are accepted, which shows that the
    // refusal just before came from the mismatch alone.
    garbage.SetString(MyPublicKey, other.publicKey);
    EXPECT_EQ(openAccountWithPin(garbage, "1357"), other.seed);

    // Seed and public key still agree from the step above, so only the replaced PIN text can cause
    // this last refusal.
    garbage.SetString(MyPIN, "");
    EXPECT_FALSE(openAccountWithPin(garbage, "1357"));
}

}  // namespace
}  // namespace qv::starttest
