/*
 * Shows a wallet's transaction history with a fixed set of row views that are reused while
 * scrolling, and the detail of a tapped entry. InfiniteScroll makes the rows and moves them from
 * one end to the other; ItemControllerLimited fits the content to the loaded entries and hides
 * rows past the last; Item fills a row. They share the transfer list in WalletDataManager, whose
 * selected index carries a tap over to TransferDetail. Rows exist only between initInfiniteScroll
 * and resetInfiniteScroll, and reaching the bottom asks for the next page.
 */
#include "wallet/HistoryList.h"

#include <algorithm>
#include <cmath>

#include "contacts/store/SaveFriendData.h"
#include "identity/keystore/SignUpAndIn.h"
#include "messaging/time/MessageTime.h"
#include "platform/AppProcess.h"
#include "platform/engine/FindNamed.h"
#include "platform/engine/FrameRateFlags.h"
#include "wallet/Utility.h"
#include "wallet/WalletCommunication.h"
#include "wallet/WalletState.h"

namespace qv {
namespace {

// One formatter for every row of the process (making one is the costly part).
struct HistoryTimeFormat {
    std::unique_ptr<LocalTimeFormat> format;
};

// Returns null for an index outside the loaded entries. The pointer leads into the shared list, so
// it must not be kept across a change of that list.
const DataForTransferDetail* entryAt(AppProcess& app, int index) {
    const auto& list = WalletDataManager::Instance(app).m_listDataForTransferDetail;
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(index)];
}

// Types other than these two count as incoming, which decides the sign, colour and picture of a
// row.
bool outgoing(const std::string& type) {
    return type == "Withdrawal" || type == "BuyLotto";
}

// Server amounts carry at most 15 significant digits; more are noise of the double.
double fifteenDigits(double amount) {
    if (amount == 0 || !std::isfinite(amount)) return amount;
    return parseDecimal(amountText(amount)).value_or(amount);
}

// A page appended below keeps the rows the user is looking at in place: the
// distance scrolled from the top stays, not the fraction of the whole list.
void keepScrolledDistance(View& scroll, float oldHeight, float newHeight) {
    // With a view of 500 and content growing from 1000 to 2000, a position of 0.2 is 400 from the
    // top; the new range is 1500, so the position becomes 1 - 400/1500, about 0.73. Content that
    // fits the view goes to 1, the top.
    const float oldRange = std::max(0.f, oldHeight - scroll.size.y);
    const float newRange = std::max(0.f, newHeight - scroll.size.y);
    const float fromTop = (1 - std::clamp(scroll.normalizedPosition.y, 0.f, 1.f)) * oldRange;
    scroll.normalizedPosition.y = newRange > 0 ? 1 - std::min(fromTop, newRange) / newRange : 1;
}

void setText(View* v, const std::string& text) {
    if (v) v->text = text;
}

}  // namespace

std::string coinDisplayName(const std::string& coin) {
    return coin == "LT" ? "Zanthe" : coin;
}

std::string traderName(AppProcess& app, const std::string& trader) {
    const FriendInfo* f = SaveFriendData::findFriend(app, trader);
    return f ? f->NickName : trader;
}

std::string historyDate(AppProcess& app, double timeStampMicros) {
    auto& fmt = app.state<HistoryTimeFormat>().format;
    if (!fmt)
        fmt = std::make_unique<LocalTimeFormat>(LocalTimeFormat::GeneralDateTime{},
                                                app.state<DeviceCulture>());
    return (*fmt)(static_cast<int64_t>(std::llround(timeStampMicros)));
}

// --- the recycling list

View* InfiniteScroll::scrollArea() const {
    for (View* v = view().parent(); v; v = v->parent())
        if (v->kind == ViewKind::Scroll) return v;
    return nullptr;
}

float InfiniteScroll::itemScale() {
    // Measured from the prototype at first use and then kept; -1 means not yet measured. Without a
    // prototype it stays -1, and update stops on that.
    if (_itemScale == -1 && itemPrototype)
        _itemScale =
            direction == Direction::Vertical ? itemPrototype->size.y : itemPrototype->size.x;
    return _itemScale;
}

float InfiniteScroll::scrollRange() const {
    View* scroll = scrollArea();
    if (!scroll) return 0;
    const bool vertical = direction == Direction::Vertical;
    const float viewLen = vertical ? scroll->size.y : scroll->size.x;
    const float contentLen = vertical ? view().size.y : view().size.x;
    return std::max(0.f, contentLen - viewLen);
}

// How far the content has moved along the list, negative when scrolled down.
float InfiniteScroll::anchoredPosition() const {
    View* scroll = scrollArea();
    if (!scroll) return 0;
    const bool vertical = direction == Direction::Vertical;
    const float range = scrollRange();
    // A vertical position of 1 is the top, so it is turned round: with a range of 1500, 1 gives 0
    // and 0.8 gives -300.
    if (vertical) return -(1 - std::clamp(scroll->normalizedPosition.y, 0.f, 1.f)) * range;
    return -std::clamp(scroll->normalizedPosition.x, 0.f, 1.f) * range;
}

