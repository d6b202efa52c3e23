#pragma once
// Easing curves: map progress t in [0, 1] to eased progress (0 -> 0, 1 -> 1).
// The power curves are quad (power 1) and cubic (power 2).
namespace rt {

enum class Ease {
    Linear,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    SineIn,
    SineOut,
    SineInOut,
};

// t is clamped to [0, 1]; the ends map exactly to 0 and 1.
double ease(Ease e, double t);

}  // namespace rt
