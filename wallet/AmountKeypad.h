#pragma once
// The amount keypad of the send screen: digit keys "0"-"9" and "11" (erase)
// edit a money-form text. At most 15 digits, so a keypad amount stays an
// exact whole number in a double.
#include <string>
#include <string_view>

namespace qv {

inline constexpr int kEraseKey = 11;
inline constexpr size_t kMaxAmountDigits = 15;

struct KeypadResult {
    std::string text;    // the field's new text
    bool focus = false;  // the last character was erased: the field takes the focus
};

// The field after a key; an ignored key leaves `field` as it is.
KeypadResult applyAmountKey(std::string_view field, std::string_view key);

// The amount a field holds: 0 when empty or unreadable, "," ignored.
double amountOfField(std::string_view field);

// Sending is allowed for 0 < amount <= balance.
inline bool amountSendable(double amount, double balance) {
    return amount > 0 && amount <= balance;
}

}  // namespace qv
