#pragma once
// The wallet server client. The operations are static and work on the
// account's wallet state (WalletState.h), so the key store and the screens
// reach them without a screen; the component on the wallet screen holds the
// views the replies write, and a right PIN in wallet mode sends through it.
//
// Every request remembers what it was asked for (which wallet, sweep or
// single wallet, which history), and a reply that no longer matches is
// dropped, so a late or duplicate reply never writes over newer state.
#include <cstddef>
#include <functional>
#include <string>

#include "identity/pin/PinConfirmedSend.h"
#include "platform/engine/Component.h"
#include "wallet/WalletState.h"

namespace qv {

class AppProcess;
class View;

class WalletCommunication : public Component, public PinConfirmedSend {
  public:
    explicit WalletCommunication(AppProcess& app) : app_(app) {}

    // Views of the wallet screens (any may be missing).
    View* loading = nullptr;
    View* PopUp = nullptr;
    View* InfiniteScroll = nullptr;
    View* SendAmountBalance = nullptr;
    View* TransferDetailBalance = nullptr;
    View* Content = nullptr;
    // After each history page: the list shows this many entries (the history
    // list's ItemControllerLimited.max, then OnPostSetupItems).
    std::function<void(std::size_t)> onHistoryPage;

    void onEnable() override;  // a balance sweep, then the push registrations
    void SendToken() override { SendToken(app_); }

    static void GetAllBalance(AppProcess& app);
    static void GetBalance(AppProcess& app, const std::string& WalletName);
    static void GetCertainCoinBalance(AppProcess& app, const std::string& WalletName,
                                      const std::string& CoinName);
    static void UpdateAllBalanceTxt(AppProcess& app, double Balance);
    static void UpdateAllWalletMainBalance(AppProcess& app);
    // The send prepared in WalletDataManager, from the selected wallet.
    static void SendToken(AppProcess& app);
    static void GetWalletTransaction(AppProcess& app, const std::string& address);
    static void GetNextWalletTransaction(AppProcess& app, int64_t lastTimestamp,
                                         const std::string& address, const std::string& tokenName);
    // The history starts over (the list was reset or hidden): pages still on
    // their way are dropped and paging is free again.
    static void ResetHistory(AppProcess& app);
    static void SendWalletFcm(AppProcess& app, const std::string& address);
    static void SendDeleteWalletFcm(AppProcess& app, const std::string& address);
    static void registerAllWalletFcmToken(AppProcess& app);

    // The key store's wallet link becomes this client (idempotent; the link
    // lives in the account, so the main scene installs it on every build).
    static void installKeyStoreLink(AppProcess& app);

    static WalletCommunicationState& state(AppProcess& app);
    // The wallet screen of the scene now loaded, shown or not; nullptr when none.
    static WalletCommunication* screen(AppProcess& app);

  private:
    static void PostGetTransactionList(AppProcess& app, int64_t timestamp,
                                       const std::string& address, const std::string& token);
    static void PostFcm(AppProcess& app, const std::string& address, const char* path);

    AppProcess& app_;
};

}  // namespace qv
