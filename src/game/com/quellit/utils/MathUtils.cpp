/*
 * Wraps doubles to 32-bit integers, which the ceiling and the clamping validators build on, and
 * adds a parity test and a point on a circle.
 */
#include "game/com/quellit/utils/MathUtils.h"

#include <cmath>

namespace tovina {

std::uint32_t MathUtils::toUint32(double v) {
    if (!std::isfinite(v)) return 0;
    // fmod keeps the sign, so -1 stays -1 and becomes 4294967295 once 2^32 is added.
    double t = std::fmod(std::trunc(v), 4294967296.0);
    if (t < 0) t += 4294967296.0;
    return static_cast<std::uint32_t>(t);
}

std::int32_t MathUtils::toInt32(double v) {
    std::uint32_t u = toUint32(v);
    return u >= 2147483648u ? static_cast<std::int32_t>(static_cast<std::int64_t>(u) - 4294967296LL)
                            : static_cast<std::int32_t>(u);
}

// Expects a value within int range: 2.3 is cut to 2 and raised to 3, while -2.3 is cut to -2,
// already its ceiling.
double MathUtils::fastCeil(double value) {
    double whole = toInt32(value);
    if (value == whole) return value;
    return value >= 0 ? whole + 1 : whole;
}

bool MathUtils::isEven(double number) { return std::fmod(number, 2) == 0; }

int MathUtils::validateInt(std::optional<double> raw, int def, int low, int high) {
    if (!raw) return def;
    int v = toInt32(*raw);
    if (v < low) return low;
    if (v > high) return high;
    return v;
}

// Wrapping comes before clamping, so -1 turns into 4294967295 and ends at `high`, not `low`.
std::uint32_t MathUtils::validateUInt(std::optional<double> raw, std::uint32_t def, std::uint32_t low,
                                      std::uint32_t high) {
    if (!raw) return def;
    std::uint32_t v = toUint32(*raw);
    if (v < low) return low;
    if (v > high) return high;
    return v;
}

rt::Point MathUtils::rotateAroundPoint(rt::Point center, double r, double a) {
    return {center.x + r * std::sin(a), center.y + r * std::cos(a)};
}

}  // namespace tovina
