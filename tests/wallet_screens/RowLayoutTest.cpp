// The wallet rows and the transfer detail as laid out on the screen: what a
// row shows stays inside its card, clear of the edge, and nothing it shows
// lies over anything else; ten history views cover the list to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/wallet_screens/WalletPhone.h"
#include "wallet/WalletState.h"

namespace qv::test {
namespace {

struct Box {
    std::string name;
    float left, right, bottom, top;
};

// The shown controls, texts and panels under v (a button, field or panel
// counts with what it holds), centred at `at` in the coordinates checked.
void collect(const View& v, Vec2 at, std::vector<Box>& out) {
    for (const auto& c : v.children()) {
        if (!c->activeSelf()) continue;
        const Vec2 centre{at.x + c->position.x, at.y + c->position.y};
        const bool leaf = c->kind == ViewKind::Text || c->kind == ViewKind::Button ||
                          c->kind == ViewKind::Input || c->kind == ViewKind::Panel;
        if (leaf)
            out.push_back({c->name, centre.x - c->size.x / 2, centre.x + c->size.x / 2,
                           centre.y - c->size.y / 2, centre.y + c->size.y / 2});
        if (!leaf) collect(*c, centre, out);
    }
}

// Every overlap and every box closer than `margin` to the side of `card`.
std::vector<std::string> faults(const View& card, float margin) {
    std::vector<Box> boxes;
    collect(card, {}, boxes);
    std::vector<std::string> found;
    const float w = card.size.x / 2, h = card.size.y / 2;
    for (const Box& b : boxes) {
        if (b.left < -w + margin || b.right > w - margin || b.bottom < -h || b.top > h)
            found.push_back(b.name + " reaches the edge");
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            if (std::min(a.right, b.right) > std::max(a.left, b.left) &&
                std::min(a.top, b.top) > std::max(a.bottom, b.bottom))
                found.push_back(a.name + " overlaps " + b.name);
        }
    return found;
}

const std::string kDetail = kWallet + "/Coindetail";
const std::string kContent = kDetail + "/History/Viewport/Content";

TEST(WalletRowLayout, RowsKeepTheirTextsInsideAndApart) {
    WalletPhone phone;
    const std::string own = phone.store().walletAddressDictionary.at("wallet1");
    const std::string typed = TestAccount::fresh().address;  // no friend: shown as the address
    const int64_t t = phone.app().clock().unixMs() * 1000;
    phone.history.push_back({"Withdrawal", own, typed, 123456.25, t - 5'000'000});
    phone.history.push_back({"Deposit", typed, own, 1, t - 6'000'000});
    phone.openWallet();
    EXPECT_EQ(faults(phone.view(phone.row(0)), 4), std::vector<std::string>{});

    phone.tap(phone.row(0) + "/OpenBtn");
    phone.run(200);
    EXPECT_EQ(faults(phone.view(kContent + "/0"), 8), std::vector<std::string>{});
    phone.tap(kContent + "/0");
    EXPECT_EQ(faults(phone.view(kWallet + "/Transfer detail"), 0), std::vector<std::string>{});
    phone.tap(kWallet + "/Transfer detail/BackBtn");
    phone.tap(kDetail + "/BackBtn");

    const std::string key(64, 'c');
    phone.tap(kWalletMain + "/AddWalletBtn");
    phone.type(kImport + "/PrivateKeyInput", key);
    phone.tap(kImport + "/ImportBtn");
    phone.openWalletSettings();
    EXPECT_EQ(faults(phone.view(phone.settingRow(1)), 4), std::vector<std::string>{});
}

TEST(WalletRowLayout, TenHistoryViewsShowTheLastEntryAtTheEndOfTheList) {
    WalletPhone phone;
    const std::string own = phone.store().walletAddressDictionary.at("wallet1");
    const int64_t t = phone.app().clock().unixMs() * 1000;
    for (int i = 0; i < 30; ++i)
        phone.history.push_back({"Deposit", "x", own, static_cast<double>(i + 1),
                                 t - 1'000'000 * static_cast<int64_t>(i + 1)});
    phone.openWallet();
    phone.tap(phone.row(0) + "/OpenBtn");
    phone.run(200);
    View& scroll = phone.view(kDetail + "/History");
    for (int pull = 0; pull < 3; ++pull) {
        scroll.setScroll({0, 0});
        phone.run(200);
    }
    ASSERT_EQ(WalletDataManager::Instance(phone.app()).m_listDataForTransferDetail.size(), 30u);
    // The viewport's bottom edge, in the content's coordinates, lies within
    // the lowest shown view.
    View& content = phone.view(kContent);
    const float offset = (1 - scroll.normalizedPosition.y) * (content.size.y - scroll.size.y);
    const float viewportBottom = content.size.y / 2 - offset - scroll.size.y;
    float lowest = content.size.y;
    std::string last;
    for (const auto& v : content.children())
        if (v->activeSelf() && v->name != "ItemPrototype" && v->position.y < lowest) {
            lowest = v->position.y;
            last = v->name;
        }
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(phone.text(kContent + "/" + last + "/AmountPill/AmountText"), "+30 ZP");
    EXPECT_LE(lowest - phone.view(kContent + "/" + last).size.y / 2, viewportBottom);
}

}  // namespace
}  // namespace qv::test
