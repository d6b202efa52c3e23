/*
 * Checks rt::ease for ten curves at fixed points of the 0 to 1 range. One parameterised test takes
 * a row of expected values, compares the two ends exactly and the quarter points within a small
 * tolerance, then feeds times outside the range. A new curve needs one more row in the
 * instantiation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/tween/ease.h"
#include "support/param_name.h"

namespace {

using rt::Ease;

// The expected results at times 0.25, 0.5 and 0.75. GoogleTest finds PrintTo by argument lookup
// and prints the name instead of raw bytes.
struct EaseCase {
    Ease ease;
    const char* name;
    double at25, at50, at75;
    friend void PrintTo(const EaseCase& c, std::ostream* os) { *os << c.name; }
};

class EaseValues : public testing::TestWithParam<EaseCase> {};

TEST_P(EaseValues, MatchTheCurve) {
    const EaseCase& c = GetParam();
    EXPECT_EQ(rt::ease(c.ease, 0), 0.0);
    EXPECT_EQ(rt::ease(c.ease, 1), 1.0);  // exact at the end
    EXPECT_NEAR(rt::ease(c.ease, 0.25), c.at25, 1e-12);
    EXPECT_NEAR(rt::ease(c.ease, 0.5), c.at50, 1e-12);
    EXPECT_NEAR(rt::ease(c.ease, 0.75), c.at75, 1e-12);
    // Outside [0, 1] and NaN clamp to the ends.
    EXPECT_EQ(rt::ease(c.ease, -0.5), 0.0);
    EXPECT_EQ(rt::ease(c.ease, 1.5), 1.0);
    // NaN gives the start value. A NaN result would fail here, since NaN equals nothing.
    EXPECT_EQ(rt::ease(c.ease, std::nan("")), 0.0);
}

// SineIn at 0.25 is 1 - cos(0.25 * pi / 2) = 1 - c25; at 0.75, cos(3 pi / 8) equals sin(pi / 8),
// hence 1 - s25.
const double s25 = std::sin(M_PI / 8), c25 = std::cos(M_PI / 8);

// InOut rows join two half curves: QuadInOut at 0.25 is 2 * 0.0625 = 0.125, and at 0.75 it is 1 -
// 0.125 = 0.875.
INSTANTIATE_TEST_SUITE_P(Curves, EaseValues,
                         testing::Values(EaseCase{Ease::Linear, "linear", 0.25, 0.5, 0.75},
                                         EaseCase{Ease::QuadIn, "quadIn", 0.0625, 0.25, 0.5625},
                                         EaseCase{Ease::QuadOut, "quadOut", 0.4375, 0.75, 0.9375},
                                         EaseCase{Ease::QuadInOut, "quadInOut", 0.125, 0.5, 0.875},
                                         EaseCase{Ease::CubicIn, "cubicIn", 0.015625, 0.125, 0.421875},
                                         EaseCase{Ease::CubicOut, "cubicOut", 0.578125, 0.875, 0.984375},
                                         EaseCase{Ease::CubicInOut, "cubicInOut", 0.0625, 0.5, 0.9375},
                                         EaseCase{Ease::SineIn, "sineIn", 1 - c25, 1 - std::sqrt(0.5),
                                                  1 - s25},
                                         EaseCase{Ease::SineOut, "sineOut", s25, std::sqrt(0.5), c25},
                                         EaseCase{Ease::SineInOut, "sineInOut", 0.5 * (1 - std::sqrt(0.5)),
                                                  0.5, 0.5 * (1 + std::sqrt(0.5))}),
                         test_support::ReadableName());

}  // namespace
