/*
 * Fills and wires the views of the wallet lists, the import form and the information page, and
 * passes the user's actions to SignUpAndIn, WalletCommunication and the list rules. A list takes
 * its row count from the preferences and its names from the key store's dictionaries. The main
 * list is filled again after an import and the settings list after a confirmed delete, whether or
 * not it worked, so the rows follow the store. Refusals and caught errors end in a pop-up or in
 * the import form's error line.
 */
#include "wallet/WalletListScreens.h"

#include <stdexcept>

#include "identity/keystore/SignUpAndIn.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/AppProcess.h"
#include "platform/engine/View.h"
#include "platform/services/Services.h"
#include "wallet/WalletCommunication.h"
#include "wallet/WalletListRules.h"

namespace qv {
namespace {

int walletLength(AppProcess& app) {
    return app.prefs().GetInt(prefkeys::WalletLength.name);
}

// Slots count from 1. A slot missing from the dictionary gives an empty name, so a row can be
// blank when the stored length and the dictionary differ.
std::string nameOfSlot(AppProcess& app, int slot) {
    const auto& names = SignUpAndIn::of(app).walletNameDictionary;
    auto it = names.find(prefkeys::WalletName(slot));
    return it == names.end() ? std::string() : it->second;
}

void showPopUp(AppProcess& app, std::string text) {
    WalletPopUp& popUp = WalletPopUp::Instance(app);
    popUp.popUpText = std::move(text);
    popUp.openPopUp(app);
}

void show(View* v, bool on) {
    if (v) v->setActive(on);
}

// A row button is wired again for each row made from the template.
void bind(View& row, const char* path, std::function<void()> fn) {
    if (View* b = row.find(path)) {
        // Handlers left from an earlier fill would run beside the new one, so a single tap would
        // act twice, perhaps for two different wallets.
        b->onClick.clear();
        b->onClick.push_back(std::move(fn));
    }
}

}  // namespace

// --- information screen

void InfoWallet::onEnable() {
    // An unknown name gives an empty text, so the address of the wallet shown before does not stay
    // on the screen.
    if (walletKey) walletKey->text = walletInfoText(app_, currentWalletName);
    if (title) title->text = currentWalletName;
}

void InfoWallet::CopyKey() {
    if (walletKey && app_.clipboard) app_.clipboard->setText(walletKey->text);
}

// --- renaming

void WalletNameChange::setViewing() {
    // Clearing the flag here is what makes a second end of the same edit harmless, since OnEndDone
    // returns when it is not set.
    editing_ = false;
    if (WalletNameInputField) {
        WalletNameInputField->readOnly = true;
        WalletNameInputField->interactable = false;
        WalletNameInputField->focused = false;
    }
    show(SaveBtn, false);
    show(CancelBtn, false);
    show(EditBtn, true);
}

void WalletNameChange::InputFieldFocus() {
    if (!WalletNameInputField) return;
    // The name is kept before the field opens for typing: it is both what a cancel puts back and
    // the key by which renameWallet finds the wallet.
    nameBefore = WalletNameInputField->text;
    editing_ = true;
    WalletNameInputField->readOnly = false;
    WalletNameInputField->interactable = true;
    WalletNameInputField->focused = true;
    show(EditBtn, false);
    show(SaveBtn, true);
    show(CancelBtn, true);
}

void WalletNameChange::OnEndDone(bool cancelled) {
    if (!editing_ || !WalletNameInputField) return;
    // Viewing mode comes back before the rename is tried, so an end event raised by losing the
    // focus, or one that follows a cancel, finds editing_ false and does not rename again.
    setViewing();
    if (cancelled) {
        WalletNameInputField->text = nameBefore;
        return;
    }
    newWalletName = WalletNameInputField->text;
    ChangeWalletName(newWalletName);
}

// A refusal and an exception both put the old name back, so the field never keeps a name that was
// not accepted. Renaming "A" to "B" while another slot holds "B" shows "Name B already exists."
// and the field reads "A" again.
void WalletNameChange::ChangeWalletName(const std::string& newName) {
    try {
        if (auto refusal = renameWallet(app_, nameBefore, newName)) {
            if (WalletNameInputField) WalletNameInputField->text = nameBefore;
            showPopUp(app_, *refusal);
        }
    } catch (const std::exception& e) {
        if (WalletNameInputField) WalletNameInputField->text = nameBefore;
        showPopUp(app_, std::string("The wallet could not be renamed: ") + e.what());
    }
}

// --- main list

void makeWallet::onEnable() {
    makeSubWallet();
    // The balances known so far, until the sweep the page starts answers.
    WalletCommunication::UpdateAllWalletMainBalance(app_);
}

void makeWallet::makeSubWallet() {
    const int n = walletLength(app_);
    // A negative length would turn into a huge count when cast to size_t, so it is raised to 0
    // first.
    rows.show(static_cast<size_t>(std::max(n, 0)),
              [this](View& row, size_t index) { fillRow(row, index); });
}

void makeWallet::fillRow(View& row, size_t index) {
    View* field = row.find("wallet_bg/WalletNameInputField");
    // Row index 0 shows slot 1, index 1 shows slot 2, and so on.
    if (field) field->text = nameOfSlot(app_, static_cast<int>(index) + 1);
    auto& rename = row.add<WalletNameChange>(app_);
    rename.WalletNameInputField = field;
    rename.EditBtn = row.find("wallet_bg/EditBtn");
    rename.SaveBtn = row.find("wallet_bg/SaveBtn");
    rename.CancelBtn = row.find("wallet_bg/CancelBtn");
    // Called by hand once the views are assigned, because only then can the row be put in viewing
    // mode with Save and Cancel hidden.
    rename.onEnable();
    // The handlers below hold this raw pointer, so the component has to live as long as the row's
    // buttons and field can call them.
    WalletNameChange* r = &rename;
    bind(row, "wallet_bg/EditBtn", [r] { r->InputFieldFocus(); });
    // Save only ends the edit on the field; the rename itself runs from the onEndEdit handler
    // below, the same path as ending the edit from the keyboard.
    bind(row, "wallet_bg/SaveBtn", [r] {
        if (r->WalletNameInputField) r->WalletNameInputField->endEdit();
    });
    bind(row, "wallet_bg/CancelBtn", [r] { r->OnEndDone(true); });
    if (field) {
        field->onEndEdit.clear();
        field->onEndEdit.push_back([r](const std::string&) { r->OnEndDone(false); });
    }
    // The name is read at the tap, not captured at the fill, so a row renamed since then opens
    // under its new name.
    bind(row, "wallet_bg/InfoBtn", [this, field] {
        if (field) walletInfo(field->text);
    });
    View* self = &row;
    bind(row, "OpenBtn", [this, self] { pointButtonClick(*self); });
}

void makeWallet::getAllBalance() {
    WalletCommunication::GetAllBalance(app_);
}

void makeWallet::walletInfo(const std::string& name) {
    if (!infoWallet) return;
    if (auto* info = infoWallet->get<InfoWallet>()) info->currentWalletName = name;
    infoWallet->setActive(false);  // shown again: the screen reads the new name
    infoWallet->setActive(true);
}

void makeWallet::ImportWallet(const std::string& privateKey) {
    SignUpAndIn::AddWallet(app_, privateKey);
}

// The row's name field is the only link to its wallet. When it or the detail screen is missing,
// the selection stays as it was; otherwise the selection must be stored before the screen is
// shown, since its requests start then.
void makeWallet::pointButtonClick(View& row) {
    View* field = row.find("wallet_bg/WalletNameInputField");
    if (!field || !Coindetail) return;
    WalletDataManager& m = WalletDataManager::Instance(app_);
    m.selectedWalletName = field->text;
    m.selectedCoinName = "LT";
    // Shown, the screen asks for the balance and the first history page.
    Coindetail->setActive(false);
    Coindetail->setActive(true);
}

// --- import

void importWallet::onEnable() {
    if (PrivateKeyInput) PrivateKeyInput->text.clear();
    show(ErrorMsg, false);
    // Run after the field is emptied, so the counter starts at "Bytes : 0/64" and not at the
    // length of an earlier key.
    ByteChecker();
}

void importWallet::ByteChecker() {
    if (ShowPrivateKeyByte && PrivateKeyInput)
        ShowPrivateKeyByte->text = keyByteCounter(PrivateKeyInput->text);
}

void importWallet::SignIn() {
    if (!PrivateKeyInput) return;
    const std::string typed = PrivateKeyInput->text;
    auto error = [this](std::string_view text) {
        if (!ErrorMsg) return;
        ErrorMsg->text = std::string(text);
        ErrorMsg->setActive(true);
    };
    // Mistakes in the key appear in the form's own error line, while the wallet limit, which no
    // other key would get past, goes to the pop-up.
    switch (checkImportKey(typed, walletLength(app_))) {
        case ImportRefusal::WrongSize:
            return error(kWrongSizeText);
        case ImportRefusal::WrongCode:
            return error(kWrongCodeText);
        case ImportRefusal::TooManyWallets:
            return showPopUp(app_, std::string(kWalletLimitText));
        case ImportRefusal::None:
            break;
    }
    show(ErrorMsg, false);
    CheckPinAndSetPrivateKey(typed);
}

void importWallet::CheckPinAndSetPrivateKey(const std::string& key) {
    if (key.size() != 64) return;
    bool added = false;
    try {
        added = SignUpAndIn::AddWallet(app_, key);
    } catch (const KeyStoreError& e) {
        showPopUp(app_, std::string("The wallet could not be added: ") + e.what());
    }
    // The rows and balances are refreshed even when nothing was added; only onImported depends on
    // success, so after a failure the user stays on the import screen.
    if (list) list->makeSubWallet();
    WalletCommunication::GetAllBalance(app_);
    if (added && onImported) onImported();
}

// --- settings list

std::string makeWalletSetting::deleteQuestion(const std::string& name) {
    return "Delete \"" + name +
           "\"?\nIts private key is erased from this phone. Unless you saved the key, it "
           "cannot be recovered, and the points of this wallet are lost with it.";
}

void makeWalletSetting::makeWalletForSetting() {
    // Both pop-ups close on every fill, so anything meant to stay visible has to be shown after
    // this call.
    show(DeletePopup, false);
    show(ErrorPopup, false);
    const int n = walletLength(app_);
    rows.show(static_cast<size_t>(std::max(n, 0)),
              [this](View& row, size_t index) { fillRow(row, index); });
}

void makeWalletSetting::fillRow(View& row, size_t index) {
    const std::string name = nameOfSlot(app_, static_cast<int>(index) + 1);
    setChildText(row, "MyAddress", name);
    const auto& keys = SignUpAndIn::of(app_).walletKeyDictionary;
    auto key = keys.find(name);
    setChildText(row, "MyDataImg/MyDataText", key == keys.end() ? std::string() : key->second);
    View* keyView = row.find("MyDataImg");
    show(keyView, false);
    // The key text is already in the row but starts hidden, and each tap flips its visibility. A
    // row without the view does nothing.
    bind(row, "ShowKeyBtn", [keyView] { show(keyView, keyView && !keyView->activeSelf()); });
    // The first wallet gets no delete button. Rows can be reused, so the button is also switched
    // on again for the others.
    show(row.find("deleteBtn"), index != 0);
    bind(row, "deleteBtn", [this, name] { DeleteWalletClick(name); });
}

// Only opens the question and remembers the name in pending_; the key store is not touched until
// ConfirmDelete. Without a DeletePopup nothing can be asked, so nothing is deleted.
void makeWalletSetting::DeleteWalletClick(const std::string& name) {
    if (name == nameOfSlot(app_, 1) || !DeletePopup) return;
    pending_ = name;
    setChildText(*DeletePopup, "Card/Message", deleteQuestion(name));
    const auto& keys = SignUpAndIn::of(app_).walletKeyDictionary;
    auto key = keys.find(name);
    setChildText(*DeletePopup, "Card/KeyBox/KeyText", key == keys.end() ? "" : key->second);
    // Hidden at each opening, so a key revealed for an earlier question is not on show for this
    // one.
    show(DeletePopup->find("Card/KeyBox"), false);
    DeletePopup->setActive(true);
}

void makeWalletSetting::ConfirmDelete() {
    show(DeletePopup, false);
    // The first slot is compared again here because the list may have changed since the question
    // was asked.
    if (pending_.empty() || pending_ == nameOfSlot(app_, 1)) return;
    // Emptying pending_ before the delete means a second tap on the confirm button finds no name
    // and returns.
    const std::string name = std::exchange(pending_, {});
    try {
        SignUpAndIn::DeleteCertainWallet(app_, name);
    } catch (const std::runtime_error& e) {  // the key store's checks or a failed write
        // The refill must come before the message: it hides ErrorPopup, and in the other order the
        // error would vanish at once.
        makeWalletForSetting();
        const std::string message = std::string("The wallet could not be deleted: ") + e.what();
        if (!ErrorPopup) return showPopUp(app_, message);
        setChildText(*ErrorPopup, "Card/Message", message);
        ErrorPopup->setActive(true);
        return;
    }
    makeWalletForSetting();
}

}  // namespace qv
