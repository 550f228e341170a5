/*
 * Works out names and writes for the slot list without changing the store; the caller applies the
 * returned batch.
 */
#include "identity/keystore/WalletSlots.h"

#include "identity/prefs/PrefKeys.h"

namespace qv::walletslots {

// After slot 2 of three is removed, "wallet3" sits in slot 2; the next new slot is 3 again and
// gets "wallet3_1".
std::string nextWalletName(int n, const std::set<std::string>& taken) {
    const std::string base = "wallet" + std::to_string(n);
    if (!taken.count(base)) return base;
    for (int k = 1;; ++k) {
        std::string name = base + "_" + std::to_string(k);
        if (!taken.count(name)) return name;
    }
}

PrefBatch closeGapBatch(const PreferenceStore& prefs, int j) {
    using namespace prefkeys;
    PrefBatch batch;
    const int n = prefs.GetInt(WalletLength);
    if (j < 1 || j > n) return batch;
    // With four slots and j = 2, slot 3 goes to 2 and 4 to 3, then slot 4 is removed and the count
    // becomes 3. For the last slot the loop does nothing.
    for (int i = j; i < n; ++i) {
        batch.setString(WalletName(i), prefs.GetString(WalletName(i + 1)));
        batch.setString(WalletKey(i), prefs.GetString(WalletKey(i + 1)));
    }
    batch.remove(WalletName(n)).remove(WalletKey(n)).setInt(WalletLength.str(), n - 1);
    return batch;
}

}  // namespace qv::walletslots