// Slot 0 lies at the top (left) end of the content.
void InfiniteScroll::place(View& v, int slot) {
    // Positions count from the centre of the content with y pointing up: in content 1000 high with
    // rows of 100, slot 0 lies at 450 and slot 1 at 350.
    const float s = itemScale();
    if (direction == Direction::Vertical)
        v.position = {0, view().size.y / 2 - s * (static_cast<float>(slot) + 0.5f)};
    else
        v.position = {-view().size.x / 2 + s * (static_cast<float>(slot) + 0.5f), 0};
}

void InfiniteScroll::raise(int item, View& v) {
    // Works on a copy, so a handler that adds or removes handlers does not upset the loop.
    auto handlers = onUpdateItem;
    for (auto& h : handlers) h(item, v);
}

void InfiniteScroll::initInfiniteScroll() {
    setups_.clear();
    for (const auto& c : view().components())
        if (auto* s = dynamic_cast<IInfiniteScrollSetup*>(c.get())) setups_.push_back(s);
    if (View* scroll = scrollArea()) {
        scroll->verticalScroll = direction == Direction::Vertical;
        scroll->horizontalScroll = direction == Direction::Horizontal;
        // Cleared first, so that setting up again does not leave two callbacks on the scroll area.
        scroll->onScroll.clear();
        scroll->onScroll.push_back([this](Vec2 value) { scrollRectCallBack(value); });
    }
    if (!itemPrototype) return;
    itemPrototype->setActive(false);
    // Rows are appended to itemList, so it has to be empty on entry, as resetInfiniteScroll leaves
    // it.
    for (int i = 0; i < instantateItemCount; ++i) {
        View& v = View::instantiate(*itemPrototype, view());
        v.name = std::to_string(i);
        place(v, i);
        itemList.push_back(&v);
        v.setActive(true);
        // The setups are called directly and not through raise, because ItemControllerLimited
        // joins onUpdateItem only in OnPostSetupItems, after this loop.
        for (auto* s : setups_) s->OnUpdateItem(i, v);
    }
    for (auto* s : setups_) s->OnPostSetupItems();
}

// The scroll offset and the first item number go back to 0 together, since update relies on the
// two matching. With max and oldMax equal, update has no rows to refresh.
void InfiniteScroll::resetInfiniteScroll() {
    for (View* v : itemList) v->destroy();
    WalletCommunication::ResetHistory(app_);
    if (auto* limited = view().get<ItemControllerLimited>()) limited->max = limited->oldMax = 0;
    itemList.clear();
    diffPreFramePosition = 0;
    currentItemNo = 0;
}

void InfiniteScroll::scrollRectCallBack(Vec2 value) {
    // The end of the list is reached (the scroll area cannot be pulled past
    // it): less than a pixel is left below, as a fling comes to rest there.
    if (direction != Direction::Vertical || value.y * scrollRange() >= 1) return;
    auto& st = WalletCommunication::state(app_);
    WalletDataManager& m = WalletDataManager::Instance(app_);
    // One page is asked for at a time, and an empty list has no last entry to continue from.
    if (st.isWalletGetTransactionList || m.m_listDataForTransferDetail.empty()) return;
    const auto& addresses = SignUpAndIn::of(app_).walletAddressDictionary;
    auto address = addresses.find(m.selectedWalletName);
    if (address == addresses.end()) return;
    // Set only after the address is found; set earlier, the return above would leave it on with no
    // request under way.
    st.isWalletGetTransactionList = true;
    // The server returns entries at or before the asked time, so asking for one less than the
    // oldest loaded time keeps that entry from coming twice.
    const int64_t last = std::llround(m.m_listDataForTransferDetail.back().timeStamp - 1);
    WalletCommunication::GetNextWalletTransaction(app_, last, address->second, m.selectedCoinName);
}

void InfiniteScroll::onEnable() {
    app_.state<FrameRateFlags>().IsInfiniteScroll = true;
}

void InfiniteScroll::onDisable() {
    app_.state<FrameRateFlags>().IsInfiniteScroll = false;
    resetInfiniteScroll();
}

void InfiniteScroll::update(float) {
    if (itemList.empty()) return;
    if (auto* limited = view().get<ItemControllerLimited>()) {
        // After the number of entries changes, only hidden rows are filled; visible ones already
        // show their entry. With 12 rows and max going from 5 to 30, rows 5 to 11 are filled. The
        // value is read before the handlers run, so a change they make leads to another pass.
        while (limited->oldMax != limited->max) {
            const int m = limited->max;
            int k = 0;
            for (View* v : itemList) {
                if (!v->activeSelf()) {
                    v->setActive(true);
                    raise(currentItemNo + k, *v);
                }
                ++k;
            }
            limited->oldMax = m;
        }
    }
    const float s = itemScale();
    if (s <= 0) return;
    // diffPreFramePosition stays at minus the row size times currentItemNo. With rows of 100 and a
    // position of -250, the first row moves to the end and the offset becomes -100; -150 is then
    // within the two-row margin and the loop stops.
    while (anchoredPosition() - diffPreFramePosition < -2 * s) {
        diffPreFramePosition -= s;
        View* v = itemList.front();
        itemList.pop_front();
        itemList.push_back(v);
        // The new slot is one past the last row, counted before currentItemNo goes up.
        place(*v, instantateItemCount + currentItemNo);
        raise(currentItemNo + instantateItemCount, *v);
        ++currentItemNo;
    }
    // The way back starts only when the first row would leave a gap at the top. The two rows
    // between this threshold and the other keep small movements to and fro from shifting rows back
    // and forth.
    while (anchoredPosition() - diffPreFramePosition > 0 && currentItemNo > 0) {
        diffPreFramePosition += s;
        View* v = itemList.back();
        itemList.pop_back();
        itemList.push_front(v);
        --currentItemNo;
        place(*v, currentItemNo);
        raise(currentItemNo, *v);
    }
}

