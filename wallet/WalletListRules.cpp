/*
 * Checks a typed key without touching any state, and renames or describes wallets by name. Names
 * sit in numbered preference slots starting at 1, while addresses and public keys come from the
 * dictionaries of SignUpAndIn.
 */
#include "wallet/WalletListRules.h"

#include "identity/keystore/SignUpAndIn.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/AppProcess.h"

namespace qv {

std::string keyByteCounter(std::string_view typed) {
    return "Bytes : " + std::to_string(typed.size()) + "/64";
}

ImportRefusal checkImportKey(std::string_view typed, int walletLength) {
    // The size is tested first, so 63 valid digits report WrongSize, and a bad key is reported
    // even when the list is full. Capital A to F are refused as WrongCode.
    if (typed.size() != 64) return ImportRefusal::WrongSize;
    for (char c : typed)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return ImportRefusal::WrongCode;
    if (walletLength >= kMaxWallets) return ImportRefusal::TooManyWallets;
    return ImportRefusal::None;
}

std::optional<std::string> renameWallet(AppProcess& app, const std::string& before,
                                        const std::string& newName) {
    // Without this return the wallet's own slot would count as a duplicate in the loop below.
    if (newName == before) return std::nullopt;
    PreferenceStore& prefs = app.prefs();
    const int n = prefs.GetInt(prefkeys::WalletLength.name);
    for (int slot = 1; slot <= n; ++slot)
        if (prefs.GetString(prefkeys::WalletName(slot)) == newName)
            return "Name " + newName + " already exists.";
    // Nothing is written until every slot has been compared with the new name.
    PrefBatch batch;
    for (int slot = 1; slot <= n; ++slot)
        if (prefs.GetString(prefkeys::WalletName(slot)) == before)
            batch.setString(prefkeys::WalletName(slot), newName);
    prefs.apply(batch);
    SignUpAndIn::GetAllWalletDictionary(app);
    return std::nullopt;
}

std::string walletInfoText(AppProcess& app, const std::string& name) {
    SignUpAndIn& s = SignUpAndIn::of(app);
    auto address = s.walletAddressDictionary.find(name);
    auto pub = s.walletPubDictionary.find(name);
    if (address == s.walletAddressDictionary.end() || pub == s.walletPubDictionary.end()) return {};
    return address->second + "+" + pub->second;
}

}  // namespace qv
