#include "identity/pin/SignIn_Mgr.h"

#include "identity/crypto/Wipe.h"
#include "identity/keystore/SignUpAndIn.h"
#include "identity/pin/SignInKeyRules.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/AppProcess.h"

namespace qv {

void SignIn_Mgr::awake() {
    if (PrivateKeyInput)
        PrivateKeyInput->onValueChanged.push_back([this](const std::string&) {
            // The error spoke of the text just checked; an edit makes it stale.
            if (ErrorMsg) ErrorMsg->setActive(false);
            ByteChecker();
        });
}

void SignIn_Mgr::onEnable() {
    if (PrivateKeyInput) PrivateKeyInput->setInputText("");
    if (ErrorMsg) ErrorMsg->setActive(false);
    ByteChecker();
    backLeadsOn_ = prefkeys::hasAccount(app_.prefs());
}

void SignIn_Mgr::ByteChecker() {
    if (ShowPrivateKeyByte && PrivateKeyInput)
        ShowPrivateKeyByte->text = signinkey::byteCounter(PrivateKeyInput->text);
}

void SignIn_Mgr::SignIn() {
    if (!PrivateKeyInput) return;
    if (auto error = signinkey::check(PrivateKeyInput->text)) {
        if (ErrorMsg) {
            ErrorMsg->text = std::string(*error);
            ErrorMsg->setActive(true);
        }
        return;
    }
    if (ErrorMsg) ErrorMsg->setActive(false);
    // "MyPIN" stays: the pad takes its new-PIN mode from the waiting key, and
    // StartSignIn replaces the stored PIN only when the sign-in commits.
    std::string& waiting = SignUpAndIn::of(app_).PrivateKeyBeforeEncription;
    wipe(waiting);
    waiting = PrivateKeyInput->text;
    // The key is in the store now; the field need not hold it any longer.
    wipe(PrivateKeyInput->text);
    PrivateKeyInput->setInputText("");
    View* grand = view().parent() ? view().parent()->parent() : nullptr;
    if (View* pin = grand ? grand->child("Pin") : nullptr) pin->setActive(true);
}

void SignIn_Mgr::Back() {
    if (backLeadsOn_ && toNextPage)
        toNextPage();
    else if (closePage)
        closePage();
}

}  // namespace qv
