/*
 * Derives an account's identity from its seed, encrypts the seed under the PIN and keeps the
 * numbered wallet slots in step with tables in memory. Sign-up generates the seed, while sign-in
 * takes the one left in PrivateKeyBeforeEncription. Both fill the shared working fields step by
 * step, gather identity and wallet writes in one batch, and apply it before they touch the
 * settings or the PIN pad. ResetData then reads the stored key back. Adding and deleting wallets
 * search the tables, so GetAllWalletDictionary has to run first for existing keys and names to be
 * found.
 */
#include "identity/keystore/SignUpAndIn.h"

#include <exception>
#include <set>

#include "identity/crypto/Wipe.h"
#include "identity/keystore/WalletSlots.h"
#include "identity/prefs/PrefKeys.h"
#include "identity/settings/Settings.h"
#include "platform/AppProcess.h"

namespace qv {
namespace {

using namespace prefkeys;

// Clears what a sign-up or sign-in that stopped half way computed. A sign-in
// keeps the key it was handed, so that trying the PIN again signs in with it
// instead of making a new account; a sign-up drops the key it generated.
struct WorkingFieldsGuard {
    SignUpAndIn& s;
    bool keepHandedKey;
    // Set once the batch is applied; until then any way out of the scope, a throw included, clears
    // the fields.
    bool done = false;
    ~WorkingFieldsGuard() {
        if (done) return;
        if (!keepHandedKey) wipe(s.PrivateKeyBeforeEncription);
        s.NewKeyPair.reset();
        s.PrivateKey.clear();
        s.PIN.clear();
    }
};

// All five fields are checked before the first is added, so a batch cannot carry half an identity.
// The throw comes before the callers apply the batch.
void addIdentity(PrefBatch& batch, const SignUpAndIn& s) {
    if (s.PrivateKey.empty() || s.PIN.empty() || s.PublicKey.empty() || s.BoxPublicKey.empty() ||
        s.Address.empty())
        throw KeyStoreError("identity incomplete; nothing stored");
    batch.setString(MyPrivateKey.str(), s.PrivateKey)
        .setString(MyBoxPublicKey.str(), s.BoxPublicKey)
        .setString(MyAddress.str(), s.Address)
        .setString(MyPIN.str(), s.PIN)
        .setString(MyPublicKey.str(), s.PublicKey);
}

// Sets the slot count to 1 whatever it was before, so it fits only a store whose wallet slots are
// absent or to be given up.
void addFirstWalletKey(PrefBatch& batch, const std::string& encPriKey) {
    batch.setString(WalletKey(1), encPriKey)
        .setString(WalletName(1), std::string(SignUpAndIn::FirstWalletName))
        .setInt(WalletLength.str(), 1);
}

// A PIN change: every stored slot is decrypted with the old PIN and encrypted
// under the new one. Throws before anything is written if one cannot be.
void addWalletsUnderNewPin(PrefBatch& batch, const PreferenceStore& prefs,
                           const std::string& encAccountKey, const std::string& newPin,
                           const std::string& oldPin) {
    const int n = prefs.GetInt(WalletLength);
    if (n <= 0) {
        addFirstWalletKey(batch, encAccountKey);
        return;
    }
    for (int i = 1; i <= n; ++i) {
        std::string enc = prefs.GetString(WalletKey(i));
        // An empty slot 1 is filled with the account key, which EncryptData has already put under
        // the new PIN, so there is nothing to decrypt here. An existing name is kept.
        if (i == 1 && enc.empty()) {
            batch.setString(WalletKey(1), encAccountKey);
            if (prefs.GetString(WalletName(1)).empty())
                batch.setString(WalletName(1), std::string(SignUpAndIn::FirstWalletName));
            continue;
        }
        // Slot 1 is decrypted from its own text like the others, because after a deletion it may
        // hold a different key from the account's.
        std::string seed = Libsodium::DecryptSeed(enc, oldPin);
        batch.setString(WalletKey(i), Libsodium::EncryptString(seed, newPin));
        wipe(seed);
    }
}

// Runs after the identity is stored, so a failure is logged and not passed on: a throw from here
// would make the callers' guard clear the fields and would skip ResetData.
void saveAddressInSettings(AppProcess& app, const std::string& address) {
    try {
        Settings::of(app).setAddressAndSave(address);
    } catch (const std::exception&) {
        app.log().write("setAddressAndSave error");  // the settings file is not repaired here
    }
}

// Hands back the pad's PIN as it is, even when empty; AddWallet is where an empty PIN is refused.
std::string requirePin(AppProcess& app) {
    return SignUpAndIn::of(app).pinPad->userPin();
}

}  // namespace

SignUpAndIn::~SignUpAndIn() {
    wipe(PrivateKeyBeforeEncription);
    if (NewKeyPair) wipe(NewKeyPair->privateKey);
    for (auto& [name, seed] : walletKeyDictionary) wipe(seed);
}

SignUpAndIn& SignUpAndIn::of(AppProcess& app) {
    return app.account<SignUpAndIn>();
}

// Fills PublicKey as well, which is why sign-up goes straight on to MakeFromPrivateKey without
// calling GetPublicKey.
void SignUpAndIn::GetNewPrivateKey(AppProcess& app) {
    SignUpAndIn& s = of(app);
    s.NewKeyPair = Libsodium::make_key_pair();
    s.PrivateKeyBeforeEncription = Libsodium::ByteToHex(s.NewKeyPair->privateKey);
    s.PublicKey = Libsodium::ByteToHex(s.NewKeyPair->publicKey);
}

// The public key is stored with the rest of the identity, in one write.
void SignUpAndIn::GetPublicKey(AppProcess& app) {
    SignUpAndIn& s = of(app);
    // Checked before decoding: 64 hex characters give the 32 bytes of a seed. This is also what
    // stops a sign-in that was handed no key.
    if (!Libsodium::isSeedHex(s.PrivateKeyBeforeEncription))
        throw KeyStoreError("private key must be 64 lower-case hex characters");
    Libsodium::Bytes seed = Libsodium::HexToBinary(s.PrivateKeyBeforeEncription);
    s.PublicKey = Libsodium::make_key_pair(seed);
    wipe(seed);
}

// The address reaches the settings file once the identity is stored.
void SignUpAndIn::MakeFromPrivateKey(AppProcess& app) {
    SignUpAndIn& s = of(app);
    Libsodium::Bytes seed = Libsodium::HexToBinary(s.PrivateKeyBeforeEncription);
    s.BoxPublicKey = Libsodium::MakePublicKeyBox(seed);
    wipe(seed);
    s.Address = Libsodium::make_address(s.PublicKey);
}

void SignUpAndIn::EncryptData(AppProcess& app, const std::string& PrivateKeyBeforeEncription,
                              const std::string& NewPIN) {
    SignUpAndIn& s = of(app);
    s.PrivateKey = Libsodium::EncryptString(PrivateKeyBeforeEncription, NewPIN);
    // The PIN serves as its own encryption key, so the stored value does not show it in the clear.
    s.PIN = Libsodium::EncryptString(NewPIN, NewPIN);
}

void SignUpAndIn::SaveFirstWalletKey(AppProcess& app, const std::string& encPriKey) {
    PrefBatch batch;
    addFirstWalletKey(batch, encPriKey);
    app.prefs().apply(batch);
}

// Writes the identity alone and leaves the wallet slots untouched; sign-up and sign-in use their
// own batch so that both parts land together.
void SignUpAndIn::SaveInLocal(AppProcess& app) {
    PrefBatch batch;
    addIdentity(batch, of(app));
    app.prefs().apply(batch);
}

// Has to follow the write, because the seed handed to the pad is decrypted from the stored
// MyPrivateKey and not taken from the working field, which is wiped first. The pad's digits are
// cleared even when decryption fails with a CryptoError.
void SignUpAndIn::ResetData(AppProcess& app, const std::string& newPin) {
    SignUpAndIn& s = of(app);
    wipe(s.PrivateKeyBeforeEncription);
    s.NewKeyPair.reset();
    try {
        std::string seed = Libsodium::DecryptSeed(app.prefs().GetString(MyPrivateKey), newPin);
        s.pinPad->setPrivateKeyMemory(seed);
        wipe(seed);
    } catch (const CryptoError&) {
        app.log().write("ResetData error");  // the key in memory stays as it was
    }
    s.pinPad->clearDigitsAndEntries();
}

void SignUpAndIn::StartSignUp(AppProcess& app, const std::string& newPin) {
    SignUpAndIn& s = of(app);
    WorkingFieldsGuard guard{s, false};
    GetNewPrivateKey(app);
    MakeFromPrivateKey(app);
    EncryptData(app, s.PrivateKeyBeforeEncription, newPin);
    PrefBatch batch;
    addIdentity(batch, s);
    addFirstWalletKey(batch, s.PrivateKey);
    app.prefs().apply(batch);
    saveAddressInSettings(app, s.Address);
    // The identity is stored by now, so the guard stands down and leaves PrivateKey and PIN
    // filled; ResetData wipes the clear seed itself.
    guard.done = true;
    ResetData(app, newPin);
}

// The caller puts the seed into PrivateKeyBeforeEncription first. Without oldPin the wallet list
// is reset to one slot holding the account key; with it, every slot is re-encrypted. If a step up
// to the write throws, the handed key stays for another try.
void SignUpAndIn::StartSignIn(AppProcess& app, const std::string& newPin,
                              const std::optional<std::string>& oldPin) {
    SignUpAndIn& s = of(app);
    WorkingFieldsGuard guard{s, true};
    GetPublicKey(app);
    MakeFromPrivateKey(app);
    EncryptData(app, s.PrivateKeyBeforeEncription, newPin);
    PrefBatch batch;
    addIdentity(batch, s);
    if (oldPin)
        addWalletsUnderNewPin(batch, app.prefs(), s.PrivateKey, newPin, *oldPin);
    else
        addFirstWalletKey(batch, s.PrivateKey);
    app.prefs().apply(batch);
    saveAddressInSettings(app, s.Address);
    guard.done = true;
    ResetData(app, newPin);
}

void SignUpAndIn::GetAllWalletDictionary(AppProcess& app) {
    GetAllWalletDictionary(app, requirePin(app));
}

// Repairs a missing first slot, then rebuilds all four tables from the store. The tables are
// emptied before the loop, so after a wrong PIN they hold nothing instead of old entries.
void SignUpAndIn::GetAllWalletDictionary(AppProcess& app, const std::string& unlockPin) {
    SignUpAndIn& s = of(app);
    PreferenceStore& prefs = app.prefs();
    const std::string account = prefs.GetString(MyPrivateKey);
    if (!account.empty()) {
        if (prefs.GetInt(WalletLength) == 0) {
            SaveFirstWalletKey(app, account);
        } else if (prefs.GetString(WalletKey(1)).empty()) {
            // Slot 1 is recreated from the account key; later slots stay counted.
            PrefBatch batch;
            batch.setString(WalletKey(1), account);
            if (prefs.GetString(WalletName(1)).empty())
                batch.setString(WalletName(1), std::string(FirstWalletName));
            prefs.apply(batch);
        }
    }

    const int n = prefs.GetInt(WalletLength);
    s.walletNameDictionary.clear();
    s.walletKeyDictionary.clear();
    s.walletPubDictionary.clear();
    s.walletAddressDictionary.clear();
    for (int i = 1; i <= n; ++i) {
        // The first slot that fails ends the loop, so the tables hold an unbroken run from slot 1:
        // with three slots and an unreadable second, only the first is loaded.
        try {
            std::string name = prefs.GetString(WalletName(i));
            // The name is the key of three tables, so a second slot of the same name would replace
            // the first one's seed and address.
            if (s.walletKeyDictionary.count(name)) throw KeyStoreError("wallet name used twice");
            std::string seed = Libsodium::DecryptSeed(prefs.GetString(WalletKey(i)), unlockPin);
            std::string pub = Libsodium::make_key_pair(Libsodium::HexToBinary(seed));
            std::string address = Libsodium::make_address(pub);
            // Filled only after seed, public key and address are all worked out, so a slot appears
            // in all four tables or in none.
            s.walletNameDictionary[WalletName(i)] = name;
            s.walletKeyDictionary[name] = std::move(seed);
            s.walletPubDictionary[name] = std::move(pub);
            s.walletAddressDictionary[name] = std::move(address);
        } catch (const std::exception&) {
            app.log().write("GetAllWalletDictionary error");
            break;
        }
    }
}

bool SignUpAndIn::AddWallet(AppProcess& app, const std::string& newPrivateKey) {
    return AddWallet(app, newPrivateKey, requirePin(app));
}

bool SignUpAndIn::AddWallet(AppProcess& app, const std::string& newPrivateKey,
                            const std::string& unlockPin) {
    SignUpAndIn& s = of(app);
    PreferenceStore& prefs = app.prefs();
    if (!Libsodium::isSeedHex(newPrivateKey))
        throw KeyStoreError("private key must be 64 lower-case hex characters");
    if (unlockPin.empty()) throw KeyStoreError("wallet list is locked");

    // Compares clear seeds, because the question is whether the key is the same, whatever name it
    // has.
    for (const auto& [name, seed] : s.walletKeyDictionary) {
        if (seed == newPrivateKey) {
            s.wallet->showWalletPopUp(std::string(WalletExistsText));
            return false;
        }
    }
    // The number of the new last slot: with two stored wallets n is 3, and the loop below gathers
    // the names of slots 1 and 2.
    const int n = prefs.GetInt(WalletLength) + 1;
    std::set<std::string> taken;
    for (int i = 1; i < n; ++i) {
        taken.insert(prefs.GetString(WalletName(i)));
        auto it = s.walletNameDictionary.find(WalletName(i));
        if (it != s.walletNameDictionary.end()) taken.insert(it->second);
    }
    const std::string name = walletslots::nextWalletName(n, taken);

    // Everything is computed before the one write.
    const std::string enc = Libsodium::EncryptString(newPrivateKey, unlockPin);
    const std::string pub = Libsodium::make_key_pair(Libsodium::HexToBinary(newPrivateKey));
    const std::string address = Libsodium::make_address(pub);
    PrefBatch batch;
    batch.setString(WalletName(n), name).setString(WalletKey(n), enc).setInt(WalletLength.str(), n);
    prefs.apply(batch);

    // The tables change only after the write, so if it throws they still match the store. The
    // address is announced last, once the wallet is in place.
    s.walletNameDictionary[WalletName(n)] = name;
    s.walletKeyDictionary[name] = newPrivateKey;
    s.walletPubDictionary[name] = pub;
    s.walletAddressDictionary[name] = address;
    s.wallet->SendWalletFcm(address);
    return true;
}

void SignUpAndIn::DeleteCertainWallet(AppProcess& app, const std::string& deleteName) {
    DeleteCertainWallet(app, deleteName, requirePin(app));
}

// Finds the wallet's seed by name, then the lowest slot whose table entry has that seed, and
// closes the gap there. Removing the only slot brings the count to 0, and the rebuild then puts a
// stored account key back as slot 1.
void SignUpAndIn::DeleteCertainWallet(AppProcess& app, const std::string& deleteName,
                                      const std::string& unlockPin) {
    SignUpAndIn& s = of(app);
    std::exception_ptr failure;
    try {
        auto found = s.walletKeyDictionary.find(deleteName);
        if (found == s.walletKeyDictionary.end()) throw KeyStoreError("no such wallet");
        const std::string seed = found->second;
        for (int j = 1; j <= app.prefs().GetInt(WalletLength); ++j) {
            auto name = s.walletNameDictionary.find(WalletName(j));
            if (name == s.walletNameDictionary.end()) continue;
            auto key = s.walletKeyDictionary.find(name->second);
            if (key == s.walletKeyDictionary.end() || key->second != seed) continue;
            auto address = s.walletAddressDictionary.find(name->second);
            // The batch changes only the store; the tables, and with them the address iterator,
            // stay valid until the rebuild below.
            app.prefs().apply(walletslots::closeGapBatch(app.prefs(), j));
            if (address != s.walletAddressDictionary.end())
                s.wallet->SendDeleteWalletFcm(address->second);
            break;
        }
    } catch (...) {
        // Held back so that the tables are rebuilt from the store first; the caller gets the error
        // afterwards.
        failure = std::current_exception();
    }
    GetAllWalletDictionary(app, unlockPin);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace qv
