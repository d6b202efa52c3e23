/*
 * Pins down how text becomes numbers and colours, and how a double becomes an int, mostly through
 * tables of input and wanted result. The parsers give an empty optional unless the whole text is
 * usable, so "12px" yields no value and not 12. Numbers are read twice, by the default rule and by
 * the strict one, which differ only in accepting white space at the ends and a leading plus. The
 * helpers are called on their own, with no set-up and no order between the tests.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "runtime/core/numbers.h"

namespace {

using rt::kStrictNumber;
using rt::NumberRule;

TEST(Numbers, TrimTakesEveryWhiteSpaceCharacterOffBothEnds) {
    // Only the ends are trimmed; the space between x and y stays.
    EXPECT_EQ(rt::trim(" \t\r\n\f\vx y\n \v"), "x y");
    EXPECT_EQ(rt::trim(" \t\n"), "");
    EXPECT_EQ(rt::trim(""), "");
    EXPECT_EQ(rt::trim("a"), "a");
}

TEST(Numbers, TrimTakesOffOnlyTheCharactersItIsGiven) {
    // From the right, the space and the tab go, then the vertical tab stops the trimming because
    // it is not in the given set.
    EXPECT_EQ(rt::trim(" \tx\f y\v\t ", " \t"), "x\f y\v");
    EXPECT_EQ(rt::trim("\r\n", " \t"), "\r\n");
    EXPECT_EQ(rt::trim(" \t ", " \t"), "");
    EXPECT_EQ(rt::trim("--a-b--", "-"), "a-b");
    EXPECT_EQ(rt::trim(" a ", ""), " a ");
}

// An empty optional means the text is refused. The two columns differ only in rows with outer
// white space or a leading plus.
struct NumberCase {
    const char* text;
    std::optional<double> lenient;  // default rule: white space and '+' allowed
    std::optional<double> strict;   // kStrictNumber
};

TEST(Numbers, DecimalNumbersUnderBothRules) {
    // The refused rows include 0x10, inf and nan, which strtod would accept, so a parser built on
    // it would need checks of its own.
    const NumberCase cases[] = {
        {"0.5", 0.5, 0.5},
        {"-1.25", -1.25, -1.25},
        {".5", 0.5, 0.5},
        {"5.", 5, 5},
        {"-.5", -0.5, -0.5},
        {"1e3", 1000, 1000},
        {"2.5E-1", 0.25, 0.25},
        {" 7 ", 7, std::nullopt},
        {"\t-2\n", -2, std::nullopt},
        {"+3", 3, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"+-5", std::nullopt, std::nullopt},  // one sign only
        {"-+5", std::nullopt, std::nullopt},
        {"--5", std::nullopt, std::nullopt},
        {"+ 5", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"-inf", std::nullopt, std::nullopt},
        {"Infinity", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"-nan", std::nullopt, std::nullopt},
        {"1e400", std::nullopt, std::nullopt},   // beyond a finite double
        {"-1e400", std::nullopt, std::nullopt},  //
        {"0x10", std::nullopt, std::nullopt},
        {"1,5", std::nullopt, std::nullopt},
        {"12px", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(rt::parseNumber(c.text), c.lenient);
        EXPECT_EQ(rt::parseNumber(c.text, kStrictNumber), c.strict);
    }
    // The rule's two parts apart.
    EXPECT_EQ(rt::parseNumber(" 1", NumberRule{.trim = true, .plus = false}), 1);
    // Trimming does not let a plus in, and below, allowing a plus does not let the space before it
    // through.
    EXPECT_EQ(rt::parseNumber("+1", NumberRule{.trim = true, .plus = false}), std::nullopt);
    EXPECT_EQ(rt::parseNumber("+1", NumberRule{.trim = false, .plus = true}), 1);
    EXPECT_EQ(rt::parseNumber(" +1", NumberRule{.trim = false, .plus = true}), std::nullopt);
    // A negative zero keeps its sign.
    EXPECT_TRUE(std::signbit(*rt::parseNumber("-0")));
}

struct WholeCase {
    const char* text;
    std::optional<int> lenient;
    std::optional<int> strict;
};

TEST(Numbers, WholeNumbersAreDigitsWithinTheTypesRange) {
    // Only digits after an optional sign count, so 2.0 and 1e2 are refused although their values
    // are whole. INT_MIN has to parse even though its magnitude, 2147483648, is one more than an
    // int can hold, so reading the digits first and negating afterwards would overflow.
    const WholeCase cases[] = {
        {"42", 42, 42},
        {"-7", -7, -7},
        {"-0", 0, 0},
        {"007", 7, 7},
        {" 42 ", 42, std::nullopt},
        {"+42", 42, std::nullopt},
        {"2147483647", INT_MAX, INT_MAX},
        {"-2147483648", INT_MIN, INT_MIN},
        {"2147483648", std::nullopt, std::nullopt},  // out of int's range
        {"-2147483649", std::nullopt, std::nullopt},
        {"2.5", std::nullopt, std::nullopt},
        {"2.0", std::nullopt, std::nullopt},
        {"1e2", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {"--1", std::nullopt, std::nullopt},
        {"0x1", std::nullopt, std::nullopt},
        {"5 5", std::nullopt, std::nullopt},
    };
    for (const WholeCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(rt::parseWhole<int>(c.text), c.lenient);
        EXPECT_EQ(rt::parseWhole<int>(c.text, kStrictNumber), c.strict);
    }
    // The range is that of the type asked for: the text just refused for int fits here, while
    // twenty nines exceed even long long.
    EXPECT_EQ(rt::parseWhole<long long>("2147483648"), 2147483648LL);
    EXPECT_EQ(rt::parseWhole<long long>("99999999999999999999"), std::nullopt);
    // Refused, not wrapped round to the largest unsigned value.
    EXPECT_EQ(rt::parseWhole<unsigned>("-1"), std::nullopt);
}

TEST(Numbers, TruncationTowardZeroIsClampedToInt) {
    // Casting a double that is out of int's range, or NaN, is undefined in C++, so the limits have
    // to be checked before the cast. 2147483647.5 still truncates to INT_MAX itself.
    const std::pair<double, int> cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {0, 0},
        {1e300, INT_MAX},
        {-1e300, INT_MIN},
        {2147483647.5, INT_MAX},
        {-2147483648.9, INT_MIN},
        {NAN, 0},
        {INFINITY, INT_MAX},
    };
    for (auto [v, want] : cases) EXPECT_EQ(rt::truncateToInt(v), want) << v;
}

TEST(Numbers, ColoursAreAHashAndSixHexDigits) {
    // Hex digits count in either case.
    EXPECT_EQ(rt::parseColor("#A0b1C2"), 0xA0B1C2u);
    EXPECT_EQ(rt::parseColor("#000000"), 0u);
    EXPECT_EQ(rt::parseColor("#FFFFFF"), 0xFFFFFFu);
    // "#-12345", "#+12345" and "#0x1234" have the right length of seven, so a length check
    // followed by a lenient integer parser would let them pass; every character has to be a hex
    // digit.
    for (const char* bad : {"", "#", "#12345", "#1234567", "123456", "#12345G", "#-12345", "#+12345",
                            " #123456", "#0x1234", "red"})
        EXPECT_EQ(rt::parseColor(bad), std::nullopt) << bad;
}

}  // namespace
