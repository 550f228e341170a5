#pragma once
// The PIN pad: unlock, a new PIN for sign-up or sign-in (entered twice), or
// the confirmation of a wallet payment.
#include <string>

#include "identity/pin/PinDots.h"
#include "identity/pin/PinFeedback.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class AppProcess;

class PinNumberView : public Component {
  public:
    explicit PinNumberView(AppProcess& app);

    // Views set by the scene.
    View* EnterVerifyPin = nullptr;  // the prompt
    PinDots dots;                    // img1 .. img4
    View* SceneLoader = nullptr;     // shown while the next scene loads
    View* SignUpPanel = nullptr;     // shown after sign-up
    View* WarningPopup = nullptr;
    bool isWallet = false;         // the pad confirms a wallet payment
    View* loadingPopup = nullptr;  // wallet mode: shown while the payment goes out
    View* WalletMain = nullptr;    // wallet mode: carries the PinConfirmedSend
    int tryCount = 0;              // wrong PINs since shown (wallet mode)

    void onEnable() override;
    void update(float dt) override;  // the countdown while wrong PINs make the pad wait

    void Onclick0() { OnclickDigit(0); }
    void Onclick1() { OnclickDigit(1); }
    void Onclick2() { OnclickDigit(2); }
    void Onclick3() { OnclickDigit(3); }
    void Onclick4() { OnclickDigit(4); }
    void Onclick5() { OnclickDigit(5); }
    void Onclick6() { OnclickDigit(6); }
    void Onclick7() { OnclickDigit(7); }
    void Onclick8() { OnclickDigit(8); }
    void Onclick9() { OnclickDigit(9); }
    void OnclickDigit(int digit);  // sets MyPin and runs ButtonClickBehaviour

    void ButtonClickBehaviour();
    void DeleteClickBehaviour();
    void PopUpNextScene();  // the button after sign-up
    void ResetImg() { dots.hideAll(); }

    static void ResetPIN1234(AppProcess& app);
    static void ResetPINAB(AppProcess& app);

    // Whether the pad is the unlock pad (its grandparent is "PinForAutoLogin").
    bool underAutoLogin() const;

  private:
    // Whether these digits are checked against the stored PIN (not a new PIN).
    bool checksStoredPin() const;
    PinWaitCountdown countdown_;

    void walletCheck(const std::string& pin);  // case A
    void unlock(const std::string& pin);       // case B
    void firstEntry(const std::string& pin);   // case C
    void secondEntry(const std::string& pin);  // case D
    void signUp(const std::string& pin);
    void signIn(const std::string& pin);

    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        if (isWallet) {
            need(loadingPopup, "loadingPopup");
            need(WalletMain, "WalletMain");
            return;
        }
        need(EnterVerifyPin, "EnterVerifyPin");
        need(SceneLoader, "SceneLoader");
    }
};

}  // namespace qv