// --- the limit of shown entries

void ItemControllerLimited::onEnable() {
    max = static_cast<int>(WalletDataManager::Instance(app_).m_listDataForTransferDetail.size());
    // Differs from max as soon as entries are loaded, so the next update fills the hidden rows.
    oldMax = 0;
}

void ItemControllerLimited::OnPostSetupItems() {
    auto* list = view().get<InfiniteScroll>();
    if (!list) return;
    // Setup can run again after a reset, which leaves onUpdateItem as it is, so a second
    // subscription would fill each row twice.
    if (!connected_) {
        list->onUpdateItem.push_back([this](int n, View& v) { OnUpdateItem(n, v); });
        connected_ = true;
    }
    // The content spans every loaded entry, so the scroll range is the whole history.
    const float s = list->itemScale();
    // The old height has to be read before it is overwritten, as keepScrolledDistance needs both.
    const float before = view().size.y;
    view().size.y = s * static_cast<float>(max);
    if (View* scroll = srPanel) {
        // Lines up the top edges of content and scroll area: for heights of 2000 and 500 the
        // content's centre goes to -750.
        view().position.y = scroll->size.y / 2 - view().size.y / 2;
        keepScrolledDistance(*scroll, before, view().size.y);
    }
    int k = 0;
    for (View* v : list->itemList) {
        // Rows are placed from the content's centre, so a new height shifts them all; each is put
        // back at the slot it holds now, counting from currentItemNo.
        const int slot = list->currentItemNo + k++;
        v->position = {0, view().size.y / 2 - s * (static_cast<float>(slot) + 0.5f)};
    }
}

void ItemControllerLimited::OnUpdateItem(int itemCount, View& obj) {
    if (itemCount < 0 || itemCount >= max) {
        obj.setActive(false);
        return;
    }
    obj.setActive(true);
    if (auto* item = obj.get<Item>()) item->UpdateItem(itemCount);
}

// --- rows

void Item::UpdateItem(int count) {
    const DataForTransferDetail* e = entryAt(*app_, count);
    if (!e) return;
    View& row = view();
    const bool out = outgoing(e->type);
    const Color colour = out ? kOutgoingColor : kIncomingColor;
    setText(findNamed(row, "DateText"), historyDate(*app_, e->timeStamp));
    if (View* amount = findNamed(row, "AmountText")) {
        amount->text = std::string(out ? "-" : "+") +
                       Utility::ReturnDoubleToMoneyForm(fifteenDigits(e->amount)) + " ZP";
        amount->textColor = colour;
    }
    if (View* picture = findNamed(row, "RGimage")) {
        if (View* in = findNamed(*picture, "coinDeposit")) in->setActive(!out);
        if (View* o = findNamed(*picture, "coinWithdrawal")) o->setActive(out);
        picture->color = colour;
    }
    setText(findNamed(row, "SendToText"), traderName(*app_, e->trader));
    AppProcess* app = app_;
    // The row view is reused for other entries, so the old handler has to go, or a tap would also
    // select an entry shown earlier.
    row.onClick.clear();
    row.onClick.push_back([app, count, &row] {
        // The index has to be set before the detail view is switched on, because TransferDetail
        // reads it in onEnable.
        WalletDataManager::Instance(*app).selectedTransferDetailIndex = count;
        for (View* v = row.parent(); v; v = v->parent())
            if (v->name == "Wallet") {
                if (View* detail = v->child("Transfer detail")) detail->setActive(true);
                break;
            }
    });
}

// --- detail

void TransferDetail::onEnable() {
    WalletDataManager& m = WalletDataManager::Instance(app_);
    const DataForTransferDetail* e = entryAt(app_, m.selectedTransferDetailIndex);
    if (!e) return;
    setText(coinNameText, coinDisplayName(m.selectedCoinName));
    setText(typeText, e->type);
    setText(tradertext, traderName(app_, e->trader));
    if (amountText) {
        // The amount has no sign here, unlike in a row; the type text stands beside it.
        amountText->text = Utility::ReturnDoubleToMoneyForm(fifteenDigits(e->amount)) + " ZP";
        if (e->type == "Deposit") amountText->textColor = kIncomingColor;
        if (e->type == "Withdrawal") amountText->textColor = kOutgoingColor;
    }
    setText(dateText, historyDate(app_, e->timeStamp));
}

}  // namespace qv
