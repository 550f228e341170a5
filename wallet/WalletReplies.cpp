/*
 * Reads the wallet server's replies into balances, pop-up text and history rows. Reply text
 * becomes a JSON object in replyObject, and the other readers take parsed JSON and check a
 * member's presence and type before using it. What cannot be read ends as nullopt, zero, the
 * network text or a skipped entry, depending on the reader. No state is kept between calls.
 */
#include "wallet/WalletReplies.h"

#include "platform/json/BoundedJson.h"
#include "wallet/Utility.h"
#include "wallet/WalletRequests.h"

namespace qv {

using json = nlohmann::ordered_json;

std::optional<json> replyObject(std::string_view body) {
    auto j = tryParseJson<json>(body);
    if (!j || !j->is_object()) return std::nullopt;
    return j;
}

// Any other JSON type, null included, gives nullopt, so an unreadable balance stays distinct from
// a real zero.
std::optional<double> balanceValue(const json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return parseDecimal(v.get<std::string>());
    return std::nullopt;
}

namespace {

const json* dataEntries(const json& reply) {
    // The contains test must come first: operator[] on a const json cannot add a missing key, and
    // looking one up is undefined. The returned pointer refers into the reply and is valid only as
    // long as it.
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_array()) return nullptr;
    return &reply["data"];
}

std::optional<double> entryBalance(const json& entry) {
    if (!entry.is_object() || !entry.contains("balance")) return std::nullopt;
    return balanceValue(entry["balance"]);
}

bool isText(const json& j, const char* key) {
    return j.contains(key) && j[key].is_string();
}

}  // namespace

std::optional<double> firstBalance(const json& reply) {
    const json* data = dataEntries(reply);
    if (!data || data->empty()) return std::nullopt;
    return entryBalance(data->front());
}

double pointBalance(const json& reply) {
    // The first matching entry decides: if its balance is unreadable the result is 0, and later
    // matches are not tried.
    if (const json* data = dataEntries(reply))
        for (const auto& entry : *data)
            if (entry.is_object() && isText(entry, "token_name") &&
                entry["token_name"] == kPointToken)
                return entryBalance(entry).value_or(0);
    return 0;
}

std::string sendTokenPopUpText(const json* reply) {
    std::string status;
    // Text and integer statuses are brought to one form, so 409 and "409" give the same message. A
    // missing status or one of another type stays empty and falls through to the network text.
    if (reply && reply->is_object() && reply->contains("status")) {
        const json& s = (*reply)["status"];
        if (s.is_string())
            status = s.get<std::string>();
        else if (s.is_number_integer())
            status = std::to_string(s.get<int64_t>());
    }
    if (status == "200") return "Transaction\nhas been completed";
    if (status == "409") return "Cannot transfer to same address";
    if (status == "424") return "Insufficient Balance";
    if (status == "777") return "Timestamp Error";
    return kNetworkStatusText;
}

std::optional<std::vector<DataForTransferDetail>> historyPage(const json& reply,
                                                              const std::string& address) {
    if (!reply.is_object() || !reply.contains("transaction") || !reply["transaction"].is_array())
        return std::nullopt;
    std::vector<DataForTransferDetail> out;
    for (const auto& entry : reply["transaction"]) {
        // Skipped entries make the result shorter than the server's array, so an empty vector can
        // also mean that no entry was usable.
        if (!entry.is_object() || !entry.contains("transaction")) continue;
        const json& t = entry["transaction"];
        if (!t.is_object() || !isText(t, "type") || !isText(t, "from") || !isText(t, "to") ||
            !t.contains("amount") || !t.contains("timestamp") || !t["timestamp"].is_number())
            continue;
        const auto amount = balanceValue(t["amount"]);
        if (!amount) continue;
        const std::string type = t["type"], from = t["from"], to = t["to"];
        DataForTransferDetail d;
        // The type is tested before the addresses, so a prize paid to this wallet is GetPrize, not
        // Deposit. For other types the sender is tested first, so a transfer from the address to
        // itself shows as Withdrawal.
        if (type == "BuyLotto") {
            d.type = "BuyLotto";
            d.trader = "Vorod 50";
        } else if (type == "GetPrize" || type == "GetFreePrize") {
            d.type = "GetPrize";
            d.trader = "Vorod 50";
        } else if (from == address) {
            d.type = "Withdrawal";
            d.trader = to;
        } else if (to == address) {
            d.type = "Deposit";
            d.trader = from;
        } else {
            d.type = "-";
            d.trader = "-";
        }
        d.amount = *amount;
        d.timeStamp = t["timestamp"].get<double>();
        out.push_back(std::move(d));
    }
    return out;
}

// With now 1000 ms and offset 5 ms: 1005000 + 1000000 + 1000000 = 3005000 microseconds.
int64_t firstHistoryPageBound(int64_t nowUnixMs, int64_t walletOffsetMs) {
    return walletTimestamp(nowUnixMs, walletOffsetMs) + kSendTokenLeadMicros + 1000000;
}

}  // namespace qv
