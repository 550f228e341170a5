#pragma once
// What the PIN screens say and how they react to a wrong PIN.
#include <string_view>

#include "platform/engine/View.h"
#include "platform/theme/Theme.h"

namespace qv {

class AppProcess;

namespace pinprompt {

inline constexpr std::string_view EnterPin = "Enter PIN";
inline constexpr std::string_view VerifyPin = "Verify PIN";
inline constexpr std::string_view PinWrong = "PIN wrong. Please try again";
inline constexpr std::string_view PinDifferent = "PIN Different, Please Re-Set";
inline constexpr std::string_view EnterCurrentPin = "Enter Current PIN";
inline constexpr std::string_view EnterNewPin = "Enter New PIN";
inline constexpr std::string_view VerifyNewPin = "Verify New PIN";
// The account could not be stored (sign-up, sign-in, PIN change): nothing changed.
inline constexpr std::string_view NotSaved = "Could not be saved. Please try again";
// The wallet pop-up after the fifth wrong PIN of a payment.
inline constexpr std::string_view WalletPinWrong = "PIN Wrong. Please re-try.";

inline const Color kPromptColor{1, 1, 1, 1};          // white
inline const Color kErrorColor = theme::kStartError;  // a light red: 6.6:1 on the pads' navy

// Sets the prompt text: white, or red for an error.
void show(View* prompt, std::string_view text, bool error = false);

}  // namespace pinprompt

// A short vibration, only when the "Vibration" switch is on (2).
void vibrateOnWrongPin(AppProcess& app);

// The countdown on a pad's prompt while wrong PINs make the pads wait.
class PinWaitCountdown {
  public:
    // True, with the time left on the prompt, while the pads wait; once the
    // wait is over the prompt goes back to restingText.
    bool refresh(AppProcess& app, View* prompt, std::string_view restingText);
    bool shown() const { return shown_; }
    void hide() { shown_ = false; }

  private:
    bool shown_ = false;
};

}  // namespace qv
