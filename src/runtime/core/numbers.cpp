/*
 * Turns text into doubles and colours, and doubles into ints, without exceptions or locale. The
 * parsers accept a text only as a whole, so one stray character gives nullopt; parseNumber can
 * trim first, parseColor never does.
 */
#include "runtime/core/numbers.h"

#include <cmath>
#include <limits>

namespace rt {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
}  // namespace

std::string_view trim(std::string_view s, std::string_view space) {
    const std::size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    // A kept character exists here, so the second search cannot return npos.
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

std::optional<double> parseNumber(std::string_view s, NumberRule rule) {
    if (rule.trim) s = trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || (rule.plus && s.front() == '+'))) {
        negative = s.front() == '-';
        // The sign is taken off by hand because std::from_chars rejects a leading '+'.
        s.remove_prefix(1);
    }
    // After the sign, a digit or a point: this keeps out "inf", "nan" and a second sign.
    if (s.empty() || !(isDigit(s.front()) || s.front() == '.')) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // The end check refuses leftovers such as "12px"; ec catches overflow such as "1e999".
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return negative ? -v : v;
}

int truncateToInt(double v) {
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    // Clamping comes before the cast, which is undefined out of range: 3e9 gives 2147483647.
    if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(t);
}

std::optional<std::uint32_t> parseColor(std::string_view s) {
    if (s.size() != 7 || s[0] != '#') return std::nullopt;
    std::uint32_t v = 0;
    for (char c : s.substr(1)) {
        if (!isHexDigit(c)) return std::nullopt;
        // Setting bit 0x20 lowercases a letter, so 'F' and 'f' both give 15.
        v = v * 16 + static_cast<std::uint32_t>(isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return v;
}

}  // namespace rt
