#pragma once
// The four dots of a pad and the digit/delete keys that move them. Shared by
// the PIN pad and the PIN change screen: dots 1..3 show the digits typed, the
// fourth digit completes the PIN at once.
#include <array>
#include <optional>
#include <string>

#include "identity/pin/PinEntryState.h"
#include "platform/engine/View.h"

namespace qv {

struct PinDots {
    std::array<View*, 4> img{};  // img1 .. img4

    void show(int number, bool shown) const;  // number 1..4
    void hideAll() const;                     // ResetImg
};

// A digit key (state.MyPin holds the digit). Returns the PIN, the four digits
// in order, when this was the fourth; all dots are hidden and ButtonLevel is
// 0 again by then.
std::optional<std::string> pressDigit(PinEntryState& state, const PinDots& dots);

// The delete key: takes back the last dot. The stored digit stays; the next
// key overwrites it.
void pressDelete(PinEntryState& state, const PinDots& dots);

}  // namespace qv
