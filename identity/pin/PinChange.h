#pragma once
// Changing the PIN from the settings: the current PIN, then the new PIN twice.
// Every wallet is carried over to the new PIN.
#include <string>

#include "identity/pin/PinDots.h"
#include "identity/pin/PinFeedback.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class AppProcess;

class PinChange : public Component {
  public:
    explicit PinChange(AppProcess& app);

    View* EnterVerifyPin = nullptr;
    PinDots dots;
    View* ChangeSuccessPanel = nullptr;
    bool VerifyPin = true;  // the current PIN is still to be verified

    void onEnable() override;
    void onDisable() override;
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
    void OnclickDigit(int digit);
    void ButtonClickBehaviour();
    void DeleteClickBehaviour();

  private:
    void verifyCurrent(const std::string& pin);
    void confirmNew(const std::string& pin);
    void restart();
    PinWaitCountdown countdown_;

    AppProcess& app_;
    std::string currentPin_;  // the verified current PIN, until the change is done

  public:
    void requireViews(RequiredViews& need) const override {
        need(EnterVerifyPin, "EnterVerifyPin");
        need(ChangeSuccessPanel, "ChangeSuccessPanel");
    }
};

}  // namespace qv
