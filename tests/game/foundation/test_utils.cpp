// Array and math functions, the random source, snapshots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation_fixture.h"
#include "game/com/quellit/utils/ArrayUtils.h"
#include "game/com/quellit/utils/MathUtils.h"
#include "game/com/zubri/utils/SnapShot.h"
#include "game/utils/RandomSource.h"
#include "runtime/core/stage.h"

namespace tovina::testing {
namespace {

using UtilsTest = FoundationTest;

// The range includes both ends, and a start above the end gives an empty list rather than counting
// down. Without arguments it runs from 0 to 100, which is 101 numbers.
TEST(ArrayUtilsTest, NumberArray) {
    EXPECT_EQ(ArrayUtils::numberArray(1, 10), (std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(ArrayUtils::numberArray(5, 4).empty());
    auto all = ArrayUtils::numberArray();
    ASSERT_EQ(all.size(), 101u);
    EXPECT_EQ(all.front(), 0u);
    EXPECT_EQ(all.back(), 100u);
    // At the largest unsigned value a loop testing `i <= end` would wrap to 0 and go on for ever,
    // so this case pins that the count stops there.
    EXPECT_EQ(ArrayUtils::numberArray(4294967295u, 4294967295u), (std::vector<unsigned>{4294967295u}));
}

// The longer list is walked and the shorter one is the pool its values are matched against. With
// {1, 2} and {5, 6, 7} the second list is walked, so `unique` is 5, 6, 7 and the unmatched 1 and 2
// are not reported.
TEST(ArrayUtilsTest, CompareArrays) {
    auto r = ArrayUtils::compareArrays<int>({1, 2, 3, 4}, {2, 4});
    EXPECT_EQ(r.common, (std::vector<int>{2, 4}));
    EXPECT_EQ(r.unique, (std::vector<int>{1, 3}));
    auto s = ArrayUtils::compareArrays<int>({1, 2}, {5, 6, 7});
    EXPECT_TRUE(s.common.empty());
    EXPECT_EQ(s.unique, (std::vector<int>{5, 6, 7}));
    // Once the pool is empty the rest of the walked list is unique.
    auto t = ArrayUtils::compareArrays<int>({1, 2, 3}, {1});
    EXPECT_EQ(t.common, (std::vector<int>{1}));
    EXPECT_EQ(t.unique, (std::vector<int>{2, 3}));
    // Repeated values are matched one by one.
    auto u = ArrayUtils::compareArrays<int>({2, 2}, {2, 5});
    // With equal lengths the first list is walked. Its first 2 uses up the pool's 2, its second 2
    // finds just the 5 left and is unique. Walking the second list instead would have given 5 as
    // unique.
    EXPECT_EQ(u.common, (std::vector<int>{2}));
    EXPECT_EQ(u.unique, (std::vector<int>{2}));
}

TEST(ArrayUtilsTest, SmallArrayFunctions) {
    std::vector<int> v{1, 2, 1, 3};
    EXPECT_TRUE(ArrayUtils::arrayContainsValue(v, 3));
    EXPECT_FALSE(ArrayUtils::arrayContainsValue(v, 4));
    // The copy keeps the first of each value in its original order and leaves `v` alone, so both
    // 1s are still there for the next step.
    EXPECT_EQ(ArrayUtils::createUniqueCopy(v), (std::vector<int>{1, 2, 3}));
    // One call takes out the first match alone: {1, 2, 1, 3} becomes {2, 1, 3}.
    ArrayUtils::removeValueFromArray(v, 1);
    EXPECT_EQ(v, (std::vector<int>{2, 1, 3}));
    EXPECT_TRUE(ArrayUtils::arraysAreEqual(ArrayUtils::copyArray(v), v));
    EXPECT_FALSE(ArrayUtils::arraysAreEqual(v, std::vector<int>{2, 1}));
}

TEST_F(UtilsTest, RandomPicks) {
    std::vector<std::string> one{"only"};
    auto shuffled = ArrayUtils::randomizeArray(one);
    EXPECT_EQ(shuffled, (std::vector<std::string>{"only"}));
    // Shuffling moves the elements out of the list it is given, so a caller that still needs them
    // must copy the list first.
    EXPECT_TRUE(one.empty());
    EXPECT_FALSE(ArrayUtils::getRandomFromArray(std::vector<int>{}));

    std::vector<int> many{1, 2, 3, 4, 5, 6};
    auto copy = many;
    auto out = ArrayUtils::randomizeArray(many);
    EXPECT_TRUE(many.empty());
    // The shuffled order is left open, so both lists are compared in sorted order: nothing may be
    // lost or doubled.
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, copy);
}

TEST_F(UtilsTest, RandomIndexRoundsHalvesUp) {
    const std::pair<double, std::size_t> cases[] = {{0, 0},      {0.2499, 0}, {0.25, 1},
                                                    {0.7499, 1}, {0.75, 2},   {0.9999, 2}};
    std::vector<int> three{7, 8, 9};
    for (auto& [r, index] : cases) {
        // The init capture gives the generator its own copy of the number, as C++17 does not let a
        // lambda capture a structured binding directly.
        RandomSource::setGenerator([r = r] { return r; });
        EXPECT_EQ(ArrayUtils::getRandomIndexFromArray(three), index) << r;
    }
    RandomSource::setGenerator([] { return 0.5; });
    EXPECT_EQ(ArrayUtils::getRandomFromArray(three), 8);
    RandomSource::setGenerator([] { return 7.0; });  // out of range: clamped below 1
    EXPECT_EQ(ArrayUtils::getRandomIndexFromArray(three), 2u);
}

// Rounding gives the end elements half the share of an inner one: index 0 owns r below 0.25, index
// 1 the range up to 0.75, index 2 the rest. The fixed seed repeats the same draws on each run, and
// 0.01 is about four standard deviations at 40000 draws.
TEST_F(UtilsTest, RandomIndexDistributionOverThreeElements) {
    RandomSource::seed(1234);
    std::vector<int> three{0, 1, 2};
    int counts[3] = {0, 0, 0};
    const int n = 40000;
    for (int i = 0; i < n; ++i) ++counts[ArrayUtils::getRandomIndexFromArray(three)];
    EXPECT_NEAR(counts[0] / double(n), 0.25, 0.01);
    EXPECT_NEAR(counts[1] / double(n), 0.5, 0.01);
    EXPECT_NEAR(counts[2] / double(n), 0.25, 0.01);
}

TEST_F(UtilsTest, TheRandomSourceIsReproducible) {
    RandomSource::seed(7);
    double a = RandomSource::random();
    // Seeding again restarts the sequence, so the first draw must match to the last bit.
    RandomSource::seed(7);
    EXPECT_EQ(RandomSource::random(), a);
    for (int i = 0; i < 1000; ++i) {
        double r = RandomSource::random();
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 1);
    }
}

TEST(MathUtilsTest, Functions) {
    EXPECT_EQ(MathUtils::fastCeil(2), 2);
    EXPECT_EQ(MathUtils::fastCeil(2.1), 3);
    // Negative fractions go up towards zero, and a NaN comes back as 0 instead of spreading.
    EXPECT_EQ(MathUtils::fastCeil(-2.7), -2);
    EXPECT_EQ(MathUtils::fastCeil(0), 0);
    EXPECT_EQ(MathUtils::fastCeil(NAN), 0);
    // The angle starts on the positive y axis: x is the centre plus distance * sin, y the centre
    // plus distance * cos. Angle 0 gives (0, 10), a quarter turn around (5, 5) at distance 2 gives
    // (7, 5).
    EXPECT_EQ(MathUtils::rotateAroundPoint({0, 0}, 10, 0), (rt::Point{0, 10}));
    auto p = MathUtils::rotateAroundPoint({5, 5}, 2, MathUtils::PI / 2);
    EXPECT_NEAR(p.x, 7, 1e-12);
    EXPECT_NEAR(p.y, 5, 1e-12);
    EXPECT_EQ(MathUtils::getOffset({5, 7}, {1, 2}), (rt::Point{4, 5}));
    EXPECT_NEAR(MathUtils::degreesToRadians(180), MathUtils::PI, 1e-15);
    EXPECT_NEAR(MathUtils::radiansToDegrees(MathUtils::PI), 180, 1e-12);
    EXPECT_EQ(MathUtils::fastABS(-3.5), 3.5);
    EXPECT_EQ(MathUtils::fastABS(2), 2);
    EXPECT_EQ(MathUtils::fastMax(1, 2), 2);
    EXPECT_EQ(MathUtils::fastMin(1, 2), 1);
    EXPECT_TRUE(MathUtils::isEven(4));
    EXPECT_TRUE(MathUtils::isEven(-2));
    EXPECT_FALSE(MathUtils::isEven(-3));
    EXPECT_FALSE(MathUtils::isEven(2.5));
}

// A missing value returns the default. A given one is first cut to 32 bits and then held within
// the bounds, so NaN becomes 0 and not the default 3.
TEST(MathUtilsTest, Validation) {
    EXPECT_EQ(MathUtils::validateInt(std::nullopt, 7), 7);
    EXPECT_EQ(MathUtils::validateInt(5.9, 0), 5);
    EXPECT_EQ(MathUtils::validateInt(-5, 0, 0, 10), 0);
    EXPECT_EQ(MathUtils::validateInt(50, 0, 0, 10), 10);
    EXPECT_EQ(MathUtils::validateInt(NAN, 3), 0);
    EXPECT_EQ(MathUtils::validateInt(4294967296.0 + 5, 0), 5);  // the 32-bit value
    EXPECT_EQ(MathUtils::validateUInt(std::nullopt, 9), 9u);
    // Unsigned conversion counts modulo 2^32, so -1 becomes the largest value.
    EXPECT_EQ(MathUtils::validateUInt(-1, 0), 4294967295u);
    EXPECT_EQ(MathUtils::validateUInt(3, 0, 5, 10), 5u);
    // 2^31 wraps to the lowest int. It is spelled as a subtraction because 2147483648 does not fit
    // an int.
    EXPECT_EQ(MathUtils::toInt32(2147483648.0), -2147483647 - 1);
    // A double this large is a whole multiple of 2^32, so its low 32 bits are 0.
    EXPECT_EQ(MathUtils::toInt32(-1e300), 0);
    EXPECT_EQ(MathUtils::toUint32(INFINITY), 0u);
}

std::shared_ptr<rt::Shape> redBox(double w, double h) {
    auto s = rt::make<rt::Shape>();
    s->graphics().beginFill(0xFF0000);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    return s;
}

TEST_F(UtilsTest, SnapshotTakesTheObjectsSizeAndPixels) {
    auto box = redBox(40, 30);
    auto snap = rt::make<SnapShot>(*box);
    ASSERT_TRUE(snap->bitmapData());
    EXPECT_EQ(snap->bitmapData()->width(), 40);
    EXPECT_EQ(snap->bitmapData()->height(), 30);
    EXPECT_EQ(snap->bitmapData()->getPixel32(20, 15), 0xFFFF0000u);
    EXPECT_TRUE(snap->smoothing());
}

// The matrix moves the 10 by 10 box to the lower right quarter of the 20 by 20 bitmap. Pixel (5,
// 5) therefore shows the opaque blue fill and (15, 15) the red box.
TEST_F(UtilsTest, SnapshotDrawsThroughTheMatrixIntoTheGivenSizeOverTheFill) {
    auto box = redBox(10, 10);
    auto snap = rt::make<SnapShot>(*box, 20, 20, "low", false, rt::Matrix::translation(10, 10), std::nullopt,
                                   false, "auto", 0xFF0000FFu);
    ASSERT_TRUE(snap->bitmapData());
    EXPECT_FALSE(snap->bitmapData()->transparent());
    EXPECT_EQ(snap->bitmapData()->getPixel32(5, 5), 0xFF0000FFu);
    EXPECT_EQ(snap->bitmapData()->getPixel32(15, 15), 0xFFFF0000u);
    EXPECT_EQ(snap->quality(), "low");
}

TEST_F(UtilsTest, SnapshotFreesItsPixelsWhenItLeavesTheStageAndDisposeTwiceIsHarmless) {
    auto box = redBox(8, 8);
    auto snap = rt::make<SnapShot>(*box);
    auto holder = rt::make<rt::Sprite>();
    world.runtime.stage().addChild(holder);
    holder->addChild(snap);
    EXPECT_TRUE(snap->bitmapData());
    // The holder is removed, not the snapshot itself, so the pixels must also go when an ancestor
    // leaves the stage.
    world.runtime.stage().removeChild(holder);
    EXPECT_FALSE(snap->bitmapData());
    snap->dispose();
    EXPECT_FALSE(snap->bitmapData());
}

// An empty sprite has no width or height to make a bitmap from, so the snapshot holds a null one
// and creating it must not fail.
TEST_F(UtilsTest, ASnapshotOfNothingHasNoPixels) {
    auto empty = rt::make<rt::Sprite>();
    auto snap = rt::make<SnapShot>(*empty);
    EXPECT_FALSE(snap->bitmapData());
}

}  // namespace
}  // namespace tovina::testing
