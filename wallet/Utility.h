#pragma once
// Money texts of the wallet screens and the amount texts of the wire. None of
// them reads the process locale: "," groups and "." separates everywhere, and
// no text ever carries an exponent.
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class Utility {
  public:
    // Grouped by three with ",", at least one integer digit, at most seven
    // fraction digits rounded to nearest (half away from zero), no trailing
    // zeros and no bare ".": 1234567 -> "1,234,567", 0.5 -> "0.5", 0 -> "0".
    static std::string ReturnDoubleToMoneyForm(double money);
    // The money text with every "," removed.
    static std::string ReturnMoneyFormToString(std::string_view money);
};

// An amount as the wallet server reads it: the shortest decimal form with at
// most 15 significant digits, no grouping, no exponent; a whole amount has no
// ".": 1e15 - 1 -> "999999999999999", 0.1 + 0.2 -> "0.3".
std::string amountText(double amount);

// A plain decimal text (an optional "-", digits, an optional "." and digits;
// no grouping, no exponent, no spaces) as a double; nullopt for anything else.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace qv
