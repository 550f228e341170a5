#pragma once
// Pure rules of the stored wallet slots ("WalletName"n / "WalletKey"n,
// 1.."WalletLength" without gaps).
#include <set>
#include <string>

#include "platform/storage/PreferenceStore.h"

namespace qv::walletslots {

// Name for a new slot n: "wallet"n, or when that is taken the first free of
// "wallet"n"_1", "_2", ... (a slot renumbered by a removal keeps its name).
std::string nextWalletName(int n, const std::set<std::string>& taken);

// The writes that remove slot j and move every later slot down by one, with
// its stored name and ciphertext unchanged. Empty when j is not a slot.
PrefBatch closeGapBatch(const PreferenceStore& prefs, int j);

}  // namespace qv::walletslots
