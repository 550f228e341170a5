/*
 * Moves a four-digit entry forward and back: ButtonLevel picks the slot and the dot, and the
 * fourth digit yields the PIN.
 */
#include "identity/pin/PinDots.h"

namespace qv {

void PinDots::show(int number, bool shown) const {
    if (number < 1 || number > 4) return;
    if (View* dot = img[static_cast<size_t>(number - 1)]) dot->setActive(shown);
}

void PinDots::hideAll() const {
    for (int i = 1; i <= 4; ++i) show(i, false);
}

std::optional<std::string> pressDigit(PinEntryState& state, const PinDots& dots) {
    std::string* slots[] = {&state.pinnum1, &state.pinnum2, &state.pinnum3, &state.pinnum4};
    // The level indexes slots, so a value outside 0 to 3 starts over at the first digit.
    if (state.ButtonLevel < 0 || state.ButtonLevel > 3) state.ButtonLevel = 0;
    const int level = state.ButtonLevel;
    dots.show(level + 1, true);
    *slots[level] = state.MyPin;
    state.MyPin.clear();
    if (level < 3) {
        ++state.ButtonLevel;
        return std::nullopt;
    }
    state.ButtonLevel = 0;
    dots.hideAll();
    // The slots still hold the digits here; clearing them is the caller's part.
    return state.pin();
}

void pressDelete(PinEntryState& state, const PinDots& dots) {
    if (state.ButtonLevel < 1 || state.ButtonLevel > 3) return;
    dots.show(state.ButtonLevel, false);
    --state.ButtonLevel;
}

}  // namespace qv
