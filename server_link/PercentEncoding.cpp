/*
 * Both encoders walk the text byte by byte, copy the characters their own set allows and escape
 * the rest through appendEscaped.
 */
#include "server_link/PercentEncoding.h"

namespace qv {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool isAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void appendEscaped(std::string& out, unsigned char c) {
    out += '%';
    // High half first: "/" is 0x2F, giving "2" and then "F".
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

}  // namespace

std::string percentEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Plain char may be signed; without the cast, a byte above 0x7F could index kHex
        // negatively.
        auto c = static_cast<unsigned char>(ch);
        if (isAlnum(c) || c == '!' || c == '(' || c == ')' || c == '*' || c == '-' || c == '.' ||
            c == '_')
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else
            appendEscaped(out, c);
    }
    return out;
}

std::string queryValueEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out += static_cast<char>(c);
        else
            appendEscaped(out, c);
    }
    return out;
}

}  // namespace qv
