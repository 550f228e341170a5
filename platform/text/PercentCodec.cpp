/*
 * Builds the three percent tables at compile time and runs both directions of the codec from them.
 * The encoder looks each byte up in the table's kept array; the decoder needs only spaceAsPlus,
 * since it takes hex digits in either case.
 */
#include "platform/text/PercentCodec.h"

namespace qv {
namespace {

// Plain ASCII ranges, so the answer does not depend on the locale and bytes from 0x80 up are never
// letters.
constexpr bool isAlnum(unsigned c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

constexpr PercentTable alnumAnd(std::string_view extra, bool spaceAsPlus, bool upperHex) {
    PercentTable t;
    for (unsigned c = 0; c < 256; ++c) t.kept[c] = isAlnum(c);
    // char may be signed; the cast keeps the index within 0..255.
    for (char c : extra) t.kept[static_cast<unsigned char>(c)] = true;
    t.spaceAsPlus = spaceAsPlus;
    t.upperHex = upperHex;
    return t;
}

constexpr PercentTable printableExcept(std::string_view escaped, bool upperHex) {
    PercentTable t;
    // The range leaves out the space (0x20), and spaceAsPlus stays false, so a space becomes
    // "%20".
    for (unsigned c = 0x21; c <= 0x7E; ++c) t.kept[c] = true;
    for (char c : escaped) t.kept[static_cast<unsigned char>(c)] = false;
    t.upperHex = upperHex;
    return t;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Constant-initialised: usable from other static initialisers.
constinit const PercentTable PercentTable::MessageText = alnumAnd("!()*-._", true, true);
constinit const PercentTable PercentTable::WalletBody =
    printableExcept("@&;:<>=?\"'/\\!#%+$,{}|^[]`", false);
constinit const PercentTable PercentTable::QueryValue = alnumAnd("-._~", false, true);

std::string percentEncode(std::string_view bytes, const PercentTable& table) {
    const char* hex = table.upperHex ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // The worst case is three characters for each byte.
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (table.kept[c]) {
            out += ch;
        } else if (c == ' ' && table.spaceAsPlus) {
            out += '+';
        } else {
            out += '%';
            // High four bits first: "/" is 0x2F, giving digits 2 and 15, so "%2F" in upper case.
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string percentDecode(std::string_view text, const PercentTable& table) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A real plus sign is not kept by a table that sets spaceAsPlus; it travels as "%2B", so a
        // bare "+" can only be a space.
        if (c == '+' && table.spaceAsPlus) {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            // "%C3" gives 12 * 16 + 3 = 195. The two digits are then skipped, and the loop steps
            // past the "%".
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace qv
