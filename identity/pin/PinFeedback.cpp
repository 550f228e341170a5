#include "identity/pin/PinFeedback.h"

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

}  // namespace qv
