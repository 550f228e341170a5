#pragma once
// The wallet server's replies read into what the screens show. Pure: text or
// parsed JSON in, values out; nothing here reads the process locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "wallet/WalletState.h"

namespace qv {

// The reply text as a JSON object (depth-limited); nullopt otherwise.
std::optional<nlohmann::ordered_json> replyObject(std::string_view body);

// A balance given as a JSON number or as decimal text.
std::optional<double> balanceValue(const nlohmann::ordered_json& v);
// The "balance" of the first "data" entry, whatever its token.
std::optional<double> firstBalance(const nlohmann::ordered_json& reply);
// The "balance" of the first "data" entry whose "token_name" is "LT"; 0 when none.
double pointBalance(const nlohmann::ordered_json& reply);

// The pop-up text for a "/sendToken" reply (nullptr: no reply at all).
std::string sendTokenPopUpText(const nlohmann::ordered_json* reply);
inline constexpr const char* kNetworkStatusText = "Please check your\nnetwork status";
inline constexpr const char* kSameAccountText = "Cannot transfer to same account";

// One "/getTransaction" page for `address`, in the server's order; nullopt
// when the reply has no "transaction" array. Entries that are not transfers
// (no object "transaction" with the five members) are left out.
std::optional<std::vector<DataForTransferDetail>> historyPage(const nlohmann::ordered_json& reply,
                                                              const std::string& address);

// Bound of the first history page: at least the newest timestamp this client
// can have signed ((device ms + wallet offset) x 1000 + one second), plus a
// second more in case the offset moved since, so a transfer just made is on it.
int64_t firstHistoryPageBound(int64_t nowUnixMs, int64_t walletOffsetMs);

}  // namespace qv
