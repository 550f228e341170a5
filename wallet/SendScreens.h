#pragma once
// The send flow: the amount screen with its keypad, the receiver screen with
// the friend and address tabs, and the confirmation pop-up that leads to the
// wallet PIN pad. The send being prepared is WalletDataManager's.
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/ui/RowList.h"

namespace qv {

class AppProcess;

inline const Color kSendDisabledColor{0.32941177f, 0.38039216f, 0.49019608f, 1};
inline constexpr const char* kInvalidAddressText = "This is invaild address.";
inline constexpr const char* kSameAccountAddressText = "This is same account";

class SendAmount : public Component {
  public:
    explicit SendAmount(AppProcess& app) : app_(app) {}
    View* amountInput = nullptr;
    View* sendBtn = nullptr;
    View* coinNameText = nullptr;
    View* balanceText = nullptr;
    View* SendToText = nullptr;
    View* SendToContact = nullptr;

    void onEnable() override;
    void setAmountFromUser(const std::string& number);
    void updateAmountFromUser();
    void turnOnSendToContact();
    void GetWalletBalance();

  private:
    AppProcess& app_;
};

class SendToContact : public Component {
  public:
    explicit SendToContact(AppProcess& app) : app_(app) {}
    View* contactToggle = nullptr;  // labels: child texts "Contacts" and "Address"
    View* addressToggle = nullptr;
    View* contactPanel = nullptr;
    View* addressPanel = nullptr;
    View* addressInput = nullptr;
    View* SendConfirmPopup = nullptr;
    View* errorMsg = nullptr;
    RowList rows;  // the friend rows: orderTypes, ordersPanel, maxOrders
    std::string selectedAddress;

    void onEnable() override;
    void onToggleClick(const std::string& mode);
    void onAddressChanging();
    void onClickSendBtn();
    void onClickRowInSendToContact(View& row);

  private:
    void buildFriendList();
    void showError(const char* text);
    AppProcess& app_;
};

// The coin detail screen of the selected wallet: its balance and the way to
// the send screens.
class CoinDetail : public Component {
  public:
    explicit CoinDetail(AppProcess& app) : app_(app) {}
    View* coinName = nullptr;
    View* SendAmountPage = nullptr;
    View* InfiniteScroll = nullptr;  // the history list's content view

    void onEnable() override;
    void GetWalletBalance();
    void GetTransactionManually();
    // The balance and the history again (the reload button, and after a send).
    void reload();
    void goToSendAmountPage();

  private:
    AppProcess& app_;
};

class SendConfirmPopup : public Component {
  public:
    explicit SendConfirmPopup(AppProcess& app) : app_(app) {}
    View* SendAmount = nullptr;
    View* SendTo = nullptr;
    View* amountInput = nullptr;

    void onEnable() override;
    void onClickBackBtn();
    std::function<void()> onBack;  // the scene returns to the emptied amount screen

  private:
    AppProcess& app_;
};

}  // namespace qv
