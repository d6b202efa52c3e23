#pragma once
// Small helpers shared by the renderer tests.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "runtime/core/display.h"

namespace rt::test {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;

inline int channel(std::uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// Whether two colours differ by at most `tol` in every channel.
inline bool near(std::uint32_t a, std::uint32_t b, int tol = 1) {
    for (int s = 0; s < 32; s += 8)
        if (std::abs(channel(a, s) - channel(b, s)) > tol) return false;
    return true;
}

inline std::shared_ptr<Shape> rectShape(double x, double y, double w, double h, std::uint32_t rgb,
                                        double alpha = 1) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(rgb, alpha);
    s->graphics().drawRect(x, y, w, h);
    s->graphics().endFill();
    return s;
}

}  // namespace rt::test
