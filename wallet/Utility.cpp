/*
 * Turns amounts into text and back without the process locale. A double is first split into
 * decimal digit strings, and rounding, grouping and trimming then work on those digits, so no
 * further binary error comes in. The money form rounds to seven places and groups; the wire form
 * does neither; parseDecimal reads plain text back.
 */
#include "wallet/Utility.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qv {
namespace {

// A finite double as sign, integer digits and fraction digits, taken to 15
// significant digits (the precision a double holds for every decimal input).
struct Decimal {
    bool negative = false;
    std::string whole = "0";
    std::string fraction;
};

// 1234.5 is printed as 1.23450000000000e+03: digits "12345", point 4, so whole "1234" and fraction
// "5". 0.05 has digits "5" and point -1, which puts one zero in front: fraction "05". 1500 has
// digits "15" and point 4, so two zeros are added to the whole part.
Decimal toDecimal(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0) return d;
    char buf[64];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string text(buf, r.ptr);  // "d.ddddddddddddddde+XX"
    const auto e = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    const int exponent = std::atoi(text.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) {
        d.fraction = std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (static_cast<size_t>(point) >= digits.size()) {
        d.whole = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        d.whole = digits.substr(0, static_cast<size_t>(point));
        d.fraction = digits.substr(static_cast<size_t>(point));
    }
    return d;
}

// Half away from zero at `places` fraction digits.
void roundTo(Decimal& d, size_t places) {
    if (d.fraction.size() <= places) return;
    // The first dropped digit decides alone, which is enough for half away from zero; the sign is
    // kept apart and plays no part.
    const bool up = d.fraction[places] >= '5';
    d.fraction.resize(places);
    if (!up) return;
    // Whole and fraction are joined so that a carry can cross the point. 9.99999995 at seven
    // places becomes "99999999", turns to zeros, and gets a "1" in front: whole "10", fraction
    // "0000000".
    std::string all = d.whole + d.fraction;
    size_t i = all.size();
    while (i > 0 && all[i - 1] == '9') all[--i] = '0';
    if (i == 0)
        all.insert(all.begin(), '1');
    else
        ++all[i - 1];
    d.whole = all.substr(0, all.size() - places);
    d.fraction = all.substr(all.size() - places);
}

void dropTrailingZeros(Decimal& d) {
    while (!d.fraction.empty() && d.fraction.back() == '0') d.fraction.pop_back();
}

std::string grouped(const std::string& whole) {
    std::string out;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes where the digits still to come are a multiple of three: in "1234567" before
        // the 2 and the 5.
        if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    return out;
}

std::string join(const Decimal& d, const std::string& whole) {
    // No "-0": -0.00000001 rounds to zero and loses its sign. This relies on the trailing zeros
    // having been dropped, since a fraction of zeros is not empty.
    const bool zero = d.whole == "0" && d.fraction.empty();
    std::string out = d.negative && !zero ? "-" : "";
    out += whole;
    if (!d.fraction.empty()) out += "." + d.fraction;
    return out;
}

std::string nonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

}  // namespace

std::string Utility::ReturnDoubleToMoneyForm(double money) {
    if (!std::isfinite(money)) return nonFinite(money);
    Decimal d = toDecimal(money);
    // Rounding comes first because a carry can leave new trailing zeros.
    roundTo(d, 7);
    dropTrailingZeros(d);
    return join(d, grouped(d.whole));
}

std::string Utility::ReturnMoneyFormToString(std::string_view money) {
    std::string out;
    for (char c : money)
        if (c != ',') out += c;
    return out;
}

std::string amountText(double amount) {
    if (!std::isfinite(amount)) return nonFinite(amount);
    Decimal d = toDecimal(amount);
    dropTrailingZeros(d);
    return join(d, d.whole);
}

// The scan settles the grammar first, because from_chars would also take "inf" or "nan". ".5"
// passes, while "-", "." and "1,000" do not.
std::optional<double> parseDecimal(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    double value = 0;
    const auto r =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // A text of valid characters can still be too large for a double; that gives nullopt as well.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace qv
