/*
 * Computes the easing curves as plain functions of progress, with no state. Input outside the open
 * interval (0, 1) is settled before the switch, so the formulas see only values strictly between 0
 * and 1.
 */
#include "runtime/tween/ease.h"

#include <cmath>

namespace rt {

double ease(Ease e, double t) {
    if (!(t > 0)) return 0;  // also NaN
    if (t >= 1) return 1;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::QuadIn:
            return t * t;
        case Ease::QuadOut:
            return t * (2 - t);
        case Ease::QuadInOut:
            // Two mirrored halves that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
            return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::CubicIn:
            return t * t * t;
        case Ease::CubicOut: {
            double u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::CubicInOut: {
            // The same mirroring with cubes: 0.25 gives 0.0625 and 0.75 gives 0.9375.
            if (t < 0.5) return 4 * t * t * t;
            double u = 1 - t;
            return 1 - 4 * u * u * u;
        }
        case Ease::SineIn:
            return 1 - std::cos(t * M_PI / 2);
        case Ease::SineOut:
            return std::sin(t * M_PI / 2);
        case Ease::SineInOut:
            return 0.5 * (1 - std::cos(t * M_PI));
    }
    return t;
}

}  // namespace rt
