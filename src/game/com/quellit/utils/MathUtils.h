#pragma once
// Small numeric functions (class-level).
#include <cstdint>
#include <optional>

#include "runtime/core/geom.h"

namespace tovina {

class MathUtils {
  public:
    MathUtils() = delete;

    static constexpr double PI = 3.141592653589793;
    static constexpr double PI_REVERSE = 0.3183098861837907;

    static double degreesToRadians(double angle) { return angle * PI / 180; }
    static double radiansToDegrees(double radians) { return radians * 180 * PI_REVERSE; }
    static double fastABS(double n) { return n >= 0 ? n : -n; }
    static double fastCeil(double value);
    static double fastMax(double a, double b) { return a >= b ? a : b; }
    static double fastMin(double a, double b) { return a < b ? a : b; }
    static bool isEven(double number);
    // The default when `raw` is missing; else its 32-bit integer value clamped to [low, high].
    static int validateInt(std::optional<double> raw, int def, int low = -2147483647 - 1,
                           int high = 2147483647);
    static std::uint32_t validateUInt(std::optional<double> raw, std::uint32_t def, std::uint32_t low = 0,
                                      std::uint32_t high = 4294967295u);
    static rt::Point getOffset(rt::Point p1, rt::Point p2) { return {p1.x - p2.x, p1.y - p2.y}; }
    // Angle 0 lies straight below the centre (y grows downwards).
    static rt::Point rotateAroundPoint(rt::Point center, double r, double a);

    // The 32-bit integer value of a number (modulo 2^32, NaN and infinities give 0).
    static std::int32_t toInt32(double v);
    static std::uint32_t toUint32(double v);
};

}  // namespace tovina
