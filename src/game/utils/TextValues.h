#pragma once
// The configuration document's conversions of texts into values, on the runtime's number rule
// (runtime/core/numbers.h): surrounding white space allowed, a blank text reads as 0.
#include <optional>
#include <string>
#include <string_view>

namespace tovina {

class TextValues {
  public:
    // The decimal number of the whole text: 0 for an empty (or blank) text, nullopt for a text that
    // is not a finite decimal number.
    static std::optional<double> toNumber(std::string_view s);
    // Truncated toward zero and clamped to the 32-bit range; 0 for an empty text or one that is
    // not a number.
    static int toInt(std::string_view s);
    // True exactly for "true".
    static bool toBoolean(std::string_view s) { return s == "true"; }
    // The shortest text that reads back as the same number ("0.5", "33.333333333333336", "2").
    static std::string formatNumber(double v);
};

}  // namespace tovina
