/*
 * Exercises the drawing recorder and the pixel buffer through their public calls, with no renderer
 * involved. The Graphics tests record fills and lines, then ask what a point hits, how far the
 * bounds reach and whether the version has grown. The BitmapData tests write pixels and read them
 * back, so clipping, forced alpha and copy order show up as plain colour values. No state is
 * shared between tests, and each hit case draws into a new Graphics, so a fill one case leaves
 * open cannot leak into the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/core/display.h"

namespace {

using rt::BitmapData;
using rt::Graphics;
using rt::Point;
using rt::Rect;

struct HitCase {
    const char* what;
    std::function<void(Graphics&)> draw;
    Point p;
    bool hit;
};

TEST(GraphicsTest, HitTestUsesEvenOddPerFill) {
    // Both rects belong to one fill. (50, 50) lies inside two of them, an even count, so it is a
    // hole; (10, 10) lies inside one and is hit.
    auto ring = [](Graphics& g) {
        g.beginFill(0xFF0000);
        g.drawRect(0, 0, 100, 100);
        g.drawRect(25, 25, 50, 50);
        g.endFill();
    };
    // Worked points: in the circle of radius 10, (6, 6) is about 8.5 from the centre and (8, 8)
    // about 11.3, though still in its box. The ellipse is given by its box, so its centre is (20,
    // 5) and (35, 5) is 15 of 20 along the half width.
    std::vector<HitCase> cases = {
        {"ring body", ring, {10, 10}, true},
        {"ring hole", ring, {50, 50}, false},
        {"outside", ring, {150, 50}, false},
        {"left edge is inside", ring, {0, 50}, true},
        {"right edge is outside", ring, {100, 50}, false},
        {"a second fill covers the hole",
         [&](Graphics& g) {
             // ring ends its fill, so the circle opens a second one with a count of its own: 0 in
             // the first fill, 1 in the second, and one odd fill is enough for a hit.
             ring(g);
             g.beginFill(0x00FF00);
             g.drawCircle(50, 50, 10);
         },
         {50, 50},
         true},
        {"three nested rects: the innermost is filled again",
         [](Graphics& g) {
             // (50, 50) is inside all three rects, an odd count.
             g.beginFill(0);
             g.drawRect(0, 0, 100, 100);
             g.drawRect(10, 10, 80, 80);
             g.drawRect(40, 40, 20, 20);
         },
         {50, 50},
         true},
        {"circle inside", [](Graphics& g) { g.beginFill(0), g.drawCircle(0, 0, 10); }, {6, 6}, true},
        {"circle corner of its box",
         [](Graphics& g) { g.beginFill(0), g.drawCircle(0, 0, 10); },
         {8, 8},
         false},
        {"ellipse", [](Graphics& g) { g.beginFill(0), g.drawEllipse(0, 0, 40, 10); }, {35, 5}, true},
        {"round rect corner cut",
         [](Graphics& g) { g.beginFill(0), g.drawRoundRect(0, 0, 100, 50, 40); },
         {2, 2},
         false},
        {"round rect edge middle",
         [](Graphics& g) { g.beginFill(0), g.drawRoundRect(0, 0, 100, 50, 40); },
         {50, 1},
         true},
        {"polygon by lines",
         [](Graphics& g) {
             // The slanted edge runs along x + y = 100: (20, 20) sums to 40 and is inside, while
             // (70, 70) in the next case sums to 140.
             g.beginFill(0);
             g.moveTo(0, 0);
             g.lineTo(100, 0);
             g.lineTo(0, 100);
         },
         {20, 20},
         true},
        {"polygon by lines, other side",
         [](Graphics& g) {
             g.beginFill(0);
             g.moveTo(0, 0);
             g.lineTo(100, 0);
             g.lineTo(0, 100);
         },
         {70, 70},
         false},
        {"outline without fill is not hit",
         [](Graphics& g) {
             g.lineStyle(4, 0xFF);
             g.drawRect(0, 0, 100, 100);
         },
         {50, 50},
         false},
        {"cleared", [&](Graphics& g) { ring(g), g.clear(); }, {10, 10}, false},
    };
    for (auto& c : cases) {
        Graphics g;
        c.draw(g);
        EXPECT_EQ(g.hitTest(c.p), c.hit) << c.what;
    }
}

TEST(GraphicsTest, BoundsCoverEveryPathAndOutlines) {
    Graphics g;
    EXPECT_TRUE(g.empty());
    EXPECT_EQ(g.bounds(), Rect{});
    auto v0 = g.version();
    g.beginFill(0);
    g.drawRect(10, 10, 20, 20);
    g.drawRect(15, 15, 5, 5);  // a hole does not shrink the bounds
    // A second beginFill starts a new fill even without endFill, hence two fills below, the first
    // still holding both rects.
    g.beginFill(0);
    g.drawCircle(100, 20, 10);
    EXPECT_GT(g.version(), v0);
    // The circle spans x 90 to 110 and y 10 to 30, so it moves only the right edge; the first rect
    // already sets the others.
    Rect b = g.bounds();
    EXPECT_NEAR(b.x, 10, 1e-9);
    EXPECT_NEAR(b.y, 10, 1e-9);
    EXPECT_NEAR(b.right(), 110, 1e-9);
    EXPECT_NEAR(b.bottom(), 30, 1e-9);
    ASSERT_EQ(g.fills().size(), 2u);
    EXPECT_EQ(g.fills()[0].paths.size(), 2u);

    Graphics line;
    // Half the thickness goes to each side of the path: x runs from -1 to 11, and a line of no
    // height gets a height of 2.
    line.lineStyle(2);
    line.moveTo(0, 0);
    line.lineTo(10, 0);
    EXPECT_EQ(line.bounds(), (Rect{-1, -1, 12, 2}));
}

TEST(BitmapDataTest, PixelsOutsideAndOpaqueBitmaps) {
    BitmapData t(4, 3, true, 0x00000000);
    t.setPixel32(1, 1, 0x80FF0000);
    EXPECT_EQ(t.getPixel32(1, 1), 0x80FF0000u);
    // Reads outside give 0, the same value as a fully transparent pixel, so a caller cannot tell
    // the two apart.
    EXPECT_EQ(t.getPixel32(-1, 0), 0u);
    EXPECT_EQ(t.getPixel32(4, 0), 0u);
    EXPECT_EQ(t.getPixel32(0, 3), 0u);
    t.setPixel32(9, 9, 0xFFFFFFFF);  // ignored

    // An opaque bitmap forces alpha to 0xFF on every way in that is tried here: the initial
    // colour, setPixel32 and fillRect.
    BitmapData o(2, 2, false, 0x00123456);
    EXPECT_EQ(o.getPixel32(0, 0), 0xFF123456u);
    o.setPixel32(1, 1, 0x00ABCDEF);
    EXPECT_EQ(o.getPixel32(1, 1), 0xFFABCDEFu);
    o.fillRect({0, 0, 1, 1}, 0x10000000);
    EXPECT_EQ(o.getPixel32(0, 0), 0xFF000000u);

    BitmapData empty(-3, 5);
    EXPECT_EQ(empty.width(), 0);
    EXPECT_EQ(empty.getPixel32(0, 0), 0u);
}

TEST(BitmapDataTest, FillRectClips) {
    BitmapData b(4, 4, true, 0);
    auto v = b.version();
    // The rect covers x -2 to 2 and y 2 to 12, which leaves columns 0 and 1 of rows 2 and 3.
    b.fillRect({-2, 2, 4, 10}, 0xFF00FF00);
    EXPECT_GT(b.version(), v);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(b.getPixel32(x, y), (x < 2 && y >= 2) ? 0xFF00FF00u : 0u) << x << "," << y;
    b.fillRect({10, 10, 5, 5}, 0xFFFFFFFF);
    // Comparisons with NaN are all false, so a plain clamp would let it through; such a rect must
    // fill nothing.
    b.fillRect({0, 0, NAN, 2}, 0xFFFFFFFF);
    EXPECT_EQ(b.getPixel32(0, 0), 0u);
}

TEST(BitmapDataTest, CopyPixelsClipsBothSides) {
    BitmapData src(3, 3, true, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) src.setPixel32(x, y, 0xFF000000u | std::uint32_t(y * 3 + x + 1));
    // The target point belongs to the corner (-1, 0) of the unclipped source rect, so each pixel
    // moves by (+2, -1): source (0, 1), which holds 4, lands on (2, 0). Clipping the source
    // without shifting the target would put it on (1, 0).
    BitmapData dst(3, 3, true, 0);
    // Source rect hangs off the source's left; destination hangs off the destination's top.
    dst.copyPixels(src, {-1, 0, 3, 3}, {1, -1});
    // Source column -1 does not exist; column 0 lands on x=2, column 1 off the right side.
    EXPECT_EQ(dst.getPixel32(2, 0), 0xFF000004u);
    EXPECT_EQ(dst.getPixel32(2, 1), 0xFF000007u);
    EXPECT_EQ(dst.getPixel32(1, 0), 0u);
    EXPECT_EQ(dst.getPixel32(2, 2), 0u);
}

TEST(BitmapDataTest, CopyPixelsWithinOneBitmapAndMergeAlpha) {
    BitmapData b(3, 1, true, 0);
    b.setPixel32(0, 0, 0xFF000001);
    b.setPixel32(1, 0, 0xFF000002);
    // Copying left to right in place would overwrite pixel 1 before it is read and leave 1 in both
    // targets.
    b.copyPixels(b, {0, 0, 2, 1}, {1, 0});  // overlapping
    EXPECT_EQ(b.getPixel32(1, 0), 0xFF000001u);
    EXPECT_EQ(b.getPixel32(2, 0), 0xFF000002u);

    BitmapData over(1, 1, true, 0x80FF0000);
    BitmapData base(1, 1, false, 0xFF0000FF);
    // With merging, alpha 0x80 weighs the red by 128/255: red becomes 128 and blue 255 - 128 =
    // 127. The tolerance of 1 leaves room for rounding.
    base.copyPixels(over, over.rect(), {0, 0}, true);
    std::uint32_t p = base.getPixel32(0, 0);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(double((p >> 16) & 0xFF), 128, 1);
    EXPECT_NEAR(double(p & 0xFF), 127, 1);

    BitmapData plain(1, 1, true, 0xFF00FF00);
    // Without the merge flag the source pixel replaces the target, alpha included.
    plain.copyPixels(over, over.rect(), {0, 0});
    EXPECT_EQ(plain.getPixel32(0, 0), 0x80FF0000u);
}

}  // namespace
