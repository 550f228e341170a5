/*
 * Edits the amount text one key at a time: the commas are stripped, the digits changed and the
 * result formatted again.
 */
#include "wallet/AmountKeypad.h"

#include <charconv>

#include "wallet/Utility.h"

namespace qv {

KeypadResult applyAmountKey(std::string_view field, std::string_view key) {
    int number = -1;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), number);
    // Comparing the end as well refuses a key such as "7x", which from_chars would read as 7.
    if (ec != std::errc() || end != key.data() + key.size()) return {std::string(field)};
    std::string digits = Utility::ReturnMoneyFormToString(field);
    if (number >= 0 && number <= 9) {
        if (digits.size() >= kMaxAmountDigits) return {std::string(field)};
        if (number == 0 && field == "0") return {std::string(field)};
        digits += static_cast<char>('0' + number);
    } else if (number == kEraseKey) {
        if (field.empty()) return {};
        // Has its own case because an empty text counts as 0 and would be formatted as "0".
        if (field.size() == 1) return {"", true};
        digits = Utility::ReturnMoneyFormToString(field.substr(0, field.size() - 1));
    } else {
        return {std::string(field)};
    }
    return {Utility::ReturnDoubleToMoneyForm(amountOfField(digits))};
}

double amountOfField(std::string_view field) {
    return parseDecimal(Utility::ReturnMoneyFormToString(field)).value_or(0);
}

}  // namespace qv
