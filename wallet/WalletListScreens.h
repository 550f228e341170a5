#pragma once
// The controllers of the wallet list screens: the main list with renaming and
// the information screen, the import screen, and the list of the settings
// with the key view and deletion. The rules are in WalletListRules.h.
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/ui/RowList.h"

namespace qv {

class AppProcess;
class View;

// The information screen "Walletinfo": the wallet's address "+" public key.
class InfoWallet : public Component {
  public:
    explicit InfoWallet(AppProcess& app) : app_(app) {}
    std::string currentWalletName;
    View* walletKey = nullptr;
    View* title = nullptr;
    void onEnable() override;
    void CopyKey();  // the address and key to the clipboard

  private:
    AppProcess& app_;
};

// The rename control of a main-list row.
class WalletNameChange : public Component {
  public:
    explicit WalletNameChange(AppProcess& app) : app_(app) {}
    View* WalletNameInputField = nullptr;
    View* EditBtn = nullptr;
    View* SaveBtn = nullptr;
    View* CancelBtn = nullptr;
    std::string newWalletName;
    std::string nameBefore;

    void onEnable() override { setViewing(); }
    void InputFieldFocus();
    // The end of editing; `cancelled` when the keyboard was dismissed.
    void OnEndDone(bool cancelled);
    void ChangeWalletName(const std::string& newName);

  private:
    void setViewing();
    AppProcess& app_;
    bool editing_ = false;
};

// The wallet main list: one row per wallet, rebuilt each time it is shown.
class makeWallet : public Component {
  public:
    explicit makeWallet(AppProcess& app) : app_(app) {}
    RowList rows;                // orderTypes, ordersPanel set by the scene
    View* infoWallet = nullptr;  // "Walletinfo"
    View* Coindetail = nullptr;  // the coin detail screen a row opens

    void onEnable() override;
    void makeSubWallet();
    void getAllBalance();
    void walletInfo(const std::string& name);
    void ImportWallet(const std::string& privateKey);
    // Opens the row's wallet: its coin detail with the first history page.
    void pointButtonClick(View& row);

  private:
    void fillRow(View& row, size_t index);
    AppProcess& app_;
};

// The import screen: the key field, its byte counter and the three checks.
class importWallet : public Component {
  public:
    explicit importWallet(AppProcess& app) : app_(app) {}
    View* PrivateKeyInput = nullptr;
    View* ShowPrivateKeyByte = nullptr;
    View* ErrorMsg = nullptr;
    makeWallet* list = nullptr;
    std::function<void()> onImported;  // back to the list

    void onEnable() override;
    void ByteChecker();
    void SignIn();

  private:
    void CheckPinAndSetPrivateKey(const std::string& key);
    AppProcess& app_;
};

// The wallet list of the account security settings.
class makeWalletSetting : public Component {
  public:
    explicit makeWalletSetting(AppProcess& app) : app_(app) {}
    RowList rows;
    // The confirmation before a wallet and its points are gone for good; its
    // children: "Card/Message", "Card/KeyBox" (hidden) with "Card/KeyBox/KeyText",
    // "Card/ShowKeyBtn", "Card/DeleteBtn", "Card/CancelBtn".
    View* DeletePopup = nullptr;
    // A failed delete is told here, on the page the user is on; children
    // "Card/Message" and "Card/OkBtn".
    View* ErrorPopup = nullptr;

    void onEnable() override { makeWalletForSetting(); }
    void makeWalletForSetting();
    // Asks first; the first wallet is never deleted.
    void DeleteWalletClick(const std::string& name);
    void ConfirmDelete();

    static std::string deleteQuestion(const std::string& name);

  private:
    void fillRow(View& row, size_t index);
    AppProcess& app_;
    std::string pending_;  // the wallet the pop-up asks about
};

}  // namespace qv
