// Money texts of the screens and amount texts of the wire: exact, and the
// same whatever the process locale says.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>

#include "wallet/Utility.h"

namespace qv {
namespace {

// Drives two tests from one table of doubles and their expected texts: one checks both formatters
// against it, the other parses each amount text back and formats it again. The remaining tests
// cover what the table cannot hold: malformed input, non-finite values and a changed global
// locale.
struct Case {
    double value;
    const char* money;   // ReturnDoubleToMoneyForm
    const char* amount;  // amountText
};

// The money text rounds to seven decimals, so 0.00000005 becomes 0.0000001, while 0.00000004 and
// -0.00000001 become a plain 0 with no minus sign. The amount text keeps those small digits and
// never switches to an exponent.
const Case kCases[] = {
    {0, "0", "0"},
    {-0.0, "0", "0"},
    {0.5, "0.5", "0.5"},
    {1, "1", "1"},
    {100, "100", "100"},
    {1000, "1,000", "1000"},
    {1234567, "1,234,567", "1234567"},
    {12.34, "12.34", "12.34"},
    {0.1 + 0.2, "0.3", "0.3"},
    {0.00000005, "0.0000001", "0.00000005"},
    {0.00000004, "0", "0.00000004"},
    {0.12345675, "0.1234568", "0.12345675"},
    {999.99999995, "1,000", "999.99999995"},
    {99999999.99999999, "100,000,000", "100000000"},  // 15 significant digits first
    {1e15 - 1, "999,999,999,999,999", "999999999999999"},
    {1e20, "100,000,000,000,000,000,000", "100000000000000000000"},
    {123456789.123456789, "123,456,789.123457", "123456789.123457"},
    {1e-7, "0.0000001", "0.0000001"},
    {1.5e-10, "0", "0.00000000015"},
    {-0.5, "-0.5", "-0.5"},
    {-1234567.891, "-1,234,567.891", "-1234567.891"},
    {-0.00000001, "0", "-0.00000001"},
};

TEST(MoneyForm, TableOfCases) {
    for (const auto& c : kCases) {
        // The amount labels a failure because five rows share the money text "0".
        EXPECT_EQ(Utility::ReturnDoubleToMoneyForm(c.value), c.money) << c.amount;
        EXPECT_EQ(amountText(c.value), c.amount) << c.amount;
    }
}

TEST(MoneyForm, GroupingComesOffAndTheTextParsesBack) {
    EXPECT_EQ(Utility::ReturnMoneyFormToString("1,234,567"), "1234567");
    EXPECT_EQ(Utility::ReturnMoneyFormToString("-1,234.5"), "-1234.5");
    EXPECT_EQ(Utility::ReturnMoneyFormToString(""), "");
    for (const auto& c : kCases) {
        const auto back = parseDecimal(amountText(c.value));
        // Stops here on an empty result, since the next line dereferences it.
        ASSERT_TRUE(back.has_value()) << c.amount;
        // Texts are compared, not doubles: 0.1 + 0.2 is written as "0.3", which parses to a
        // slightly different double.
        EXPECT_EQ(amountText(*back), c.amount);  // the text is stable
    }
}

TEST(MoneyForm, ParsingTakesPlainDecimalsOnly) {
    // Digits may be missing on one side of the point, but not on both.
    const std::pair<const char*, double> good[] = {{"0", 0},         {"12", 12},  {"12.5", 12.5},
                                                   {"-3.25", -3.25}, {".5", 0.5}, {"7.", 7}};
    for (const auto& [text, value] : good) {
        ASSERT_TRUE(parseDecimal(text).has_value()) << text;
        EXPECT_DOUBLE_EQ(*parseDecimal(text), value) << text;
    }
    for (const char* bad : {"", "-", ".", "1,000", "1e5", "1E5", "+1", " 1", "1 ", "1.2.3", "0x10",
                            "inf", "nan", "12a", "1e999"})
        EXPECT_FALSE(parseDecimal(bad).has_value()) << bad;
    // Too large for a double: refused, never read as infinity.
    EXPECT_FALSE(parseDecimal(std::string(400, '9')).has_value());
}

TEST(MoneyForm, NonFiniteValuesAreNamedNotFaked) {
    EXPECT_EQ(Utility::ReturnDoubleToMoneyForm(std::nan("")), "NaN");
    EXPECT_EQ(amountText(std::numeric_limits<double>::infinity()), "Infinity");
    EXPECT_EQ(amountText(-std::numeric_limits<double>::infinity()), "-Infinity");
}

// A locale whose numbers use "," for the decimal point and "." for grouping.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The byte value 3, not the digit '3': groups of three, repeated.
    std::string do_grouping() const override { return "\3"; }
};

TEST(MoneyForm, TheProcessLocaleChangesNothing) {
    // The new locale owns the facet, so nothing here deletes it.
    const std::locale before = std::locale::global(std::locale(std::locale(), new CommaDecimal));
    EXPECT_EQ(Utility::ReturnDoubleToMoneyForm(-1234567.891), "-1,234,567.891");
    EXPECT_EQ(amountText(1234.5), "1234.5");
    EXPECT_DOUBLE_EQ(parseDecimal("1234.5").value_or(0), 1234.5);
    // A stream using this locale would read the text as 1234.5.
    EXPECT_FALSE(parseDecimal("1234,5").has_value());
    // The locale is process-wide, so later tests depend on this line. The checks above are
    // EXPECTs, which carry on after a failure; a failing ASSERT would return before the restore.
    std::locale::global(before);
}

}  // namespace
}  // namespace qv
