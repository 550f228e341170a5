// Reading the wallet server's replies.
#include <gtest/gtest.h>

#include "wallet/WalletReplies.h"

namespace qv {
namespace {

using json = nlohmann::ordered_json;

const std::string kMe = "0x1kme";
const std::string kYou = "0x1kyou";

// Wraps the transfer in an outer "transaction" object, as each list element has it. The amount is
// a json value so that a case can pass a number or a text.
json entry(const std::string& type, const std::string& from, const std::string& to,
           const json& amount, int64_t timestamp) {
    json t = {
        {"type", type}, {"from", from}, {"to", to}, {"amount", amount}, {"timestamp", timestamp}};
    return {{"transaction", t}};
}

TEST(WalletReplies, HistoryClassification) {
    struct Case {
        json entry;
        const char* type;
        std::string trader;
    };
    // Types are judged from kMe's side: sent by kMe is a withdrawal, even when kMe also receives
    // it, and a transfer between two others gives dashes. Lotto and prize entries get a fixed
    // trader text instead of an address.
    const Case cases[] = {
        {entry("BuyLotto", kMe, kYou, 1, 1), "BuyLotto", "Vorod 50"},
        {entry("GetPrize", "", kMe, 1, 1), "GetPrize", "Vorod 50"},
        {entry("GetFreePrize", "", kMe, "1000", 1), "GetPrize", "Vorod 50"},
        {entry("SendToken", kMe, kYou, "2.5", 1), "Withdrawal", kYou},
        {entry("SendToken", kYou, kMe, 2.5, 1), "Deposit", kYou},
        {entry("SendToken", kMe, kMe, 1, 1), "Withdrawal", kMe},
        {entry("SendToken", kYou, "0x1kthird", 1, 1), "-", "-"},
    };
    json reply = {{"transaction", json::array()}};
    for (const auto& c : cases) reply["transaction"].push_back(c.entry);
    // Not transfers: left out.
    reply["transaction"].push_back(json::object());
    // An amount text that is no number drops the whole entry; it does not become 0.
    reply["transaction"].push_back(entry("SendToken", kMe, kYou, "lots", 1));
    reply["transaction"].push_back({{"transaction", {{"type", "SendToken"}}}});
    const auto page = historyPage(reply, kMe);
    ASSERT_TRUE(page.has_value());
    // The three unusable entries are skipped without an error, so index i still matches cases[i].
    ASSERT_EQ(page->size(), std::size(cases));
    for (std::size_t i = 0; i < page->size(); ++i) {
        EXPECT_EQ((*page)[i].type, cases[i].type) << i;
        EXPECT_EQ((*page)[i].trader, cases[i].trader) << i;
    }
    // Amounts sent as text, "2.5" and "1000", come out as numbers.
    EXPECT_EQ((*page)[3].amount, 2.5);
    EXPECT_EQ((*page)[2].amount, 1000);
    const auto big =
        historyPage(json::parse(R"({"transaction":[)" +
                                entry("x", kMe, kYou, 1, 1767225603123000).dump() + "]}"),
                    kMe);
    // Microseconds of this size are below 2^53, so a double holds them exactly.
    EXPECT_EQ((*big)[0].timeStamp, 1767225603123000.0);
    // A missing list, or one that is not an array, gives no page at all, which differs from an
    // empty page.
    EXPECT_FALSE(historyPage(json::parse(R"({"transactions":[]})"), kMe).has_value());
    EXPECT_FALSE(historyPage(json::parse(R"({"transaction":{}})"), kMe).has_value());
}

TEST(WalletReplies, Balances) {
    const auto r = json::parse(
        R"({"data":[{"token_name":"XX","balance":"3"},{"token_name":"LT","balance":"1234.5"}]})");
    // firstBalance takes the first row whatever its token, here XX with 3; pointBalance looks for
    // the LT row.
    EXPECT_EQ(firstBalance(r), 3);
    EXPECT_EQ(pointBalance(r), 1234.5);
    EXPECT_EQ(pointBalance(json::parse(R"({"data":[{"token_name":"LT","balance":7}]})")), 7);
    // A token name of the wrong type counts as no match and must not throw.
    EXPECT_EQ(pointBalance(json::parse(R"({"data":[{"token_name":1,"balance":7}]})")), 0);
    EXPECT_EQ(pointBalance(json::parse(R"({"data":[]})")), 0);
    EXPECT_EQ(pointBalance(json::parse(R"({"status":"401"})")), 0);
    // An exponent is refused, although a plain number parser would read 100000.
    EXPECT_FALSE(firstBalance(json::parse(R"({"data":[{"balance":"1e5"}]})")).has_value());
    EXPECT_FALSE(firstBalance(json::parse(R"({"data":[]})")).has_value());
    EXPECT_FALSE(replyObject("[1]").has_value());
    EXPECT_FALSE(replyObject("not json").has_value());
    // Very deep nesting has to end as an ordinary refusal, not exhaust the stack.
    EXPECT_FALSE(replyObject(std::string(10000, '[')).has_value());
    EXPECT_TRUE(replyObject("{}").has_value());
}

TEST(WalletReplies, FirstPageBoundCoversATransferJustSigned) {
    for (int64_t offset : {2000, -19300, 0}) {
        const int64_t now = 1767225600123;
        // Milliseconds become microseconds, plus two seconds: offset 2000 gives 1767225602123000 +
        // 2000000 = 1767225604123000. A transfer signed in the same millisecond is stamped one
        // second ahead, so it still falls below the bound.
        EXPECT_EQ(firstHistoryPageBound(now, offset), (now + offset) * 1000 + 2000000);
        EXPECT_GT(firstHistoryPageBound(now, offset), (now + offset) * 1000 + 1000000);
    }
}

}  // namespace
}  // namespace qv
