/*
 * Carries a send from the amount through the receiver to the confirmation, and reloads balance and
 * history for the coin detail screen. The steps share their data through m_dataForSendingToken of
 * WalletDataManager: the amount screen writes the amount, the receiver screen the address and
 * nickname, and the pop-up reads all three. Opening the amount screen, or going back from the
 * pop-up, starts that record over with InitDataForSendingToken. Balances and history come from
 * WalletCommunication, whose replies arrive later than the calls made here.
 */
#include "wallet/SendScreens.h"

#include <vector>

#include "contacts/list/FriendOrder.h"
#include "contacts/store/FriendOrdering.h"
#include "contacts/store/SaveFriendData.h"
#include "contacts/tags/ColorDefinition.h"
#include "identity/crypto/AddressCheck.h"
#include "identity/keystore/SignUpAndIn.h"
#include "platform/AppProcess.h"
#include "wallet/AmountKeypad.h"
#include "wallet/HistoryList.h"
#include "wallet/Utility.h"
#include "wallet/WalletCommunication.h"
#include "wallet/WalletState.h"

namespace qv {
namespace {

void show(View* v, bool on) {
    if (v) v->setActive(on);
}

void setText(View* v, const std::string& text) {
    if (v) v->text = text;
}

// Address of the selected wallet, or an empty string when the key store has none under that name;
// a caller that sends it on has to test for that.
std::string ownAddress(AppProcess& app) {
    const auto& addresses = SignUpAndIn::of(app).walletAddressDictionary;
    auto it = addresses.find(WalletDataManager::Instance(app).selectedWalletName);
    return it == addresses.end() ? std::string() : it->second;
}

void setOpacity(View* tab, const char* label, float alpha) {
    if (!tab) return;
    if (View* text = tab->find(label)) text->textColor = {1, 1, 1, alpha};
}

}  // namespace

// --- amount

void SendAmount::onEnable() {
    if (amountInput) amountInput->text.clear();
    if (sendBtn) sendBtn->interactable = false;
    WalletDataManager& m = WalletDataManager::Instance(app_);
    m.m_dataForSendingToken.InitDataForSendingToken();
    setText(coinNameText, "Zanthe");
    // Shows the balance known at this moment. The request at the end of this method is answered
    // later and then replaces selectedBalance, which updateAmountFromUser checks amounts against.
    setText(balanceText, amountText(m.selectedBalance));
    if (SendToText) SendToText->textColor = kSendDisabledColor;
    GetWalletBalance();
}

void SendAmount::GetWalletBalance() {
    // Set before GetBalance, which copies the flag into its request. With false there, the reply
    // would count towards the sweep over all wallets and leave selectedBalance as it was.
    WalletCommunication::state(app_).isCertainPoint = true;
    WalletCommunication::GetBalance(app_, WalletDataManager::Instance(app_).selectedWalletName);
}

void SendAmount::setAmountFromUser(const std::string& number) {
    if (!amountInput) return;
    KeypadResult r = applyAmountKey(amountInput->text, number);
    if (r.focus) amountInput->focused = true;
    // A key that changes nothing ends here, after the focus has been given; amount and button
    // still match the text.
    if (r.text == amountInput->text) return;
    amountInput->text = r.text;
    updateAmountFromUser();
}

void SendAmount::updateAmountFromUser() {
    WalletDataManager& m = WalletDataManager::Instance(app_);
    const double amount = amountInput ? amountOfField(amountInput->text) : 0;
    // Stored even when it cannot be sent: the button alone holds such an amount back. Without an
    // input field the amount is 0.
    m.m_dataForSendingToken.amount = amount;
    const bool ok = amountSendable(amount, m.selectedBalance);
    if (sendBtn) sendBtn->interactable = ok;
    if (SendToText) SendToText->textColor = ok ? Color{1, 1, 1, 1} : kSendDisabledColor;
}

void SendAmount::turnOnSendToContact() {
    show(SendToContact, true);
}

// --- receiver

void SendToContact::onEnable() {
    selectedAddress = ownAddress(app_);
    onToggleClick("contact");
    buildFriendList();
    show(errorMsg, false);
    if (addressInput) addressInput->text.clear();
}

// Takes "contact" or "address"; another mode returns before a panel is touched, so the tab in view
// stays. The chosen tab's label is fully opaque, the other one at 0.4.
void SendToContact::onToggleClick(const std::string& mode) {
    bool contacts = false;
    if (mode == "contact")
        contacts = true;
    else if (mode != "address")
        return;
    show(contactPanel, contacts);
    show(addressPanel, !contacts);
    setOpacity(contactToggle, "Contacts", contacts ? 1.f : 0.4f);
    setOpacity(addressToggle, "Address", contacts ? 0.4f : 1.f);
}

void SendToContact::buildFriendList() {
    // The built-in contact is not listed but keeps its slot, so the rows
    // after it leave a one-row gap.
    std::vector<FriendInfo> slots;
    for (const auto& [address, info] : ArrangingList(SaveFriendData::friends(app_).records()))
        slots.push_back(info);
    // A negative maxOrders counts as 0; cast directly, -1 would become a huge size. With 12
    // friends and maxOrders 10, ten slots remain, and the built-in contact uses up one of them if
    // it is among those ten.
    const size_t count = std::min(slots.size(), static_cast<size_t>(std::max(rows.maxOrders, 0)));
    slots.resize(count);
    // The slots are captured by value, so a row is filled from this snapshot and not from the
    // friend table as it may be later.
    rows.show(count, [this, slots](View& row, size_t index) {
        const FriendInfo& f = slots[index];
        if (f.NickName == kBuiltinNickName || SaveFriendData::isBuiltinAddress(app_, f.Address)) {
            // An empty slot: nothing drawn, nothing to tap.
            for (const auto& child : row.children()) child->setActive(false);
            row.color = {0, 0, 0, 0};
            row.interactable = false;
            row.onClick.clear();
            return;
        }
        setChildText(row, "Address", f.Address);
        setChildText(row, "NickName", f.NickName);
        setChildText(row, "Tag", f.Tag);
        if (View* tag = row.find("TagImg")) tag->color = ColorDefinition::colorOf(app_, f.Tag);
        if (auto* order = row.get<FriendOrder>()) order->orderNumber = static_cast<int>(index);
        View* self = &row;
        // A handler left on the row would otherwise run along with the new one, and one tap would
        // be handled twice.
        row.onClick.clear();
        row.onClick.push_back([this, self] { onClickRowInSendToContact(*self); });
    });
}

void SendToContact::onClickRowInSendToContact(View& row) {
    // Read again here, so that the comparison below uses the wallet selected at the time of the
    // tap. The receiver is taken from the row's own child texts, so what is sent is what the row
    // shows.
    selectedAddress = ownAddress(app_);
    auto& send = WalletDataManager::Instance(app_).m_dataForSendingToken;
    const View* address = row.find("Address");
    const View* nick = row.find("NickName");
    send.toAddress = address ? address->text : std::string();
    send.toNickName = nick ? nick->text : std::string();
    // Tapping one's own address opens nothing and shows no error text.
    if (send.toAddress == selectedAddress) return;
    show(SendConfirmPopup, true);
}

void SendToContact::onAddressChanging() {
    if (!addressInput) return;
    auto& send = WalletDataManager::Instance(app_).m_dataForSendingToken;
    const std::string& text = addressInput->text;
    // Keeps what stands before the first "+": "abc+7" gives "abc". Without a "+", find returns
    // npos and substr takes the whole text.
    send.toAddress = text.substr(0, text.find('+'));
    // A nickname left from a row tapped earlier would otherwise appear in the pop-up in place of
    // the typed address.
    send.toNickName.clear();
}

void SendToContact::showError(const char* text) {
    if (!errorMsg) return;
    errorMsg->text = text;
    errorMsg->setActive(true);
}

void SendToContact::onClickSendBtn() {
    const std::string& to = WalletDataManager::Instance(app_).m_dataForSendingToken.toAddress;
    // The check value too, not only the length: a mistyped address would
    // send the points where nobody holds the key.
    if (!isValidAddress(to)) return showError(kInvalidAddressText);
    // selectedAddress was set when the screen opened or by the last row tap.
    if (to == selectedAddress) return showError(kSameAccountAddressText);
    // Takes away the error of an earlier try before the pop-up opens.
    show(errorMsg, false);
    show(SendConfirmPopup, true);
}

// --- coin detail

void CoinDetail::onEnable() {
    WalletCommunication::state(app_).isCertainPoint = true;
    GetWalletBalance();
    setText(coinName, "Zanthe");
}

void CoinDetail::GetWalletBalance() {
    WalletCommunication::GetBalance(app_, WalletDataManager::Instance(app_).selectedWalletName);
    // The first history page too, not only where a row opens the screen:
    // shown again after another tab, it must load its history as well.
    GetTransactionManually();
}

// The old history has to go before the new request, because a page that arrives is appended to
// what the list holds. With a list view the row views are reset too; without one it is enough to
// empty the stored history. The qv:: is needed since the member InfiniteScroll hides the class of
// that name.
void CoinDetail::GetTransactionManually() {
    if (auto* list = InfiniteScroll ? InfiniteScroll->get<qv::InfiniteScroll>() : nullptr) {
        list->resetInfiniteScroll();
        list->initInfiniteScroll();
    } else {
        WalletCommunication::ResetHistory(app_);
    }
    const std::string address = ownAddress(app_);
    // A wallet without an address asks for nothing, and its history stays empty.
    if (!address.empty()) WalletCommunication::GetWalletTransaction(app_, address);
}

void CoinDetail::reload() {
    WalletCommunication::state(app_).isCertainPoint = true;
    WalletCommunication::GetBalance(app_, WalletDataManager::Instance(app_).selectedWalletName);
    GetTransactionManually();
}

void CoinDetail::goToSendAmountPage() {
    show(SendAmountPage, true);
}

// --- confirmation

void SendConfirmPopup::onEnable() {
    const auto& send = WalletDataManager::Instance(app_).m_dataForSendingToken;
    setText(SendAmount, Utility::ReturnDoubleToMoneyForm(send.amount) + " ZP");
    // The nickname if there is one, else the address in brackets. The amount is grouped for
    // reading: 1234.5 becomes "1,234.5 ZP".
    setText(SendTo, send.toNickName.empty() ? "[" + send.toAddress + "]" : send.toNickName);
}

void SendConfirmPopup::onClickBackBtn() {
    // The stored send and the input field are emptied together, so neither keeps an amount the
    // other has lost. onBack comes last and finds both cleared and the pop-up closed.
    WalletDataManager::Instance(app_).m_dataForSendingToken.InitDataForSendingToken();
    if (amountInput) amountInput->text.clear();
    view().setActive(false);
    if (onBack) onBack();
}

}  // namespace qv
