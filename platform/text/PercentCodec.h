#pragma once
// The one percent codec of the project. A table says which bytes travel as
// they are, whether a space is written "+", and the case of the hex digits;
// every other byte becomes "%" and two hex digits.
#include <array>
#include <string>
#include <string_view>

namespace qv {

struct PercentTable {
    std::array<bool, 256> kept{};  // bytes written as they are
    bool spaceAsPlus = false;      // " " <-> "+" (else " " is escaped like any byte)
    bool upperHex = true;

    // A note's text before it is sealed: letters, digits and ! ( ) * - . _
    // stay, a space is "+", the rest "%XX" in upper case ("é" -> "%C3%A9").
    static const PercentTable MessageText;
    // A wallet server body: bytes 0x21..0x7E stay except @ & ; : < > = ? " '
    // / \ ! # % + $ , { } | ^ [ ] `; a space and every byte outside that range
    // are "%xx" in lower case ("{" -> "%7b").
    static const PercentTable WalletBody;
    // A URL query value: only the unreserved letters, digits - . _ ~ stay, so
    // outside input cannot change what the URL says.
    static const PercentTable QueryValue;
};

std::string percentEncode(std::string_view bytes, const PercentTable& table);

// "%XX" in either case becomes that byte, "+" a space when the table writes
// spaces so; a "%" without two hex digits after it stays as it is. The
// result is bytes: the caller decides how to read them.
std::string percentDecode(std::string_view text, const PercentTable& table);

}  // namespace qv
