#pragma once
// Numbers read from document text. One rule for every reader: a result is finite and in range, or
// absent; the reader then gives the field its default (or reports the fault). Nothing here yields
// NaN, an infinity or an undefined integer conversion.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace rt {

// The white space of documents: space, tab, line feed, carriage return, form feed, vertical tab.
inline constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

// `s` without leading and trailing characters of `space`.
std::string_view trim(std::string_view s, std::string_view space = kWhiteSpace);

// What may surround the digits.
struct NumberRule {
    bool trim = true;  // white space before and after
    bool plus = true;  // a leading '+' (a '-' is always allowed)
};

// The strict form: the digits and an optional '-' only.
inline constexpr NumberRule kStrictNumber{false, false};

// A decimal number: one optional sign, digits with at most one point (".5" and "5." too), an
// optional exponent. No "inf", "nan" or hexadecimal forms; absent when the text is anything else,
// empty, or out of the range of a finite double.
std::optional<double> parseNumber(std::string_view s, NumberRule rule = {});

// A whole number in decimal digits with one optional sign; absent when the text is anything else
// (a point or an exponent too), empty, or out of the range of `Int`.
template <class Int>
std::optional<Int> parseWhole(std::string_view s, NumberRule rule = {}) {
    static_assert(std::is_integral_v<Int>);
    if (rule.trim) s = trim(s);
    if (rule.plus && !s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    Int v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// `v` truncated toward zero and clamped to the range of int; 0 for NaN.
int truncateToInt(double v);

// "#RRGGBB" as 0xRRGGBB; absent for any other text.
std::optional<std::uint32_t> parseColor(std::string_view s);

}  // namespace rt
