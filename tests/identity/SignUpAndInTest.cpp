// The account and wallet key store: what sign-up, sign-in, a PIN change and
// the wallet operations leave in the preference store and the tables.
#include <gtest/gtest.h>

#include <functional>

#include "identity/keystore/SignUpAndIn.h"
#include "identity/prefs/PrefKeys.h"
#include "identity/settings/Settings.h"
#include "tests/identity/TempApp.h"
#include "tests/support/TestAccount.h"

namespace qv {
namespace {

using test::TestAccount;
using testing_identity::TempApp;
namespace pk = prefkeys;

// Exercises the key store that keeps one account and its numbered wallet slots, encrypted under a
// PIN. Sign-up makes a seed, sign-in takes one from PrivateKeyBeforeEncription, and both store the
// account together with its first slot, all or nothing. GetAllWalletDictionary decrypts the slots
// into four in-memory tables, which adding and removing wallets keep in step with the preferences.
// The failure tests compare a copy of the preferences taken before a call with the state after it,
// since a half-written identity is what the code must not leave.
constexpr const char* kSeed = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
constexpr const char* kPub = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";

// Keeps the argument of each call in order, so a test can tell both that a change was announced
// and that a refused one was not.
struct RecordingWalletLink : WalletLink {
    std::vector<std::string> added, deleted, popUps;
    void SendWalletFcm(const std::string& a) override { added.push_back(a); }
    void SendDeleteWalletFcm(const std::string& a) override { deleted.push_back(a); }
    void showWalletPopUp(const std::string& t) override { popUps.push_back(t); }
};

std::string addressOf(const std::string& seed) {
    return TestAccount::fromSeedHex(seed).address;
}

// Gives each test its own process and hooks a pad and a wallet link into the store. app must stay
// ahead of prefs and store: they are references into it, and members are initialised in
// declaration order. pad and wallet are shared with the store, so the tests can read back what it
// did to them.
class KeyStore : public ::testing::Test {
  protected:
    TempApp app;
    PreferenceStore& prefs = app->prefs();
    SignUpAndIn& store = SignUpAndIn::of(*app);
    std::shared_ptr<HeldPinPadLink> pad = std::make_shared<HeldPinPadLink>();
    std::shared_ptr<RecordingWalletLink> wallet = std::make_shared<RecordingWalletLink>();

