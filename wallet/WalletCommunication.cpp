/*
 * Exchanges balances, sends, history pages and push registrations with the wallet server, and
 * brings the answers into the account's state and the views of the current screen. Requests leave
 * through post, and their callbacks look up state and screen anew when the answer comes. Because
 * answers can overtake one another, balance and history requests carry counter values taken when
 * they were sent, and a reply acts only as far as those still match. GetAllBalance runs a sweep
 * over the wallets; isCertainPoint set to true marks a request for the selected wallet instead.
 */
#include "wallet/WalletCommunication.h"

#include <memory>

#include "identity/keystore/SignUpAndIn.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/AppProcess.h"
#include "platform/engine/View.h"
#include "platform/net/HttpClient.h"
#include "wallet/Utility.h"
#include "wallet/WalletReplies.h"
#include "wallet/WalletRequests.h"

namespace qv {

using json = nlohmann::ordered_json;

namespace {

// The send gets an answer within this time, or counts as not answered.
constexpr long kSendTimeoutMs = 30000;

// 2000 ms applies when no source for the offset has been set.
int64_t offsetMs(AppProcess& app) {
    auto& links = app.state<WalletLinks>();
    return links.walletTimestampOffsetMs ? links.walletTimestampOffsetMs() : 2000;
}

// Slots count from 1. The result is empty when the slot has no stored name.
std::string nameOfSlot(AppProcess& app, int slot) {
    const auto& names = SignUpAndIn::of(app).walletNameDictionary;
    auto it = names.find(prefkeys::WalletName(slot));
    return it == names.end() ? std::string() : it->second;
}

// The wallet's key and address by display name; false when any is missing.
bool walletKeys(AppProcess& app, const std::string& name, WalletKeys& out) {
    // Key, public key and address sit in three dictionaries under the same name. out is written
    // only once all three are found, so it is unchanged on false.
    const SignUpAndIn& s = SignUpAndIn::of(app);
    auto key = s.walletKeyDictionary.find(name);
    auto pub = s.walletPubDictionary.find(name);
    auto address = s.walletAddressDictionary.find(name);
    if (key == s.walletKeyDictionary.end() || pub == s.walletPubDictionary.end() ||
        address == s.walletAddressDictionary.end())
        return false;
    out = {{key->second, pub->second}, address->second};
    return true;
}

std::string addressOf(AppProcess& app, const std::string& name) {
    const auto& addresses = SignUpAndIn::of(app).walletAddressDictionary;
    auto it = addresses.find(name);
    return it == addresses.end() ? std::string() : it->second;
}

// Without a client the request is logged and done does not run, so nothing that must happen in
// every case belongs in done.
void post(AppProcess& app, HttpRequest request, std::function<void(HttpResponse)> done) {
    if (!app.http) {
        app.log().write("wallet: no HTTP client");
        return;
    }
    // The callbacks read and write account state when they run, so they go through
    // whileSameAccount before being handed to the client.
    app.http->send(std::move(request), app.whileSameAccount(std::move(done)));
}

void setText(View* v, const std::string& text) {
    if (v) v->text = text;
}

void popUp(AppProcess& app, const std::string& text) {
    WalletPopUp& p = WalletPopUp::Instance(app);
    p.popUpText = text;
    p.openPopUp(app);
}

void hideLoading(AppProcess& app) {
    if (auto* screen = WalletCommunication::screen(app))
        if (screen->loading) screen->loading->setActive(false);
}

// The key store's calls into the wallet: push registration and the pop-up.
class KeyStoreWalletLink final : public WalletLink {
  public:
    explicit KeyStoreWalletLink(AppProcess& app) : app_(app) {}
    void SendWalletFcm(const std::string& address) override {
        WalletCommunication::SendWalletFcm(app_, address);
    }
    void SendDeleteWalletFcm(const std::string& address) override {
        WalletCommunication::SendDeleteWalletFcm(app_, address);
    }
    void showWalletPopUp(const std::string& text) override { popUp(app_, text); }

