// The coin detail's history: ten row views however long, the next page at
// the end of the list, the rows' signs and colours, and the transfer detail.
#include <gtest/gtest.h>

#include "contacts/store/SaveFriendData.h"
#include "platform/engine/FrameRateFlags.h"
#include "tests/wallet_screens/WalletPhone.h"
#include "wallet/HistoryList.h"
#include "wallet/WalletState.h"

namespace qv::test {
namespace {

const std::string kDetail = kWallet + "/Coindetail";
const std::string kContent = kDetail + "/History/Viewport/Content";

class HistoryPhone : public WalletPhone {
  public:
    // n entries of wallet1, newest first, one second apart.
    void fill(int n, const std::string& peer) {
        const std::string own = store().walletAddressDictionary.at("wallet1");
        const int64_t newest = app().clock().unixMs() * 1000 - 5'000'000;
        for (int i = 0; i < n; ++i) {
            const bool out = i % 2 == 0;
            history.push_back({out ? "Withdrawal" : "Deposit", out ? own : peer, out ? peer : own,
                               static_cast<double>(i + 1),
                               newest - 1'000'000 * static_cast<int64_t>(i)});
        }
    }
    void openDetail() {
        openWallet();
        tap(row(0) + "/OpenBtn");
        run(200);
    }
    int rowViews() {
        int n = 0;
        for (const auto& c : view(kContent).children())
            if (c->name != "ItemPrototype" && !c->destroyed()) ++n;
        return n;
    }
    size_t loaded() {
        return WalletDataManager::Instance(app()).m_listDataForTransferDetail.size();
    }
};

TEST(HistoryList, ThreeEntriesHideTheSurplusViewsAndRowsShowSignColourAndFriend) {
    HistoryPhone phone;
    const TestAccount ann = TestAccount::fresh();
    SaveFriendData::SaveNewFriendData(phone.app(),
                                      {ann.boxPublicKey, "Ann", "TagBtn1", ann.address});
    phone.fill(3, ann.address);
    const std::string own = phone.store().walletAddressDictionary.at("wallet1");
    phone.history.push_back({"BuyLotto", own, "x", 2.5, phone.history.back().timestamp - 1});
    phone.history.push_back({"GetPrize", "x", own, 0.1 + 0.2, phone.history.back().timestamp - 1});
    phone.openDetail();
    ASSERT_TRUE(phone.shown(kDetail));
    EXPECT_TRUE(phone.app().state<FrameRateFlags>().IsInfiniteScroll);
    EXPECT_EQ(phone.loaded(), 5u);
    EXPECT_EQ(phone.rowViews(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(phone.shown(kContent + "/" + std::to_string(i)), i < 5) << i;

    struct Want {
        const char* amount;
        Color colour;
        const char* to;
    };
    const Want want[] = {{"-1 ZP", kOutgoingColor, "Ann"},
                         {"+2 ZP", kIncomingColor, "Ann"},
                         {"-3 ZP", kOutgoingColor, "Ann"},
                         {"-2.5 ZP", kOutgoingColor, "Vorod 50"},
                         {"+0.3 ZP", kIncomingColor, "Vorod 50"}};
    for (int i = 0; i < 5; ++i) {
        const std::string r = kContent + "/" + std::to_string(i);
        EXPECT_EQ(phone.text(r + "/AmountPill/AmountText"), want[i].amount) << i;
        EXPECT_EQ(phone.view(r + "/AmountPill/AmountText").textColor, want[i].colour) << i;
        EXPECT_EQ(phone.text(r + "/SendToText"), want[i].to) << i;
        // One picture: down for what came in, up for what went out.
        const bool out = want[i].amount[0] == '-';
        EXPECT_EQ(phone.shown(r + "/RGimage/coinWithdrawal"), out) << i;
        EXPECT_EQ(phone.shown(r + "/RGimage/coinDeposit"), !out) << i;
        EXPECT_FALSE(phone.text(r + "/DateText").empty());
    }

    // A row opens its transfer detail.
    phone.tap(kContent + "/1");
    const std::string detail = kWallet + "/Transfer detail";
    ASSERT_TRUE(phone.shown(detail));
    EXPECT_EQ(phone.text(detail + "/coinNameText"), "Zanthe");
    EXPECT_EQ(phone.text(detail + "/typeText"), "Deposit");
    EXPECT_EQ(phone.text(detail + "/tradertext"), "Ann");
    EXPECT_EQ(phone.text(detail + "/AmountPill/amountText"), "2 ZP");
    EXPECT_EQ(phone.view(detail + "/AmountPill/amountText").textColor, kIncomingColor);
    EXPECT_EQ(phone.text(detail + "/dateText"), phone.text(kContent + "/1/DateText"));

    // Hidden, the list is reset; the prototype survives, so it opens again.
    phone.tap(detail + "/BackBtn");
    phone.tap(kDetail + "/BackBtn");
    EXPECT_FALSE(phone.app().state<FrameRateFlags>().IsInfiniteScroll);
    EXPECT_EQ(phone.loaded(), 0u);
    EXPECT_TRUE(phone.exists(kContent + "/ItemPrototype"));
    phone.tap(phone.row(0) + "/OpenBtn");
    phone.run(200);
    EXPECT_EQ(phone.loaded(), 5u);
    EXPECT_EQ(phone.text(kContent + "/0/AmountPill/AmountText"), "-1 ZP");

    // Another tab and back: the screen is shown again with its history.
    phone.openWallet();
    ASSERT_TRUE(phone.shown(kDetail));
    EXPECT_EQ(phone.loaded(), 5u);
    EXPECT_EQ(phone.text(kContent + "/0/AmountPill/AmountText"), "-1 ZP");
}

TEST(HistoryList, PagesInAtTheEndAndTenViewsRecycleWithItemNumberPlusTen) {
    HistoryPhone phone;
    phone.fill(60, TestAccount::fresh().address);
    phone.openDetail();
    EXPECT_EQ(phone.loaded(), 25u);
    EXPECT_EQ(phone.pagesAsked, 1);
    EXPECT_EQ(phone.rowViews(), 10);
    View& scroll = phone.view(kDetail + "/History");

    // Scrolled a little more than two rows down: the top view goes to the
    // bottom and shows item 10.
    const float range = phone.view(kContent).size.y - scroll.size.y;
    ASSERT_GT(range, 0);
    scroll.setScroll({0, 1 - (2.5f * 56) / range});
    phone.frame();
    View& moved = phone.view(kContent + "/0");
    EXPECT_EQ(phone.text(kContent + "/0/AmountPill/AmountText"), "-11 ZP");
    EXPECT_LT(moved.position.y, phone.view(kContent + "/9").position.y);
    EXPECT_EQ(phone.rowViews(), 10);

    // At the end: the next page, from the last entry's time - 1.
    auto& list = *phone.view(kContent).get<InfiniteScroll>();
    scroll.setScroll({0, 0});
    const float atEnd = list.anchoredPosition();
    phone.run(200);
    EXPECT_EQ(phone.pagesAsked, 2);
    EXPECT_EQ(phone.loaded(), 50u);
    EXPECT_EQ(phone.rowViews(), 10);
    // The page comes in below: the rows on screen stay where they were.
    EXPECT_FLOAT_EQ(list.anchoredPosition(), atEnd);
    EXPECT_GT(scroll.normalizedPosition.y, 0);
    EXPECT_EQ(WalletDataManager::Instance(phone.app()).m_listDataForTransferDetail[25].amount, 26);
    // A fling to the end comes to rest there and asks for the last page.
    phone.scroll(kDetail + "/History", 0, 0);
    phone.run(1000);
    EXPECT_GE(phone.pagesAsked, 3);
    EXPECT_EQ(phone.loaded(), 60u);
    // Every row view still shows an entry of the history.
    for (int i = 0; i < 10; ++i) {
        const std::string amount =
            phone.text(kContent + "/" + std::to_string(i) + "/AmountPill/AmountText");
        EXPECT_FALSE(amount.empty()) << i;
    }
    EXPECT_EQ(phone.rowViews(), 10);
}

}  // namespace
}  // namespace qv::test
