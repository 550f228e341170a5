#pragma once
// The bottom bar: each tab shows its page and hides the other three. The tab
// buttons, when given, show which page is open.
#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"
#include "platform/theme/Theme.h"

namespace qv {

class TabBarBehaviour : public Component {
  public:
    void OpenContact();
    void OpenMessage();
    void OpenSettings();
    void OpenWallet();

    View* ContactPage = nullptr;
    View* MessagePage = nullptr;
    View* SettingsPage = nullptr;
    View* WalletPage = nullptr;

    // Optional: the tab buttons in the order Message, Contact, Wallet, Settings.
    // The open one gets activeColor on its label and its child "Indicator" shown.
    std::array<View*, 4> tabs{};
    Color activeColor = theme::kAccent;
    Color idleColor = theme::kMuted;

  private:
    void open(View* page);

  public:
    void requireViews(RequiredViews& need) const override {
        need(ContactPage, "ContactPage");
        need(MessagePage, "MessagePage");
        need(SettingsPage, "SettingsPage");
        need(WalletPage, "WalletPage");
    }
};

}  // namespace qv
