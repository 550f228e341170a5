#pragma once
// The digits and entries of the PIN pad, shared by every pad and by the PIN
// change screen of the process (app.state via PinEntryState::of).
#include <string>

namespace qv {

class AppProcess;

struct PinEntryState {
    std::string pinnum1, pinnum2, pinnum3, pinnum4;  // the digits entered so far
    std::string MyPin;                               // the digit of the key just pressed
    int ButtonLevel = 0;                             // digits entered, 0..3
    bool firstpin = true;  // the next four digits are the first entry of a new PIN
    std::string pinnumA;   // the PIN of the current attempt / first entry
    std::string pinnumB;   // the second entry of a new PIN

    std::string pin() const { return pinnum1 + pinnum2 + pinnum3 + pinnum4; }
    void ResetPIN1234();
    void ResetPINAB();

    static PinEntryState& of(AppProcess& app);
};

}  // namespace qv