  private:
    AppProcess& app_;
};

}  // namespace

WalletDataManager& WalletDataManager::Instance(AppProcess& app) {
    return app.account<WalletDataManager>();
}

WalletPopUp& WalletPopUp::Instance(AppProcess& app) {
    return app.account<WalletPopUp>();
}

// The pop-up is a child of the wallet screen, so there is none while that screen is absent;
// openPopUp then writes the text to the log instead.
View* WalletPopUp::popUp(AppProcess& app) const {
    auto* screen = WalletCommunication::screen(app);
    return screen ? screen->view().child("WalletPopUp") : nullptr;
}

void WalletPopUp::openPopUp(AppProcess& app) {
    View* view = popUp(app);
    if (!view) {
        app.log().write("wallet pop-up without a screen: " + popUpText);
        return;
    }
    view->setActive(true);
    if (View* content = view->find("Content")) content->text = popUpText;
}

WalletCommunicationState& WalletCommunication::state(AppProcess& app) {
    return app.account<WalletCommunicationState>();
}

// May be called repeatedly: a link of this type stays in place, while an empty or different one is
// replaced.
void WalletCommunication::installKeyStoreLink(AppProcess& app) {
    SignUpAndIn& store = SignUpAndIn::of(app);
    if (!dynamic_cast<KeyStoreWalletLink*>(store.wallet.get()))
        store.wallet = std::make_shared<KeyStoreWalletLink>(app);
}

// Searched from the scene root on each call instead of being remembered, so a reply that comes
// after the screen has gone gets null and not a dangling pointer. Callers have to test the result.
WalletCommunication* WalletCommunication::screen(AppProcess& app) {
    View* root = app.scenes().root();
    return root ? root->getInChildren<WalletCommunication>() : nullptr;
}

void WalletCommunication::onEnable() {
    // The link goes in first, so that the key store can reach the wallet's push registration and
    // pop-up from here on.
    installKeyStoreLink(app_);
    GetAllBalance(app_);
    registerAllWalletFcmToken(app_);
}

// --- balances

void WalletCommunication::GetAllBalance(AppProcess& app) {
    auto& s = state(app);
    s.isCertainPoint = false;
    s.recieveCount = 0;
    ++s.sweepGeneration;
    const int n = app.prefs().GetInt(prefkeys::WalletLength.name);
    s.sweepExpected = n;
    for (int slot = 1; slot <= n; ++slot) GetBalance(app, nameOfSlot(app, slot));
}

// Asks for one wallet's balance, either as part of a sweep or for the selected wallet, depending
// on isCertainPoint at the time of the call. An unknown name or a failed signing ends with a log
// line and no request.
void WalletCommunication::GetBalance(AppProcess& app, const std::string& WalletName) {
    const int64_t now = app.clock().unixMs();
    WalletKeys keys;
    if (!walletKeys(app, WalletName, keys)) {
        app.log().write("Wrong WalletName");
        return;
    }
    WalletTransaction t;
    try {
        t = buildGetBalance(keys, now, offsetMs(app));
    } catch (const std::exception&) {
        app.log().write("wallet: balance request not signed");
        return;
    }
    auto& s = state(app);
    // What this reply is for, fixed now: the flag may change before it comes.
    const bool certain = s.isCertainPoint;
    // Three counters with separate uses: sweep ties the reply to its sweep, single marks the
    // latest request for the selected wallet and is 0 within a sweep, and order numbers the
    // balance requests across both kinds.
    const uint64_t sweep = s.sweepGeneration;
    const uint64_t single = certain ? ++s.certainGeneration : 0;
    const uint64_t order = ++s.balanceRequests;
    const std::string address = keys.address;
    post(app, walletPost(app.config.walletServerUrl, walletpath::GetBalance, json(t)),
         [&app, WalletName, address, certain, sweep, single, order](HttpResponse r) {
             if (!r.completed) {
                 app.log().write("wallet: getBalance failed: " + r.error);
                 return;
             }
             // A refusal ({"status":…}) is no balance: what was known stays.
             auto reply = replyObject(r.body);
             if (!reply || !reply->contains("data") || !(*reply)["data"].is_array()) return;
             // A wallet renamed or deleted meanwhile is not this wallet any more.
             if (addressOf(app, WalletName) != address) return;
             auto& st = state(app);
             auto stored = st.balanceOrder.find(WalletName);
             // Keeps the answer to the newest request. If request 7 is answered before request 5,
             // balanceOrder holds 7 and the balance from 5 is dropped; the code below still runs
             // and works with the stored one.
             if (stored == st.balanceOrder.end() || stored->second < order) {
                 st.WalletBalance[WalletName] = std::move(*reply);
                 st.balanceOrder[WalletName] = order;
             }
             if (certain) {
                 // A sweep started meanwhile has cleared isCertainPoint, and a newer single
                 // request has raised certainGeneration; in both cases this reply no longer
                 // updates the screen.
                 if (single != st.certainGeneration || !st.isCertainPoint) return;
                 // The user may have selected another wallet while the request was on its way; its
                 // balance must not be overwritten with this one.
                 if (WalletDataManager::Instance(app).selectedWalletName != WalletName) return;
                 GetCertainCoinBalance(app, WalletName,
                                       WalletDataManager::Instance(app).selectedCoinName);
                 return;
             }
             if (sweep != st.sweepGeneration) return;
             // Counted after the balance was stored, so the last reply finds the balances of the
             // whole sweep in WalletBalance.
             if (++st.recieveCount == st.sweepExpected) {
                 UpdateAllWalletMainBalance(app);
                 st.recieveCount = 0;
             }
         });
}

// Sets selectedBalance, the limit the amount screen checks against, from the stored reply. It
// becomes 0 when no coin is selected, the wallet has no stored reply, or no balance can be read
// from it. CoinName has to be non-empty but does not choose the figure; firstBalance does.
void WalletCommunication::GetCertainCoinBalance(AppProcess& app, const std::string& WalletName,
                                                const std::string& CoinName) {
    auto& s = state(app);
    WalletDataManager& m = WalletDataManager::Instance(app);
    // contains is asked first because operator[] would add an empty entry for a wallet not yet
    // answered.
    if (CoinName.empty() || !s.WalletBalance.contains(WalletName)) {
        m.selectedBalance = 0;
        return;
    }
    const auto balance = firstBalance(s.WalletBalance[WalletName]);
    if (!balance) {
        m.selectedBalance = 0;
        return;
    }
    UpdateAllBalanceTxt(app, *balance);
    m.selectedBalance = *balance;
}

void WalletCommunication::UpdateAllBalanceTxt(AppProcess& app, double Balance) {
    auto* screen = WalletCommunication::screen(app);
    if (!screen) return;
    const std::string money = Utility::ReturnDoubleToMoneyForm(Balance);
    setText(screen->SendAmountBalance, money + " ZP");
    setText(screen->TransferDetailBalance, money);
}

// Writes the stored balances into the wallet list. Slot 1 belongs to the content's child 0, so the
// rows must stand in slot order. A wallet without a stored reply shows 0, and a missing row is
// skipped without stopping the others.
void WalletCommunication::UpdateAllWalletMainBalance(AppProcess& app) {
    auto& s = state(app);
    auto* screen = WalletCommunication::screen(app);
    View* content = screen ? screen->Content : nullptr;
    if (!content) return;
    const int n = app.prefs().GetInt(prefkeys::WalletLength.name);
    for (int slot = 1; slot <= n; ++slot) {
        const std::string name = nameOfSlot(app, slot);
        const double balance =
            s.WalletBalance.contains(name) ? pointBalance(s.WalletBalance[name]) : 0;
        View* row = content->childAt(static_cast<size_t>(slot - 1));
        if (!row) continue;
        const std::string money = Utility::ReturnDoubleToMoneyForm(balance);
        if (View* first = row->childAt(0))
            if (View* text = first->find("Balance")) text->text = money;
        if (View* second = row->childAt(1))
            if (View* text = second->find("Zanthe point")) text->text = money + " ZP";
    }
}

// --- sending

void WalletCommunication::SendToken(AppProcess& app) {
    const int64_t now = app.clock().unixMs();
    WalletDataManager& m = WalletDataManager::Instance(app);
    const std::string to = m.m_dataForSendingToken.toAddress;
    WalletKeys keys;
    WalletTokenTransaction t;
    // Missing keys and an exception from the builder share one failure path; in both cases nothing
    // has been posted.
    bool built = walletKeys(app, m.selectedWalletName, keys);
    if (built) {
        try {
            t = buildSendToken(keys, to, m.selectedCoinName, m.m_dataForSendingToken.amount, now,
                               offsetMs(app));
        } catch (const std::exception&) {
            built = false;
        }
    }
    if (!built) {
        app.log().write("wallet: send not built for " + m.selectedWalletName);
        hideLoading(app);
        popUp(app, kNetworkStatusText);
        return;
    }
    // Compared after the build, when keys is known to be filled. The transaction made above is
    // dropped unsent.
    if (keys.address == to) {
        popUp(app, kSameAccountText);
        hideLoading(app);
        return;
    }
    HttpRequest request = walletPost(app.config.walletServerUrl, walletpath::SendToken, json(t));
    request.timeoutMs = kSendTimeoutMs;
    post(app, std::move(request), [&app](HttpResponse r) {
        // Never sent again from here: the transfer may have been applied.
        std::optional<json> reply;
        // reply stays empty when the request did not complete or its body gives no object;
        // sendTokenPopUpText then gets a null pointer and picks the text for that case.
        if (r.completed)
            reply = replyObject(r.body);
        else
            app.log().write("wallet: sendToken failed: " + r.error);
        hideLoading(app);
        if (auto* screen = WalletCommunication::screen(app))
            if (screen->PopUp) screen->PopUp->setActive(true);
        popUp(app, sendTokenPopUpText(reply ? &*reply : nullptr));
        state(app).recieveCount = 0;
        // Done after a failed request too: a transfer can have been applied although its answer
        // was lost, and the new balances show it. The sweep also clears isCertainPoint.
        GetAllBalance(app);
    });
}

// --- history

void WalletCommunication::GetWalletTransaction(AppProcess& app, const std::string& address) {
    ++state(app).historyGeneration;
    PostGetTransactionList(app, firstHistoryPageBound(app.clock().unixMs(), offsetMs(app)), address,
                           kPointToken);
}

// Leaves the generation as it is, because the page continues the history on show.
void WalletCommunication::GetNextWalletTransaction(AppProcess& app, int64_t lastTimestamp,
                                                   const std::string& address,
                                                   const std::string& tokenName) {
    PostGetTransactionList(app, lastTimestamp, address, tokenName);
}

// Empties the history and raises the generation, so that a page still on its way is not appended
// to the emptied list. Clearing the flag lets paging ask again at once.
void WalletCommunication::ResetHistory(AppProcess& app) {
    auto& s = state(app);
    ++s.historyGeneration;
    s.isWalletGetTransactionList = false;
    WalletDataManager::Instance(app).onClearTransferDetailList();
}

// Two counters guard the reply: historyRequest tells whether it answers the newest request,
// historyGeneration whether the history it was asked for is still the one shown.
void WalletCommunication::PostGetTransactionList(AppProcess& app, int64_t timestamp,
                                                 const std::string& address,
                                                 const std::string& token) {
    auto& s = state(app);
    const uint64_t request = ++s.historyRequest;
    const uint64_t generation = s.historyGeneration;
    sendGetWalletTransactionList body{address, timestamp, token};
    post(app, walletPost(app.config.walletServerUrl, walletpath::GetTransaction, json(body)),
         [&app, request, generation, address](HttpResponse r) {
             auto& st = state(app);
             // Only the newest request frees paging; an older one changes nothing.
             if (request != st.historyRequest) return;
             // Cleared before the checks below, so that a failed, stale or unreadable page does
             // not leave paging blocked.
             st.isWalletGetTransactionList = false;
             if (!r.completed) {
                 app.log().write("wallet: getTransaction failed: " + r.error);
                 return;
             }
             WalletDataManager& m = WalletDataManager::Instance(app);
             // The address is compared as well, since selecting another wallet does not raise the
             // generation by itself here.
             if (generation != st.historyGeneration ||
                 addressOf(app, m.selectedWalletName) != address)
                 return;  // a page of a history no longer shown
             auto reply = replyObject(r.body);
             if (!reply) return;
             auto page = historyPage(*reply, address);
             if (!page) return;
             auto& list = m.m_listDataForTransferDetail;
             // Pages are put at the end in the order they arrive. The hook is told the length of
             // the whole list, not of the page: 10 entries and a page of 5 give 15.
             list.insert(list.end(), page->begin(), page->end());
             if (auto* screen = WalletCommunication::screen(app))
                 if (screen->onHistoryPage) screen->onHistoryPage(list.size());
         });
}

// --- push registration

void WalletCommunication::PostFcm(AppProcess& app, const std::string& address, const char* path) {
    const auto& links = app.state<WalletLinks>();
    sendWalletFcmToken body{links.pushToken ? links.pushToken() : std::string(), address};
    // A copy for the callback, which runs later and so does not depend on how long the caller's
    // text lives.
    const std::string what = path;
    post(app, walletPost(app.config.walletServerUrl, path, json(body)),
         [&app, what](HttpResponse r) {
             app.log().write("wallet: " + what +
                             (r.completed ? " answered" : " failed: " + r.error));
         });
}

void WalletCommunication::SendWalletFcm(AppProcess& app, const std::string& address) {
    PostFcm(app, address, walletpath::RegisterFcm);
}

void WalletCommunication::SendDeleteWalletFcm(AppProcess& app, const std::string& address) {
    PostFcm(app, address, walletpath::ClearFcm);
}

// Registers the wallets slot by slot, one request each. A slot without a name or address is passed
// over and the loop goes on.
void WalletCommunication::registerAllWalletFcmToken(AppProcess& app) {
    const int n = app.prefs().GetInt(prefkeys::WalletLength.name);
    for (int slot = 1; slot <= n; ++slot) {
        const std::string address = addressOf(app, nameOfSlot(app, slot));
        if (!address.empty()) SendWalletFcm(app, address);
    }
}

}  // namespace qv
