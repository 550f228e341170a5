#pragma once
// The views of a PIN pad: prompt, four dots and the twelve-key grid (digit
// keys "0" .. "9", "Delete"), shared by the start scene and the PIN change.
#include <array>
#include <string>

#include "identity/pin/PinDots.h"
#include "platform/engine/View.h"

namespace qv::pinpadlayout {

struct PadViews {
    View* pad = nullptr;     // the node that carries the pad's controller
    View* prompt = nullptr;  // "EnterVerifyPin"
    PinDots dots;
    std::array<View*, 10> digits{};
    View* del = nullptr;
};

// A pad named name under parent, centred on the screen.
PadViews build(View& parent, const std::string& name);

// Wires the keys to a controller with OnclickDigit(int) and DeleteClickBehaviour().
template <class Pad>
void bindKeys(const PadViews& views, Pad& controller) {
    for (int d = 0; d < 10; ++d)
        views.digits[static_cast<size_t>(d)]->onClick.push_back(
            [&controller, d] { controller.OnclickDigit(d); });
    views.del->onClick.push_back([&controller] { controller.DeleteClickBehaviour(); });
}

// Title and one line under it at the top of a dark screen.
void header(View& parent, const std::string& title, const std::string& subtitle);
// The "‹" back button at the top left.
View& backButton(View& parent, const std::string& name = "BackBtn");

}  // namespace qv::pinpadlayout