    void SetUp() override {
        store.pinPad = pad;
        store.wallet = wallet;
    }
    // The seed travels through the store's field rather than as an argument, so it must be set
    // before StartSignIn. The PIN is put on the pad before the tables are loaded, because calls
    // that pass no PIN depend on the one held there.
    void signIn(const std::string& seed, const std::string& pin) {
        store.PrivateKeyBeforeEncription = seed;
        SignUpAndIn::StartSignIn(*app, pin);
        pad->pin = pin;
        SignUpAndIn::GetAllWalletDictionary(*app);
    }
    std::vector<std::string> slotNames() {
        std::vector<std::string> names;
        for (int i = 1; i <= prefs.GetInt(pk::WalletLength); ++i)
            names.push_back(prefs.GetString(pk::WalletName(i)));
        return names;
    }
};

TEST_F(KeyStore, SignUpStoresOneConsistentIdentity) {
    SignUpAndIn::StartSignUp(*app, "1234");

    // The eight entries are the encrypted key, the public key, the box public key, the address,
    // the PIN entry, and the key, name and count of the first wallet slot. A different number
    // means that a key was added or lost.
    EXPECT_EQ(prefs.all().size(), 8u);
    const std::string enc = prefs.GetString(pk::MyPrivateKey);
    // The checks below derive everything again from the stored key, so they prove that the entries
    // belong together without knowing the random seed.
    const std::string seed = Libsodium::DecryptString(enc, "1234");
    ASSERT_TRUE(Libsodium::isSeedHex(seed));
    const std::string pub = Libsodium::make_key_pair(Libsodium::HexToBinary(seed));
    EXPECT_EQ(prefs.GetString(pk::MyPublicKey), pub);
    EXPECT_EQ(prefs.GetString(pk::MyBoxPublicKey),
              Libsodium::MakePublicKeyBox(Libsodium::HexToBinary(seed)));
    EXPECT_EQ(prefs.GetString(pk::MyAddress), Libsodium::make_address(pub));
    EXPECT_TRUE(Libsodium::tryDecryptPin(prefs.GetString(pk::MyPIN), "1234"));
    EXPECT_EQ(prefs.GetString(pk::WalletKey(1)), enc);
    EXPECT_EQ(prefs.GetString(pk::WalletName(1)), "wallet1");
    EXPECT_EQ(prefs.GetInt(pk::WalletLength), 1);
    EXPECT_TRUE(pk::hasAccount(prefs));

    EXPECT_EQ(Settings::of(*app).getSettingData().clientAddress, prefs.GetString(pk::MyAddress));
    EXPECT_EQ(pad->MyPrivateKeyMemory, seed);  // ResetData unlocked the account
    EXPECT_EQ(pad->clears, 1);
    EXPECT_TRUE(store.PrivateKeyBeforeEncription.empty());
    EXPECT_FALSE(store.NewKeyPair.has_value());
}

TEST_F(KeyStore, SignInReplacesAnEarlierAccountsPublicKey) {
    prefs.SetString(pk::MyPublicKey, Libsodium::ByteToHex(Libsodium::make_key_pair().publicKey));
    signIn(kSeed, "0000");
    EXPECT_EQ(prefs.GetString(pk::MyPublicKey), kPub);
    EXPECT_EQ(prefs.GetString(pk::MyPrivateKey),
              Libsodium::EncryptString(kSeed, "0000"));  // deterministic: matches other devices
    EXPECT_EQ(prefs.GetString(pk::MyAddress), Libsodium::make_address(kPub));
    EXPECT_EQ(store.walletKeyDictionary.at("wallet1"), kSeed);
    EXPECT_EQ(store.walletPubDictionary.at("wallet1"), kPub);
    EXPECT_EQ(store.walletNameDictionary.at("WalletName1"), "wallet1");
}

TEST_F(KeyStore, SignInRefusesAMalformedSeedAndStoresNothing) {
    // In order: 62 digits, 64 characters that are not hex, 64 hex digits of which one is upper
    // case, and nothing. The third has the right length and alphabet, so only its case is refused.
    for (std::string bad : {std::string(kSeed).substr(2), std::string(64, 'G'),
                            std::string("9D61") + std::string(kSeed).substr(4), std::string()}) {
        store.PrivateKeyBeforeEncription = bad;
        EXPECT_THROW(SignUpAndIn::StartSignIn(*app, "1234"), KeyStoreError) << bad;
        EXPECT_TRUE(prefs.all().empty());
        EXPECT_TRUE(store.PIN.empty());
    }
}

TEST_F(KeyStore, FailedWriteLeavesTheEarlierIdentityWhole) {
    signIn(kSeed, "0000");
    const auto before = prefs.all();
    const auto settingsBefore = Settings::of(*app).getSettingData().clientAddress;

    app.memoryPrefs().failAfter(0);
    EXPECT_THROW(SignUpAndIn::StartSignUp(*app, "1234"), StorageError);
    EXPECT_EQ(prefs.all(), before);
    EXPECT_EQ(Settings::of(*app).getSettingData().clientAddress, settingsBefore);
    EXPECT_TRUE(store.PrivateKeyBeforeEncription.empty());

    // A failed sign-in keeps the handed key: trying again signs in with it.
    const std::string pasted = TestAccount::newSeed();
    // With 3 instead of 0 the save breaks further on, and the preferences must still equal the
    // copy. The fault fires once, so the repeated sign-in below goes through without resetting it.
    app.memoryPrefs().failAfter(3);
    store.PrivateKeyBeforeEncription = pasted;
    EXPECT_THROW(SignUpAndIn::StartSignIn(*app, "1234"), StorageError);
    EXPECT_EQ(prefs.all(), before);
    EXPECT_EQ(store.PrivateKeyBeforeEncription, pasted);
    SignUpAndIn::StartSignIn(*app, "1234");
    EXPECT_EQ(Libsodium::DecryptString(prefs.GetString(pk::MyPrivateKey), "1234"), pasted);
    EXPECT_EQ(pad->MyPrivateKeyMemory, pasted);
}

// The third argument of StartSignIn is the PIN the slots are sealed with now. Each slot is opened
// with it and its seed sealed again with the new one, so all three open with "5678" afterwards,
// while names and count stay as they were.
TEST_F(KeyStore, PinChangeCarriesEveryWalletToTheNewPin) {
    signIn(kSeed, "1234");
    const std::string w2 = TestAccount::newSeed(), w3 = TestAccount::newSeed();
    ASSERT_TRUE(SignUpAndIn::AddWallet(*app, w2));
    ASSERT_TRUE(SignUpAndIn::AddWallet(*app, w3));
    prefs.SetString(pk::WalletName(1), "main");  // a renamed first wallet keeps its name

    // The PIN change screen hands in the seed it decrypted with the current PIN.
    store.PrivateKeyBeforeEncription = pad->MyPrivateKeyMemory;
    SignUpAndIn::StartSignIn(*app, "5678", std::string("1234"));
    // The pad holds the old PIN until here, and the load further down would fail on slots that are
    // now sealed with the new one.
    pad->pin = "5678";

    EXPECT_TRUE(Libsodium::tryDecryptPin(prefs.GetString(pk::MyPIN), "5678"));
    EXPECT_EQ(prefs.GetString(pk::WalletKey(1)), prefs.GetString(pk::MyPrivateKey));
    EXPECT_EQ(prefs.GetInt(pk::WalletLength), 3);
    EXPECT_EQ(slotNames(), (std::vector<std::string>{"main", "wallet2", "wallet3"}));
    SignUpAndIn::GetAllWalletDictionary(*app);
    // Loading reports a bad slot in the log and does not throw, so the log has to be checked as
    // well.
    EXPECT_FALSE(app->log().contains("GetAllWalletDictionary error"));
    EXPECT_EQ(store.walletKeyDictionary.at("main"), kSeed);
    EXPECT_EQ(store.walletKeyDictionary.at("wallet2"), w2);
    EXPECT_EQ(store.walletKeyDictionary.at("wallet3"), w3);
}

TEST_F(KeyStore, PinChangeWritesNothingWhenAWalletCannotBeCarried) {
    signIn(kSeed, "1234");
    ASSERT_TRUE(SignUpAndIn::AddWallet(*app, TestAccount::newSeed()));
    // A slot that does not decrypt with the current PIN.
    prefs.SetString(pk::WalletKey(2), Libsodium::EncryptString(TestAccount::newSeed(), "9999"));
    const auto before = prefs.all();

    store.PrivateKeyBeforeEncription = kSeed;
    EXPECT_THROW(SignUpAndIn::StartSignIn(*app, "5678", std::string("1234")), CryptoError);
    EXPECT_EQ(prefs.all(), before);

    app.memoryPrefs().failAfter(0);
    // This direct write goes through although the fault is already armed. If slot 2 still held the
    // key sealed with "9999", the call below would end in CryptoError instead of StorageError.
    prefs.SetString(pk::WalletKey(2), Libsodium::EncryptString(TestAccount::newSeed(), "1234"));
    const auto valid = prefs.all();
    store.PrivateKeyBeforeEncription = kSeed;
    EXPECT_THROW(SignUpAndIn::StartSignIn(*app, "5678", std::string("1234")), StorageError);
    EXPECT_EQ(prefs.all(), valid);
}

// Only the account key is stored at first, with no count and no slots. Loading treats a missing or
// empty first slot key as a gap to fill from MyPrivateKey, and it does not lower a count that is
// already higher: 0 becomes 1, while 2 stays 2.
TEST_F(KeyStore, LoadingRecreatesSlotOneFromTheAccountKey) {
    prefs.SetString(pk::MyPrivateKey, Libsodium::EncryptString(kSeed, "1234"));
    SignUpAndIn::GetAllWalletDictionary(*app, "1234");
    EXPECT_EQ(prefs.GetInt(pk::WalletLength), 1);
    EXPECT_EQ(prefs.GetString(pk::WalletKey(1)), prefs.GetString(pk::MyPrivateKey));
    EXPECT_EQ(store.walletKeyDictionary.at("wallet1"), kSeed);
    EXPECT_EQ(store.walletAddressDictionary.at("wallet1"), Libsodium::make_address(kPub));

    // An empty first key with more slots counted: slot 1 comes back, slot 2 stays.
    const std::string w2 = TestAccount::newSeed();
    prefs.SetString(pk::WalletKey(1), "");
    prefs.SetString(pk::WalletName(2), "wallet2");
    prefs.SetString(pk::WalletKey(2), Libsodium::EncryptString(w2, "1234"));
    prefs.SetInt(pk::WalletLength, 2);
    SignUpAndIn::GetAllWalletDictionary(*app, "1234");
    EXPECT_EQ(prefs.GetInt(pk::WalletLength), 2);
    EXPECT_EQ(store.walletKeyDictionary.at("wallet1"), kSeed);
    EXPECT_EQ(store.walletKeyDictionary.at("wallet2"), w2);
}

// Each case adds two wallets, spoils slot 2 and leaves slot 3 good. Loading stops at the bad slot,
// so only "wallet1" is in the tables and slot 3 is not reached. The cases build their own process
// because a spoiled store cannot be used for the next one.
TEST(KeyStoreLoading, StopsAtTheFirstBadSlotAndLogs) {
    struct Case {
        const char* what;
        std::function<void(PreferenceStore&)> spoilSlot2;
    } cases[] = {
        {"other PIN",
         [](PreferenceStore& p) {
             p.SetString(pk::WalletKey(2),
                         Libsodium::EncryptString(TestAccount::newSeed(), "9999"));
         }},
        {"duplicate name", [](PreferenceStore& p) { p.SetString(pk::WalletName(2), "wallet1"); }},
        {"not a seed",
         [](PreferenceStore& p) {
             p.SetString(pk::WalletKey(2), Libsodium::EncryptString("hello", "1234"));
         }},
        {"not Base64", [](PreferenceStore& p) { p.SetString(pk::WalletKey(2), "???"); }},
        {"missing", [](PreferenceStore& p) { p.DeleteKey(pk::WalletKey(2)); }},
    };
    for (const auto& c : cases) {
        TempApp app;
        SignUpAndIn& s = SignUpAndIn::of(*app);
        s.PrivateKeyBeforeEncription = kSeed;
        SignUpAndIn::StartSignIn(*app, "1234");
        ASSERT_TRUE(SignUpAndIn::AddWallet(*app, TestAccount::newSeed(), "1234"));
        ASSERT_TRUE(SignUpAndIn::AddWallet(*app, TestAccount::newSeed(), "1234"));
        c.spoilSlot2(app->prefs());

        SignUpAndIn::GetAllWalletDictionary(*app, "1234");
        EXPECT_TRUE(app->log().contains("GetAllWalletDictionary error")) << c.what;
        // The four tables must agree. In the duplicate name case the key itself is good, yet none
        // of the tables may take an entry for slot 2.
        EXPECT_EQ(s.walletNameDictionary.size(), 1u) << c.what;
        EXPECT_EQ(s.walletKeyDictionary.size(), 1u) << c.what;
        EXPECT_EQ(s.walletPubDictionary.size(), 1u) << c.what;
        EXPECT_EQ(s.walletAddressDictionary.size(), 1u) << c.what;
        EXPECT_EQ(s.walletKeyDictionary.at("wallet1"), kSeed) << c.what;
    }
}

TEST_F(KeyStore, AddWalletRefusesAKeyAlreadyStored) {
    signIn(kSeed, "1234");
    const std::string w2 = TestAccount::newSeed();
    ASSERT_TRUE(SignUpAndIn::AddWallet(*app, w2));
    const auto before = prefs.all();
    for (const std::string& dup : {std::string(kSeed), w2}) {
        EXPECT_FALSE(SignUpAndIn::AddWallet(*app, dup));
        EXPECT_EQ(prefs.all(), before);
    }
    EXPECT_EQ(wallet->popUps,
              (std::vector<std::string>{"Wallet already exists.", "Wallet already exists."}));
    EXPECT_EQ(wallet->added, (std::vector<std::string>{addressOf(w2)}));
}

TEST_F(KeyStore, AddWalletChecksEverythingBeforeWriting) {
    signIn(kSeed, "1234");
    const auto before = prefs.all();
    std::string upper = TestAccount::newSeed();
    upper[0] = 'A';
    for (const std::string& bad : {upper, TestAccount::newSeed().substr(1), std::string(64, 'z'),
                                   TestAccount::newSeed() + " "}) {
        EXPECT_THROW(SignUpAndIn::AddWallet(*app, bad), KeyStoreError) << bad;
    }
    EXPECT_THROW(SignUpAndIn::AddWallet(*app, TestAccount::newSeed(), ""),
                 KeyStoreError);  // locked
    app.memoryPrefs().failAfter(0);
    EXPECT_THROW(SignUpAndIn::AddWallet(*app, TestAccount::newSeed()), StorageError);
    EXPECT_EQ(prefs.all(), before);
    // Tables and link may change only once the write has succeeded; otherwise the app would show
    // and announce a wallet it had not stored.
    EXPECT_EQ(store.walletKeyDictionary.size(), 1u);
    EXPECT_TRUE(wallet->added.empty());
}

TEST_F(KeyStore, AddWalletStoresNameKeyAndCountTogether) {
    signIn(kSeed, "1234");
    const std::string w2 = TestAccount::newSeed();
    ASSERT_TRUE(SignUpAndIn::AddWallet(*app, w2));
    EXPECT_EQ(prefs.GetInt(pk::WalletLength), 2);
    EXPECT_EQ(prefs.GetString(pk::WalletName(2)), "wallet2");
    EXPECT_EQ(Libsodium::DecryptString(prefs.GetString(pk::WalletKey(2)), "1234"), w2);
    EXPECT_EQ(store.walletNameDictionary.at("WalletName2"), "wallet2");
    EXPECT_EQ(store.walletKeyDictionary.at("wallet2"), w2);
    EXPECT_EQ(store.walletPubDictionary.at("wallet2"),
              Libsodium::make_key_pair(Libsodium::HexToBinary(w2)));
    EXPECT_EQ(store.walletAddressDictionary.at("wallet2"), addressOf(w2));
    EXPECT_EQ(wallet->added, (std::vector<std::string>{addressOf(w2)}));
}

TEST_F(KeyStore, RemovalClosesTheGapAndNamesStayUnique) {
    signIn(kSeed, "1234");
    const std::string w2 = TestAccount::newSeed(), w3 = TestAccount::newSeed();
    ASSERT_TRUE(SignUpAndIn::AddWallet(*app, w2));
    ASSERT_TRUE(SignUpAndIn::AddWallet(*app, w3));
    // Kept to compare with slot 2 after the removal: slot 3 moves down by one, and its old name
    // and key entries are deleted so that no slot lies beyond the count.
    const std::string enc3 = prefs.GetString(pk::WalletKey(3));

    SignUpAndIn::DeleteCertainWallet(*app, "wallet2");
    EXPECT_EQ(prefs.GetInt(pk::WalletLength), 2);
    EXPECT_EQ(prefs.GetString(pk::WalletName(2)), "wallet3");
    EXPECT_EQ(prefs.GetString(pk::WalletKey(2)), enc3);  // moved unchanged
    EXPECT_FALSE(prefs.HasKey(pk::WalletName(3)));
    EXPECT_FALSE(prefs.HasKey(pk::WalletKey(3)));
    EXPECT_EQ(wallet->deleted, (std::vector<std::string>{addressOf(w2)}));
    EXPECT_EQ(store.walletKeyDictionary.count("wallet2"), 0u);
    EXPECT_EQ(store.walletKeyDictionary.at("wallet3"), w3);

    // Slot 3 is proposed "wallet3", which slot 2 now holds.
    ASSERT_TRUE(SignUpAndIn::AddWallet(*app, TestAccount::newSeed()));
    EXPECT_EQ(slotNames(), (std::vector<std::string>{"wallet1", "wallet3", "wallet3_1"}));
    // With "wallet3_1" taken as well, the next free suffix is used.
    SignUpAndIn::DeleteCertainWallet(*app, "wallet1");
    // Two slots are left, so the new slot 3 is proposed "wallet3" again. That name and "wallet3_1"
    // are both in use, which gives "wallet3_2". Names are keys of the tables, so a repeated one
    // would stop the load.
    ASSERT_TRUE(SignUpAndIn::AddWallet(*app, TestAccount::newSeed()));
    EXPECT_EQ(slotNames(), (std::vector<std::string>{"wallet3", "wallet3_1", "wallet3_2"}));
    EXPECT_FALSE(app->log().contains("GetAllWalletDictionary error"));
    EXPECT_EQ(store.walletKeyDictionary.size(), 3u);
}

TEST_F(KeyStore, RemovingAnUnknownNameFailsButStillRebuilds) {
    signIn(kSeed, "1234");
    ASSERT_TRUE(SignUpAndIn::AddWallet(*app, TestAccount::newSeed()));
    const auto before = prefs.all();
    // Makes three entries against two stored slots. The failing removal still reloads the tables,
    // which is what brings the number back to 2.
    store.walletKeyDictionary["stale"] =
        TestAccount::newSeed();  // the tables drifted from the store
    EXPECT_THROW(SignUpAndIn::DeleteCertainWallet(*app, "nobody"), KeyStoreError);
    EXPECT_EQ(prefs.all(), before);
    EXPECT_EQ(store.walletKeyDictionary.count("stale"), 0u);
    EXPECT_EQ(store.walletKeyDictionary.size(), 2u);
    EXPECT_TRUE(wallet->deleted.empty());
}

// ResetData does not throw when the PIN fails to open the stored key: it logs, leaves the key
// already in memory and still empties the field that handed one in.
TEST_F(KeyStore, ResetDataKeepsTheKeyInMemoryWhenTheStoredKeyDoesNotOpen) {
    signIn(kSeed, "1234");
    pad->MyPrivateKeyMemory = "kept";
    store.PrivateKeyBeforeEncription = TestAccount::newSeed();
    SignUpAndIn::ResetData(*app, "9999");
    EXPECT_EQ(pad->MyPrivateKeyMemory, "kept");
    EXPECT_TRUE(store.PrivateKeyBeforeEncription.empty());
    EXPECT_TRUE(app->log().contains("ResetData error"));
}

}  // namespace
}  // namespace qv
