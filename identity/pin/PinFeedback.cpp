/*
 * Writes the pad prompt, vibrates if the switch is on, and turns the remaining wait into a
 * countdown on the prompt.
 */
#include "identity/pin/PinFeedback.h"

#include "identity/pin/PinThrottle.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/AppProcess.h"

namespace qv {

void pinprompt::show(View* prompt, std::string_view text, bool error) {
    if (!prompt) return;
    prompt->text = std::string(text);
    prompt->textColor = error ? kErrorColor : kPromptColor;
}

void vibrateOnWrongPin(AppProcess& app) {
    if (app.prefs().GetInt(prefkeys::Vibration) == prefkeys::On && app.vibrator)
        app.vibrator->vibrate();
}

bool PinWaitCountdown::refresh(AppProcess& app, View* prompt, std::string_view restingText) {
    const int64_t left = pinWaitLeftMs(app.prefs(), app.clock().unixMs());
    if (left > 0) {
        pinprompt::show(prompt, pinWaitText(left), true);
        shown_ = true;
        return true;
    }
    // Only a prompt this countdown wrote to is put back; with shown_ false, a text such as
    // PinWrong stays as it is.
    if (shown_) pinprompt::show(prompt, restingText);
    shown_ = false;
    return false;
}

}  // namespace qv
