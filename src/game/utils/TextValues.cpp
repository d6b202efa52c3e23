/*
 * Converts between configuration texts and numbers; toInt builds on toNumber, so a blank text and
 * an unreadable one both end as 0 there.
 */
#include "game/utils/TextValues.h"

#include <charconv>
#include <cmath>

#include "runtime/core/numbers.h"

namespace tovina {

std::optional<double> TextValues::toNumber(std::string_view s) {
    if (rt::trim(s).empty()) return 0.0;
    return rt::parseNumber(s);
}

int TextValues::toInt(std::string_view s) {
    auto n = toNumber(s);
    return n ? rt::truncateToInt(*n) : 0;
}

std::string TextValues::formatNumber(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Catches -0.0 as well, which to_chars would write as "-0".
    if (v == 0) return "0";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

}  // namespace tovina
