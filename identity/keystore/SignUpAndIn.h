#pragma once
// Creates or restores the account identity and keeps the wallet keys.
// One object per signed-in account (app.account<SignUpAndIn>()): the working
// fields and the four wallet tables live here; the operations are static and
// reach it.
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "identity/crypto/Libsodium.h"
#include "identity/keystore/KeyStoreLinks.h"

namespace qv {

class AppProcess;

// A key-store operation that cannot go ahead (bad key, locked wallet list,
// unknown wallet). Nothing has been stored when it is raised.
struct KeyStoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SignUpAndIn {
  public:
    static SignUpAndIn& of(AppProcess& app);

    SignUpAndIn() = default;
    SignUpAndIn(const SignUpAndIn&) = delete;
    SignUpAndIn& operator=(const SignUpAndIn&) = delete;
    ~SignUpAndIn();  // wipes the seeds it holds

    // Working fields, set during sign-up / sign-in and cleared by ResetData.
    std::string PrivateKeyBeforeEncription;  // seed hex, in the clear
    std::optional<KeyPair> NewKeyPair;
    std::string PrivateKey;  // seed hex under the new PIN (Base64)
    std::string PIN;         // the new PIN under itself (Base64)
    std::string PublicKey;
    std::string BoxPublicKey;
    std::string Address;

    // Wallet tables, rebuilt by GetAllWalletDictionary.
    std::map<std::string, std::string> walletNameDictionary;     // "WalletName"n -> name
    std::map<std::string, std::string> walletKeyDictionary;      // name -> seed hex
    std::map<std::string, std::string> walletPubDictionary;      // name -> public key hex
    std::map<std::string, std::string> walletAddressDictionary;  // name -> address

    // Links to the PIN pad and the wallet client (replaced when they start).
    std::shared_ptr<PinPadLink> pinPad = std::make_shared<HeldPinPadLink>();
    std::shared_ptr<WalletLink> wallet = std::make_shared<WalletLink>();

    // New identity under newPin, stored in one atomic write, then ResetData.
    static void StartSignUp(AppProcess& app, const std::string& newPin);
    // Identity of PrivateKeyBeforeEncription under newPin. With oldPin (a PIN
    // change) every wallet slot is carried over to the new PIN in the same
    // write; if any slot cannot be carried, nothing is written.
    static void StartSignIn(AppProcess& app, const std::string& newPin,
                            const std::optional<std::string>& oldPin = std::nullopt);

    // The steps, each on the working fields.
    static void GetNewPrivateKey(AppProcess& app);
    static void GetPublicKey(AppProcess& app);
    static void MakeFromPrivateKey(AppProcess& app);
    static void EncryptData(AppProcess& app, const std::string& PrivateKeyBeforeEncription,
                            const std::string& NewPIN);
    static void SaveFirstWalletKey(AppProcess& app, const std::string& encPriKey);
    static void SaveInLocal(AppProcess& app);
    static void ResetData(AppProcess& app, const std::string& newPin);

    // Wallet slots under the unlock PIN (the PIN pad's userPin when not given).
    static void GetAllWalletDictionary(AppProcess& app);
    static void GetAllWalletDictionary(AppProcess& app, const std::string& unlockPin);
    // False (with the pop-up "Wallet already exists.") for a key already stored.
    static bool AddWallet(AppProcess& app, const std::string& newPrivateKey);
    static bool AddWallet(AppProcess& app, const std::string& newPrivateKey,
                          const std::string& unlockPin);
    // Throws KeyStoreError for a name not in the tables; the tables are rebuilt either way.
    static void DeleteCertainWallet(AppProcess& app, const std::string& deleteName);
    static void DeleteCertainWallet(AppProcess& app, const std::string& deleteName,
                                    const std::string& unlockPin);

    static constexpr std::string_view WalletExistsText = "Wallet already exists.";
    static constexpr std::string_view FirstWalletName = "wallet1";
};

}  // namespace qv
