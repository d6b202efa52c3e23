/*
 * Draws small display trees into bitmaps and checks chosen pixels against positions and colours
 * worked out by hand, or compares two drawings of the same tree. The fixture holds one white
 * target, one root and one renderer, and the renderer lives through all the draws of a test, so
 * whatever it keeps between draws is tested as well. Drawing adds to the target without clearing
 * it, so a test that draws again usually refills it with white first. The later tests cover the
 * frame digest and the frame tracker, which must be asked once per frame after the changes, and
 * check that partial or reused drawing matches drawing from scratch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/stage.h"
#include "runtime/render/render_helpers.h"
#include "runtime/render/renderer.h"

namespace rt {
namespace {

using test::kWhite;
using test::near;
using test::rectShape;

// Opaque colours in ARGB order. Shapes take their fill as RGB with a separate alpha, so a fill of
// 0xFF0000 at alpha 1 reads back as kRed.
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// State shared by the draws of one test. GoogleTest builds a new fixture for each test, so nothing
// the renderer keeps passes from one test to the next.
struct RenderTest : ::testing::Test {
    BitmapData target{64, 64, true, kWhite};
    std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
    Renderer renderer;

    void draw(const Matrix& m = {}, const Rect* clip = nullptr, bool smoothing = false) {
        renderer.render(*root, target, m, clip, smoothing);
    }
    std::uint32_t at(int x, int y) const { return target.getPixel32(x, y); }
};

// One placement of the square, with pixels that must be exactly red and pixels that must be
// exactly white. The edges land on whole pixels, so antialiasing leaves no mixed colours at the
// probed points.
struct TransformCase {
    std::string name;
    Matrix parent;                  // the root's child container
    double x, y, sx, sy, rotation;  // the 10x10 red square inside it
    std::vector<Point> inside, outside;
};

TEST_F(RenderTest, TransformsPlaceAFilledRect) {
    // Ranges include their start and exclude their end. With the parent scaled by 2, a square at 5
    // covers 10 to 30, so pixel 29 is red and pixel 30 white. Turned by 90 degrees at x = 30, a
    // point (x, y) lands on (30 - y, x), which covers 20 to 30 across and 0 to 10 down. Mirrored
    // at x = 40, it covers 30 to 40.
    const std::vector<TransformCase> cases = {
        {"translated",
         {},
         20,
         30,
         1,
         1,
         0,
         {{20, 30}, {29, 39}, {25, 35}},
         {{19, 35}, {30, 35}, {25, 29}, {25, 40}}},
        {"parent scale",
         {2, 0, 0, 2, 0, 0},
         5,
         5,
         1,
         1,
         0,
         {{10, 10}, {29, 29}},
         {{9, 15}, {30, 15}, {15, 30}}},
        {"rotated 90", {}, 30, 0, 1, 1, 90, {{21, 1}, {29, 9}, {25, 5}}, {{19, 5}, {25, 11}, {31, 5}}},
        {"mirrored", {}, 40, 0, -1, 1, 0, {{30, 5}, {39, 5}}, {{29, 5}, {40, 5}}},
        {"scaled", {}, 0, 0, 3, 0.5, 0, {{0, 0}, {29, 4}}, {{30, 2}, {10, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the target and the root, so both are emptied first. Otherwise a red
        // pixel of the previous case could satisfy this one.
        target.fillRect(target.rect(), kWhite);
        root->removeChildren();
        auto holder = std::make_shared<Sprite>();
        holder->setMatrix(c.parent);
        auto sq = rectShape(0, 0, 10, 10, 0xFF0000);
        sq->setX(c.x), sq->setY(c.y), sq->setScaleX(c.sx), sq->setScaleY(c.sy), sq->setRotation(c.rotation);
        holder->addChild(sq);
        root->addChild(holder);
        draw();
        for (Point p : c.inside) EXPECT_EQ(at(int(p.x), int(p.y)), kRed) << p.x << "," << p.y;
        for (Point p : c.outside) EXPECT_EQ(at(int(p.x), int(p.y)), kWhite) << p.x << "," << p.y;
    }
}

// The object handed to the renderer acts as the origin: its own x, alpha and visibility have no
// effect, and the matrix argument alone places it. If both offsets were applied, the square would
// start at 30 + 2 = 32, which is why pixel 32 must be white.
TEST_F(RenderTest, RootTransformIsNotApplied) {
    root->setX(30), root->setAlpha(0.5), root->setVisible(false);
    root->addChild(rectShape(0, 0, 10, 10, 0xFF0000));
    draw(Matrix::translation(2, 0));
    EXPECT_EQ(at(2, 5), kRed);
    EXPECT_EQ(at(1, 5), kWhite);
    EXPECT_EQ(at(32, 5), kWhite);
}

// A point inside both rectangles of one fill is crossed twice, an even count, and stays empty. The
// hole runs from 10 up to but not including 20, so (10, 10) is white while (9, 9) is still blue.
TEST_F(RenderTest, EvenOddLeavesAHole) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(0x0000FF);
    s->graphics().drawRect(0, 0, 30, 30);
    s->graphics().drawRect(10, 10, 10, 10);
    s->graphics().endFill();
    root->addChild(s);
    draw();
    EXPECT_EQ(at(5, 5), kBlue);
    EXPECT_EQ(at(15, 15), kWhite);
    EXPECT_EQ(at(25, 15), kBlue);
    EXPECT_EQ(at(10, 10), kWhite);
    EXPECT_EQ(at(9, 9), kBlue);
}

TEST_F(RenderTest, AlphaMultipliesDownTheTree) {
    struct Case {
        double parentAlpha, shapeAlpha, fillAlpha;
    };
    for (Case c : {Case{1, 0.5, 1}, Case{0.5, 1, 1}, Case{1, 1, 0.5}, Case{0.5, 0.5, 1}, Case{0.5, 1, 0.5}}) {
        SCOPED_TRACE(testing::Message() << c.parentAlpha << " " << c.shapeAlpha << " " << c.fillAlpha);
        target.fillRect(target.rect(), kWhite);
        root->removeChildren();
        auto holder = std::make_shared<Sprite>();
        holder->setAlpha(c.parentAlpha);
        auto s = rectShape(0, 0, 10, 10, 0x000000, c.fillAlpha);
        s->setAlpha(c.shapeAlpha);
        holder->addChild(s);
        root->addChild(holder);
        draw();
        // Black over white leaves 255 * (1 - p). For 0.5, 1 and 0.5 the product is 0.25, so the
        // grey is 191.25, rounded to 191.
        const double p = c.parentAlpha * c.shapeAlpha * c.fillAlpha;
        const auto grey = std::uint32_t(255 * (1 - p) + 0.5);
        EXPECT_TRUE(near(at(5, 5), 0xFF000000u | grey << 16 | grey << 8 | grey)) << std::hex << at(5, 5);
    }
}

// Over a fully transparent bitmap there is no backdrop to mix with, so the result must keep full
// red with about half alpha, 0x80FF0000. A colour still multiplied by its alpha would read about
// 0x80800000.
TEST_F(RenderTest, HalfAlphaOverTransparentKeepsColourAndAlpha) {
    BitmapData clear(8, 8, true, 0);
    auto s = rectShape(0, 0, 8, 8, 0xFF0000, 0.5);
    root->addChild(s);
    renderer.render(*root, clear, {});
    EXPECT_TRUE(near(clear.getPixel32(3, 3), 0x80FF0000)) << std::hex << clear.getPixel32(3, 3);
}

// Three reasons for drawing nothing: the object's own flag, the flag of its parent while the child
// itself stays visible, and an alpha of zero. The squares are 20 pixels apart, so a failing probe
// tells which one was drawn.
TEST_F(RenderTest, InvisibleObjectsAndTheirChildrenAreSkipped) {
    auto hidden = rectShape(0, 0, 10, 10, 0xFF0000);
    hidden->setVisible(false);
    auto hiddenParent = std::make_shared<Sprite>();
    hiddenParent->setVisible(false);
    auto child = rectShape(20, 0, 10, 10, 0xFF0000);
    hiddenParent->addChild(child);
    auto transparent = rectShape(40, 0, 10, 10, 0xFF0000);
    transparent->setAlpha(0);
    root->addChild(hidden);
    root->addChild(hiddenParent);
    root->addChild(transparent);
    draw();
    EXPECT_EQ(at(5, 5), kWhite);
    EXPECT_EQ(at(25, 5), kWhite);
    EXPECT_EQ(at(45, 5), kWhite);
}

// The mask is a sibling of the content with its own offset, and the matrix moves both. Its range
// across is 4 + 10 = 14 to 24 and down 10 to 20, so (23, 19) is the last pixel inside and (24, 15)
// is out. The mask is green, so drawing it would also break the red probes.
TEST_F(RenderTest, MaskClipsToItsBoundsAndIsNotDrawn) {
    auto content = std::make_shared<Sprite>();
    content->addChild(rectShape(0, 0, 40, 40, 0xFF0000));
    auto mask = rectShape(0, 0, 10, 10, 0x00FF00);
    mask->setX(10), mask->setY(10);
    root->addChild(content);
    root->addChild(mask);
    content->setMask(mask);
    draw(Matrix::translation(4, 0));
    EXPECT_EQ(at(15, 15), kRed);
    EXPECT_EQ(at(23, 19), kRed);
    EXPECT_EQ(at(13, 15), kWhite);
    EXPECT_EQ(at(24, 15), kWhite);
    EXPECT_EQ(at(15, 25), kWhite);
    EXPECT_EQ(at(5, 5), kWhite);
}

// A mask clips to its filled shape with its transform, not to its bounds.
TEST_F(RenderTest, MaskClipsToItsFilledShape) {
    struct Case {
        std::string name;
        // A factory rather than a finished object, so the mask is built when its case runs.
        std::function<std::shared_ptr<DisplayObject>()> mask;
        std::vector<Point> inside, outside;
    };
    // Moved by 4, the window covers 4 to 44 across and 4 to 24 down, and the tab 19 to 36 across
    // and 24 to 30 down. The point (5, 28) is inside the common bounds but in neither rectangle,
    // so clipping to bounds would fail there.
    auto twoRects = [] {  // a window and a tab below it, as one fill
        auto s = std::make_shared<Shape>();
        s->graphics().beginFill(0);
        s->graphics().drawRect(0, 0, 40, 20);
        s->graphics().drawRect(15, 20, 17, 6);
        s->graphics().endFill();
        s->setX(4), s->setY(4);
        return s;
    };
    const std::vector<Case> cases = {
        {"a window with a tab",
         twoRects,
         {{5, 5}, {43, 23}, {19, 24}, {35, 29}},
         {{3, 5}, {44, 5}, {18, 24}, {36, 24}, {25, 30}, {5, 28}}},
        {"a square turned 45 degrees",
         [] {
             // Half the diagonal is 10 * sqrt(2), about 14.1. The centre of pixel (24, 24) is 7.5
             // + 7.5 = 15 from the middle, counted along the axes, so it lies outside the turned
             // square though inside its bounds. The centre of (32, 20) gives 0.5 + 11.5 = 12 and
             // is inside.
             auto s = rectShape(-10, -10, 20, 20, 0);
             s->setX(32), s->setY(32), s->setRotation(45);
             return s;
         },
         {{32, 32}, {32, 20}, {43, 32}},
         {{24, 24}, {40, 24}, {24, 40}, {40, 40}, {32, 16}}},
        {"a ring: the hole shows nothing",
         [] {
             // The even-odd rule holds for masks as well: the inner rectangle, 20 to 30 each way,
             // is a hole through which no content shows.
             auto s = std::make_shared<Shape>();
             s->graphics().beginFill(0);
             s->graphics().drawRect(10, 10, 30, 30);
             s->graphics().drawRect(20, 20, 10, 10);
             s->graphics().endFill();
             return s;
         },
         {{12, 12}, {35, 25}},
         {{25, 25}, {5, 5}}},
        {"a sprite: the union of its children's fills, hidden ones left out",
         [] {
             // With the sprite at (5, 5), the visible squares cover 5 to 15 and 35 to 45 on both
             // axes. The hidden one would cover (40, 10), and clipping to the joint bounds would
             // let (25, 25) through.
             auto sp = std::make_shared<Sprite>();
             sp->addChild(rectShape(0, 0, 10, 10, 0));
             auto second = rectShape(30, 30, 10, 10, 0);
             sp->addChild(second);
             auto hidden = rectShape(30, 0, 10, 10, 0);
             hidden->setVisible(false);
             sp->addChild(hidden);
             sp->setX(5), sp->setY(5);
             return sp;
         },
         {{6, 6}, {14, 14}, {40, 40}},
         {{25, 25}, {40, 10}, {16, 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.fillRect(target.rect(), kWhite);
        root->removeChildren();
        auto content = std::make_shared<Sprite>();
        // The content fills the whole target, so a white pixel can only come from the mask cutting
        // it away.
        content->addChild(rectShape(0, 0, 64, 64, 0xFF0000));
        auto mask = c.mask();
        root->addChild(content);
        root->addChild(mask);
        content->setMask(mask);
        draw();
        for (Point p : c.inside) EXPECT_EQ(at(int(p.x), int(p.y)), kRed) << p.x << "," << p.y;
        for (Point p : c.outside) EXPECT_EQ(at(int(p.x), int(p.y)), kWhite) << p.x << "," << p.y;
    }
}

TEST_F(RenderTest, ClipRectLimitsDrawing) {
    root->addChild(rectShape(0, 0, 40, 40, 0xFF0000));
    // The third and fourth values are width and height, so the clip reaches from x 10 to 20 and
    // from y 5 to 15, with the far edges left out. Pixel (19, 14) is the last one drawn.
    const Rect clip{10, 5, 10, 10};
    draw({}, &clip);
    EXPECT_EQ(at(10, 5), kRed);
    EXPECT_EQ(at(19, 14), kRed);
    EXPECT_EQ(at(9, 5), kWhite);
    EXPECT_EQ(at(20, 5), kWhite);
    EXPECT_EQ(at(10, 15), kWhite);
}

TEST_F(RenderTest, EdgesAreAntialiased) {
    // The right edge at 10.5 covers half of pixel column 10. Black at half coverage over white
    // gives about 127, and the range 120 to 135 leaves room for rounding in the coverage.
    root->addChild(rectShape(0, 0, 10.5, 10, 0x000000));
    draw();
    EXPECT_EQ(at(9, 5), 0xFF000000u);
    const int grey = test::channel(at(10, 5), 0);
    EXPECT_GE(grey, 120);
    EXPECT_LE(grey, 135);
    EXPECT_EQ(at(11, 5), kWhite);
}

// A stroke is centred on its path, so width 2 around x = 10 covers 9 to 11, and around x = 30 it
// covers 29 to 31. The second shape has no fill: its middle, at 20 + 32 = 52, must stay white
// while its four sides match those of the filled one.
TEST_F(RenderTest, OutlinesAreDrawnAroundFilledAndUnfilledShapes) {
    auto filled = std::make_shared<Shape>();
    filled->graphics().lineStyle(2, 0x0000FF);
    filled->graphics().beginFill(0xFF0000);
    filled->graphics().drawRect(10, 10, 20, 20);
    filled->graphics().endFill();
    auto outline = std::make_shared<Shape>();
    outline->graphics().lineStyle(2, 0x0000FF);
    outline->graphics().drawRect(10, 10, 20, 20);
    outline->setX(32);
    root->addChild(filled);
    root->addChild(outline);
    draw();
    EXPECT_EQ(at(20, 20), kRed);
    EXPECT_EQ(at(52, 20), kWhite);
    for (int dx : {0, 32}) {
        SCOPED_TRACE(dx);
        EXPECT_EQ(at(dx + 9, 20), kBlue);   // left
        EXPECT_EQ(at(dx + 30, 20), kBlue);  // right
        EXPECT_EQ(at(dx + 20, 10), kBlue);  // top
        EXPECT_EQ(at(dx + 20, 30), kBlue);  // bottom, the closing side
        EXPECT_EQ(at(dx + 7, 20), kWhite);
    }
}

TEST_F(RenderTest, OutlinesOfOnePathsFillAddUp) {
    // Two outlined circles of one fill overlap; a stroke much wider than a small rect covers it whole.
    auto rings = std::make_shared<Shape>();
    rings->graphics().lineStyle(4, 0x0000FF);
    // The fill has alpha 0, so it leaves no colour and the probes inside the circles see the
    // strokes alone.
    rings->graphics().beginFill(0xFF0000, 0);
    rings->graphics().drawCircle(20, 20, 10);
    rings->graphics().drawCircle(30, 20, 10);
    rings->graphics().endFill();
    auto thick = std::make_shared<Shape>();
    thick->graphics().lineStyle(10, 0x00FF00);
    // Half the stroke width, 5, is more than the 4-pixel side, so strokes from opposite sides
    // overlap across the middle. The outer edge is at 50 - 5 = 45, which puts pixel 46 inside and
    // pixel 44 outside.
    thick->graphics().drawRect(50, 50, 4, 4);
    root->addChild(rings);
    root->addChild(thick);
    draw();
    // Each ring covers distances 8 to 12 from its centre, and this pixel lies about 10 from both.
    // Counting the strokes by the even-odd rule would cancel them here, so outlines have to be
    // joined as a union.
    EXPECT_EQ(at(25, 11), kBlue);   // where the two rings cross
    EXPECT_EQ(at(10, 20), kBlue);   // left ring alone
    EXPECT_EQ(at(25, 20), kWhite);  // inside both
    EXPECT_EQ(at(14, 20), kWhite);  // inside the left one only
    EXPECT_EQ(at(52, 52), kGreen);  // the middle of the thick outline
    EXPECT_EQ(at(46, 52), kGreen);
    EXPECT_EQ(at(44, 52), kWhite);
}

// One renderer draws a shape that is edited, moved and replaced, and each draw must show the
// present state. Every step checks the new place and the old one, because a reused result would
// leave colour where the shape used to be.
TEST_F(RenderTest, ChangedShapesAreNotDrawnFromStaleCoverage) {
    auto s = rectShape(0, 0, 10, 10, 0xFF0000);
    root->addChild(s);
    draw();
    ASSERT_EQ(at(5, 5), kRed);

    // Refilling with white removes the last picture, so colour found afterwards comes from this
    // draw.
    auto redraw = [&] {
        target.fillRect(target.rect(), kWhite);
        draw();
    };
    s->graphics().clear();  // new graphics, same object
    s->graphics().beginFill(0x0000FF);
    s->graphics().drawRect(20, 0, 10, 10);
    redraw();
    EXPECT_EQ(at(5, 5), kWhite);
    EXPECT_EQ(at(25, 5), kBlue);

    s->setY(30);  // moved
    redraw();
    EXPECT_EQ(at(25, 5), kWhite);
    EXPECT_EQ(at(25, 35), kBlue);

    // A new shape, possibly at the old one's address, with the same graphics version.
    root->removeChildren();
    // The root has already let go, so this drops the last reference and frees the shape. Its
    // memory may then go to one of the shapes made next, which a cache keyed by address alone
    // would confuse with it.
    s.reset();
    // Each round also frees its shape before the next is made, so an address may be reused several
    // times. The widths differ, 10 to 13, while the number of drawing calls stays the same.
    for (int i = 0; i < 4; ++i) {
        auto fresh = rectShape(0, 0, 10 + i, 10, 0x00FF00);
        fresh->setY(30);
        root->addChild(fresh);
        redraw();
        EXPECT_EQ(at(5, 35), kGreen) << i;
        EXPECT_EQ(at(25, 35), kWhite) << i;
        root->removeChildren();
    }
    // Same calls as the first shape of the loop but at y = 0, so green must appear at the top and
    // nothing of the earlier squares at y = 30.
    auto last = rectShape(0, 0, 10, 10, 0x00FF00);
    root->addChild(last);
    redraw();
    EXPECT_EQ(at(5, 5), kGreen);
    EXPECT_EQ(at(25, 35), kWhite);
}

// A shape on the stack has no shared pointer owning it, so the renderer can't rely on getting one
// from the object. The matrix puts the 4-pixel square at 10 to 14.
TEST_F(RenderTest, ObjectsNotHeldBySharedPointersDraw) {
    Shape local;
    local.graphics().beginFill(0x0000FF);
    local.graphics().drawRect(0, 0, 4, 4);
    renderer.render(local, target, Matrix::translation(10, 10));
    EXPECT_EQ(at(11, 11), kBlue);
    EXPECT_EQ(at(14, 11), kWhite);
}

TEST_F(RenderTest, BitmapIsDrawnScaled) {
    auto data = std::make_shared<BitmapData>(2, 2, true, 0u);
    data->setPixel32(0, 0, kRed);
    data->setPixel32(1, 0, kGreen);
    data->setPixel32(0, 1, kBlue);
    data->setPixel32(1, 1, 0x00000000);
    auto bmp = std::make_shared<Bitmap>(data);
    // Scaled by 10 from (5, 5), each source pixel becomes a block of 10: the first spans 5 to 15,
    // the second 15 to 25. Without smoothing the colour switches sharply between pixels 14 and 15.
    bmp->setX(5), bmp->setY(5), bmp->setScaleX(10), bmp->setScaleY(10);
    root->addChild(bmp);
    draw();
    EXPECT_EQ(at(5, 5), kRed);
    EXPECT_EQ(at(14, 7), kRed);
    EXPECT_EQ(at(15, 7), kGreen);
    EXPECT_EQ(at(7, 17), kBlue);
    EXPECT_EQ(at(17, 17), kWhite);  // transparent pixel
    EXPECT_EQ(at(4, 4), kWhite);
    EXPECT_EQ(at(25, 10), kWhite);

    // Smoothing blends neighbours at a pixel boundary.
    bmp->setSmoothing(true);
    // The centre of pixel 14 is (14.5 - 5) / 10 = 0.95 source pixels across, between the red
    // centre at 0.5 and the green one at 1.5. A linear blend gives roughly 55 percent red and 45
    // percent green, well above the limit of 60. Pixel (7, 7) lies before the first centre in both
    // directions, so it has no neighbour to mix with.
    draw();
    const std::uint32_t mixed = at(14, 7);
    EXPECT_GT(test::channel(mixed, 16), 60);
    EXPECT_GT(test::channel(mixed, 8), 60);
    EXPECT_EQ(at(7, 7), kRed);
}

// Data without an alpha channel must still follow the object's alpha: black at 0.5 over white
// gives about 0x7F in each channel.
TEST_F(RenderTest, BitmapAlphaAndOpaqueData) {
    auto opaque = std::make_shared<BitmapData>(4, 4, false, 0xFF000000);
    auto bmp = std::make_shared<Bitmap>(opaque);
    bmp->setAlpha(0.5);
    root->addChild(bmp);
    draw();
    EXPECT_TRUE(near(at(1, 1), 0xFF7F7F7F)) << std::hex << at(1, 1);
    EXPECT_EQ(at(4, 1), kWhite);
}

TEST_F(RenderTest, DrawIntoThroughMatrixAndClip) {
    BitmapData dst(40, 40, true, 0);
    auto src = std::make_shared<Sprite>();
    src->setX(100);  // a snapshot ignores the source's own transform
    src->addChild(rectShape(0, 0, 10, 10, 0x0000FF));
    const Rect clip{0, 0, 15, 40};
    // Doubling and moving by 5 puts the square at 5 to 25, and the clip cuts it at x = 15, so (14,
    // 24) is the last blue pixel. Had the source's x of 100 counted, the square would start at
    // 205, outside the 40-pixel target.
    drawInto(dst, *src, Matrix{2, 0, 0, 2, 5, 5}, &clip, true);
    EXPECT_EQ(dst.getPixel32(5, 5), kBlue);
    EXPECT_EQ(dst.getPixel32(14, 24), kBlue);
    EXPECT_EQ(dst.getPixel32(15, 10), 0u);
    EXPECT_EQ(dst.getPixel32(10, 25), 0u);
    EXPECT_EQ(dst.getPixel32(4, 10), 0u);
}

TEST_F(RenderTest, StageFillsBackgroundAndShowAllScales) {
    auto stagePtr = std::make_shared<Stage>(32, 32);
    Stage& stage = *stagePtr;
    stage.setColor(0x336699);
    stage.addChild(rectShape(0, 0, 8, 8, 0xFF0000));
    BitmapData frame(32, 32, true, 0);

    renderer.renderStage(stage, frame);
    EXPECT_EQ(frame.getPixel32(7, 7), kRed);
    EXPECT_EQ(frame.getPixel32(8, 8), 0xFF336699);

    // A 16 by 16 design shown in a 32 by 32 frame is scaled by 2, so the 8-pixel square now ends
    // at 16. The frame isn't cleared between the draws: the background colour covers the earlier
    // picture.
    stage.setScaleMode(ScaleMode::ShowAll);
    stage.setDesignSize(16, 16);
    renderer.renderStage(stage, frame);
    EXPECT_EQ(frame.getPixel32(15, 15), kRed);
    EXPECT_EQ(frame.getPixel32(16, 16), 0xFF336699);
    EXPECT_EQ(frame.getPixel32(31, 0), 0xFF336699);
    stage.removeChildren();
}

// Sizes and positions far outside the pixel range, a scale of zero and folded outlines all go
// through one draw. The test must finish without writing outside the bitmap, and the ordinary
// pixels must still come out right.
TEST_F(RenderTest, ExtremeGeometryStaysInsideTheTarget) {
    auto huge = rectShape(-1e9, -1e9, 2e9, 2e9, 0x0000FF, 0.5);
    auto far = rectShape(1e12, 1e12, 10, 10, 0xFF0000);
    auto flat = rectShape(0, 0, 10, 10, 0xFF0000);
    // A vertical scale of 0 flattens the square to a line and gives a matrix with no inverse.
    flat->setScaleY(0);
    auto tiny = std::make_shared<Bitmap>(std::make_shared<BitmapData>(3, 3, false, 0xFF00FF00));
    tiny->setScaleX(1e-9);
    auto wide = std::make_shared<Bitmap>(std::make_shared<BitmapData>(2, 2, false, 0xFF00FF00), true);
    // Each side is 2 * 1e7 pixels long. Turned by 33 degrees about the origin, the bitmap spans
    // the directions from 33 to 123 degrees, and (40, 40) lies at 45, inside it.
    wide->setScaleX(1e7), wide->setScaleY(1e7), wide->setRotation(33);
    auto spiky = std::make_shared<Shape>();
    spiky->graphics().lineStyle(5, 0x000000);
    spiky->graphics().drawPolygon({{0, 0}, {60, 1}, {0, 2}, {60, 3}});  // folds every mitre
    for (auto o : std::vector<std::shared_ptr<DisplayObject>>{huge, far, flat, tiny, wide, spiky})
        root->addChild(o);
    draw();
    EXPECT_EQ(at(40, 40), kGreen);  // the enormous bitmap covers everything
    root->removeChild(wide);
    target.fillRect(target.rect(), kWhite);
    draw();
    // With the bitmap gone, the huge blue rectangle shows: blue at half alpha over white keeps
    // blue at 255 and brings red and green to about 127.
    EXPECT_TRUE(near(at(40, 40), 0xFF7F7FFF)) << std::hex << at(40, 40);
    EXPECT_LT(test::channel(at(30, 1), 16), 40);  // under the folded outline
}

TEST_F(RenderTest, GradientsRunAcrossTheirFill) {
    auto s = std::make_shared<Shape>();
    Gradient linear;
    linear.x0 = 0, linear.x1 = 60;  // red to blue, left to right
    linear.stops = {{0, 0xFF0000, 1}, {1, 0x0000FF, 1}};
    s->graphics().beginGradientFill(linear);
    s->graphics().drawRect(0, 0, 60, 20);
    s->graphics().endFill();
    Gradient radial;
    radial.type = Gradient::Type::Radial;
    // The centre is (30, 45) and the radius 15. Both end points are set to the same place, so the
    // gradient has no offset focus.
    radial.x0 = radial.x1 = 30, radial.y0 = radial.y1 = 45, radial.r = 15;
    radial.stops = {{0, 0x000000, 1}, {1, 0x000000, 0}};  // black in the middle, clear at the rim
    s->graphics().beginGradientFill(radial);
    s->graphics().drawRect(10, 25, 40, 40);
    s->graphics().endFill();
    s->setScaleX(1);
    root->addChild(s);
    draw();
    // The colour follows the pixel centre: at x = 2 the position is 2.5 / 60, about 0.04, which
    // leaves red near 244 and blue near 11. At x = 57 the two are swapped.
    EXPECT_GT(test::channel(at(2, 10), 16), 230);
    EXPECT_LT(test::channel(at(2, 10), 0), 25);
    EXPECT_LT(test::channel(at(57, 10), 16), 25);
    EXPECT_GT(test::channel(at(57, 10), 0), 230);
    EXPECT_NEAR(test::channel(at(30, 10), 16), 128, 12);  // half way
    EXPECT_LT(test::channel(at(30, 45), 8), 20);          // the centre
    // About 8 pixels out, the black has an alpha of 1 - 8/15, so white shows through at 255 * 8/15
    // = 136. The margin covers the half-pixel offset of the pixel centre.
    EXPECT_NEAR(test::channel(at(38, 45), 8), 255 * 8 / 15, 16);
    EXPECT_EQ(at(12, 27), kWhite);           // beyond the radius: clear
    EXPECT_TRUE(s->hitTestLocal({12, 27}));  // still the fill's own area

    // Moved and scaled with the shape.
    target.fillRect(target.rect(), kWhite);
    // The gradient shrinks with the shape. Pixel 28 now corresponds to about 57 in the shape's own
    // units, the blue end, and the fill stops at x = 30.
    s->setScaleX(0.5);
    draw();
    EXPECT_GT(test::channel(at(28, 10), 0), 230);
    EXPECT_EQ(at(31, 10), kWhite);
}

TEST_F(RenderTest, CurvesAreDrawnAndHitAsCurves) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(0x000000);
    s->graphics().moveTo(0, 60);
    // Halfway, the curve is at y = 60/4 + 0/2 + 60/4 = 30, though its control point is at y = 0.
    // Straight lines through the control point would fill (30, 27) too. The fill closes itself
    // along y = 60.
    s->graphics().curveTo(30, 0, 60, 60);  // a hump up to y = 30 in the middle
    s->graphics().endFill();
    auto c = std::make_shared<Shape>();
    c->graphics().beginFill(0x0000FF);
    c->graphics().moveTo(0, 0);
    // At its midpoint the curve passes (17.5, 2.5). The chord is only at x = 5 when y = 5, so (16,
    // 5) is filled because of the bulge.
    c->graphics().cubicCurveTo(20, 0, 20, 0, 20, 20);  // bulges past the chord from (0, 0) to (20, 20)
    c->graphics().lineTo(0, 20);
    c->graphics().endFill();
    root->addChild(s);
    root->addChild(c);
    draw();
    EXPECT_EQ(at(30, 35), 0xFF000000u);  // under the top of the hump
    EXPECT_EQ(at(30, 27), kWhite);       // above it
    EXPECT_EQ(at(10, 50), 0xFF000000u);
    // Here x = 60t, so x = 3 means t = 0.05 and the curve is at y = 60 * (0.9025 + 0.0025), about
    // 54. Pixel row 40 is well above it.
    EXPECT_EQ(at(3, 40), kWhite);  // outside near the start
    EXPECT_EQ(at(16, 5), kBlue);   // right of the chord, inside the curve
    // Hit tests must agree with the pixels: the curve decides, not the chord or the bounds.
    EXPECT_TRUE(c->hitTestLocal({16, 5}));
    EXPECT_TRUE(s->hitTestLocal({30, 35}));
    EXPECT_FALSE(s->hitTestLocal({30, 27}));
}

// A path built from moveTo and lineTo keeps its two ends apart, while a rectangle in the same
// stroke is closed. The probes are on the L, on the diagonal that would join its ends, and on each
// kind of side.
TEST_F(RenderTest, OpenStrokesLeaveTheirEndsApart) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginStroke(4, 0xFF0000);
    s->graphics().moveTo(10, 10);
    s->graphics().lineTo(50, 10);
    s->graphics().lineTo(50, 50);          // an L: no line back from (50, 50) to (10, 10)
    s->graphics().drawRect(5, 55, 20, 6);  // a closed shape in a stroke stays closed
    s->graphics().endFill();
    root->addChild(s);
    draw();
    EXPECT_EQ(at(30, 10), kRed);
    EXPECT_EQ(at(50, 30), kRed);
    EXPECT_EQ(at(30, 30), kWhite);  // on the diagonal a closed outline would draw
    EXPECT_EQ(at(30, 32), kWhite);
    EXPECT_EQ(at(5, 58), kRed);  // the rect's left side, its closing one
    EXPECT_EQ(at(15, 58), kWhite);
    EXPECT_FALSE(s->hitTestLocal({30, 10}));  // strokes are not hit
    // Strokes count towards the bounds though they aren't hit: the path reaches x = 50 and half
    // the width adds 2.
    EXPECT_GE(s->getBounds(s.get()).right(), 52);
}

// The digest must stay equal as long as the picture stays equal and change when something visible
// does. Repeated calls without a change and a move of a hidden shape cover the first half, and the
// list of changes covers the second.
TEST_F(RenderTest, FrameDigestFollowsWhatIsDrawn) {
    auto stagePtr = std::make_shared<Stage>(32, 32);
    Stage& stage = *stagePtr;
    auto sq = rectShape(0, 0, 8, 8, 0xFF0000);
    auto hidden = rectShape(0, 0, 8, 8, 0x00FF00);
    hidden->setVisible(false);
    // sq under a mask of two halves (never drawn itself)
    auto mask = std::make_shared<Sprite>();
    // Together the halves cover the same 8 by 8 area as the square, so at the start the mask cuts
    // nothing away.
    auto leftHalf = rectShape(0, 0, 4, 8, 0), rightHalf = rectShape(4, 0, 4, 8, 0);
    mask->addChild(leftHalf);
    mask->addChild(rightHalf);
    sq->setMask(mask);
    stage.addChild(sq);
    stage.addChild(hidden);
    stage.addChild(mask);
    const std::uint64_t first = frameDigest(stage);
    EXPECT_EQ(frameDigest(stage), first);
    hidden->setX(5);  // not drawn: no change
    EXPECT_EQ(frameDigest(stage), first);
    // The changes build on one another and run in this order, each digest being compared with the
    // one just before. Removing the square comes last because earlier steps change it.
    std::vector<std::function<void()>> changes = {
        [&] { sq->setX(1); },
        [&] { sq->setAlpha(0.5); },
        [&] { sq->graphics().lineStyle(1); },
        [&] { hidden->setVisible(true); },
        [&] { stage.setColor(0x123456); },
        [&] {  // the mask's shape, not its bounds
            auto& g = leftHalf->graphics();
            g.clear();
            g.beginFill(0);
            // The ellipse touches the same 4 by 8 box as the rectangle it replaces, so a digest
            // that took in nothing but the mask's bounds would miss the change.
            g.drawEllipse(0, 0, 4, 8);
            g.endFill();
        },
        [&] { rightHalf->setVisible(false); },
        [&] { stage.removeChild(sq); },
    };
    std::uint64_t last = first;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        const std::uint64_t now = frameDigest(stage);
        EXPECT_NE(now, last) << "change " << i;
        last = now;
    }
    // A new shape with the same drawing calls in the old one's place is a change too.
    stage.removeChildren();
    stage.addChild(rectShape(0, 0, 8, 8, 0xFF0000));
    const std::uint64_t a = frameDigest(stage);
    stage.removeChildren();
    stage.addChild(rectShape(0, 0, 9, 8, 0xFF0000));
    EXPECT_NE(frameDigest(stage), a);
    // The overlay counts.
    Sprite overlay;
    // Taken with the same stage contents as the next digest, so the overlay is the sole difference
    // between the two.
    const std::uint64_t without = frameDigest(stage);
    overlay.addChild(rectShape(0, 0, 4, 4, 0));
    EXPECT_NE(frameDigest(stage, &overlay), without);
    stage.removeChildren();
}

// Drawing only what the tracker reports over the last frame gives the frame a full drawing gives,
// with several things changing at once (many parts a frame).
TEST_F(RenderTest, FramesDrawnWhereTheyChangedEqualWholeFrames) {
    constexpr int kW = 160, kH = 120;
    auto stagePtr = std::make_shared<Stage>(kW, kH);
    Stage& stage = *stagePtr;
    stage.setColor(0x336699);
    std::vector<std::shared_ptr<DisplayObject>> things;
    for (int i = 0; i < 14; ++i) {
        // Red runs from 0 to 17 * 13 = 221 and alpha from 0.6 to 0.925. Translucent shapes matter
        // here: painting a place twice, or failing to repaint the backdrop first, would change the
        // colour.
        auto s = rectShape(0, 0, 6 + i, 8, 0x10000u * unsigned(17 * i) + 0x2040, 0.6 + 0.025 * i);
        // The multiplier scatters the shapes over the height. For i = 3, 111 % 100 = 11 gives y =
        // 15.
        s->setX(5 + 11 * i), s->setY(4 + (i * 37) % 100);
        things.push_back(s);
    }
    auto curve = std::make_shared<Shape>();
    curve->graphics().lineStyle(1.5, 0x202020);
    curve->graphics().beginFill(0xCC8800, 0.8);
    curve->graphics().moveTo(0, 0);
    curve->graphics().curveTo(20, -10, 24, 12);
    curve->graphics().lineTo(2, 16);
    curve->graphics().endFill();
    curve->setX(30), curve->setY(70), curve->setRotation(10);
    things.push_back(curve);
    auto pic = std::make_shared<BitmapData>(6, 5, true, 0x80FF8000);
    auto bmp = std::make_shared<Bitmap>(pic, true);
    bmp->setX(40), bmp->setY(30), bmp->setScaleX(2.5), bmp->setRotation(20);
    things.push_back(bmp);
    auto holder = std::make_shared<Sprite>();
    holder->addChild(rectShape(0, 0, 30, 30, 0x00FF00));
    // This mask is a child of the sprite it clips, so moving the holder moves both.
    auto mask = rectShape(0, 0, 12, 12, 0);
    holder->addChild(mask);
    holder->setMask(mask);
    holder->setX(60), holder->setY(10);
    things.push_back(holder);
    auto bubble = std::make_shared<Shape>();  // kept as a picture
    bubble->graphics().beginFill(0xBFE9FF, 0.45);
    bubble->graphics().drawCircle(0, 0, 9);
    bubble->graphics().endFill();
    bubble->setX(80.3), bubble->setY(90.6);
    things.push_back(bubble);
    auto turned = std::make_shared<Sprite>();  // under a turned mask of two shapes
    turned->addChild(rectShape(0, 0, 40, 30, 0xAA00AA, 0.7));
    auto turnedMask = std::make_shared<Sprite>();
    turnedMask->addChild(rectShape(4, 4, 14, 14, 0));
    turnedMask->addChild(rectShape(20, 8, 12, 16, 0));
    turnedMask->setRotation(20);
    turned->addChild(turnedMask);
    turned->setMask(turnedMask);
    turned->setX(100), turned->setY(60);
    things.push_back(turned);
    for (auto& t : things) stage.addChild(t);

    // The first bitmap lives through all the steps and is touched up part by part, so a missed
    // change stays visible. The second is drawn in full at each step as the reference.
    BitmapData kept(kW, kH, false, 0xFF000000), whole(kW, kH, false, 0xFF000000);
    FrameTracker tracker;
    // A fixed seed and a plain remainder, with no library distribution, give the same sequence on
    // each run, so a reported step can be repeated.
    std::mt19937 random(5);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    bool maskRound = false;
    int partial = 0, skipped = 0, several = 0;
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        // One to four changes before each frame. They may hit the same object or cancel out, for
        // instance when visibility is toggled twice.
        for (int n = pick(4) + 1; n > 0; --n) {
            auto& t = things[std::size_t(pick(int(things.size())))];
            switch (pick(13)) {
                case 0:
                    t->setX(t->x() + pick(7) - 3);
                    break;
                case 1:
                    // The values are 0, 0.25, 0.5, 0.75 and 1, so objects also vanish and come
                    // back by alpha alone.
                    t->setAlpha(pick(5) / 4.0);
                    break;
                case 2:
                    t->setVisible(!t->visible());
                    break;
                case 3:
                    t->setRotation(t->rotation() + 15);
                    break;
                case 4:
                    // Bitmaps and sprites have no graphics to extend here, so the cast skips them
                    // and the choice becomes another step without a change.
                    if (auto s = std::dynamic_pointer_cast<Shape>(t))
                        s->graphics().drawRect(pick(20), pick(10), 3, 3);
                    break;
                case 5:
                    mask->setX(pick(20));
                    turnedMask->setRotation(turnedMask->rotation() + 7);
                    break;
                case 6:
                    // The pixel is written into the shared data and no setter of the bitmap object
                    // is called, so the tracker has to notice the change in the data itself.
                    pic->setPixel32(pick(6), pick(5), 0xFF0000FFu);
                    break;
                case 7:
                    stage.setChildIndex(t, pick(stage.numChildren()));  // another place in the z-order
                    break;
                case 8:
                    // The new place can be anywhere in the frame, so parts of an object may stick
                    // out past the right or bottom edge.
                    t->setX(pick(kW)), t->setY(pick(kH));
                    break;
                case 9:
                    // Fractional moves shift the antialiased edges, so both the old and the new
                    // edge pixels need repainting.
                    t->setX(t->x() + 0.3), t->setY(t->y() - 0.45);
                    break;
                case 10: {  // another shape in the same bounds
                    auto& g = mask->graphics();
                    g.clear();
                    g.beginFill(0);
                    maskRound = !maskRound;
                    if (maskRound)
                        g.drawEllipse(0, 0, 12, 12);
                    else
                        g.drawRect(0, 0, 12, 12);
                    g.endFill();
                    break;
                }
                case 11: {
                    // The mask has exactly two children, so the index 0 or 1 is valid. With both
                    // hidden, the mask has no visible fill.
                    auto part = turnedMask->getChildAt(pick(2));
                    part->setVisible(!part->visible());
                    break;
                }
                default:
                    break;  // nothing: the frame stays
            }
        }
        // The tracker compares with the state it saw at its last call, so it is asked exactly once
        // per step, after the changes and before the drawing. A second call would report nothing
        // and the change would be lost.
        const auto parts = tracker.update(stage, nullptr, kW, kH);
        if (parts.empty()) ++skipped;
        if (parts.size() > 1) ++several;
        // A full-frame answer, such as the one for the first step, doesn't count as partial.
        if (!parts.empty() && (parts[0].width < kW || parts[0].height < kH)) ++partial;
        ASSERT_LE(parts.size(), FrameTracker::kMaxParts);
        renderer.renderStage(stage, kept, nullptr, parts);
        renderer.renderStage(stage, whole);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_TRUE(near(kept.getPixel32(x, y), whole.getPixel32(x, y), 1))
                    << x << "," << y << std::hex << " " << kept.getPixel32(x, y) << " "
                    << whole.getPixel32(x, y);
    }
    // These minimum counts keep the test meaningful: a tracker that reported the whole frame at
    // each step would pass the pixel comparison but fail here.
    EXPECT_GT(partial, 150);  // most steps redraw parts
    EXPECT_GT(several, 50);   // often more than one
    EXPECT_GT(skipped, 5);    // and a step that changes nothing draws nothing
    stage.removeChildren();
}

// The parts a frame changes: one box per changed place (its old and new places, merged when they
// overlap), the old place of what left, both where the z-order changed, and never more than the bound.
TEST_F(RenderTest, FrameTrackerReportsEachChangedPlace) {
    auto stagePtr = std::make_shared<Stage>(200, 100);
    Stage& stage = *stagePtr;
    auto a = rectShape(0, 0, 10, 10, 0xFF0000), b = rectShape(0, 0, 10, 10, 0x00FF00),
         c = rectShape(0, 0, 10, 10, 0x0000FF);
    // The second and third squares overlap from 104 to 110 across and 24 to 30 down, a 6 by 6 area
    // that matters when their order is swapped below.
    a->setX(20), a->setY(20), b->setX(100), b->setY(20), c->setX(104), c->setY(24);
    for (auto& s : {a, b, c}) stage.addChild(s);
    FrameTracker tracker;
    auto update = [&] { return tracker.update(stage, nullptr, 200, 100); };
    // One part must contain the rectangle entirely: the intersection equals the rectangle only
    // then. Coverage pieced together from two parts doesn't count.
    auto covers = [](const std::vector<Rect>& parts, Rect r) {
        for (const Rect& p : parts)
            if (p.intersected(r) == r) return true;
        return false;
    };
    ASSERT_EQ(update(), (std::vector<Rect>{{0, 0, 200, 100}}));  // the first frame: everything
    EXPECT_TRUE(update().empty());

    a->setX(21);  // old and new places overlap: one part
    auto parts = update();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_TRUE(covers(parts, {20, 20, 11, 10}));
    // The two places together measure 11 by 10, which is 110 pixels. The limit of 400 leaves room
    // for a margin but rules out a needlessly large box.
    EXPECT_LT(parts[0].width * parts[0].height, 400);

    a->setY(60), c->setAlpha(0.5);  // two places apart
    parts = update();
    ASSERT_EQ(parts.size(), 3u);  // a's old and new places, c
    EXPECT_TRUE(covers(parts, {21, 20, 10, 10}));
    EXPECT_TRUE(covers(parts, {21, 60, 10, 10}));
    EXPECT_TRUE(covers(parts, {104, 24, 10, 10}));

    // The order was a, b, c and becomes a, c, b. Nothing moved, yet the shared area now shows b,
    // while a, far away, must not be reported.
    stage.setChildIndex(b, 2);  // b over c now: where they overlap
    parts = update();
    ASSERT_FALSE(parts.empty());
    EXPECT_TRUE(covers(parts, {104, 24, 6, 6}));
    EXPECT_FALSE(covers(parts, {21, 60, 1, 1}));

    stage.removeChild(a);  // gone: its old place
    parts = update();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_TRUE(covers(parts, {21, 60, 10, 10}));

    // Many small changes far apart: merged down to the bound, still covering each.
    std::vector<std::shared_ptr<Shape>> dots;
    for (int i = 0; i < 40; ++i) {
        dots.push_back(rectShape(0, 0, 2, 2, 0));
        // Even dots go to y = 90 and odd ones to y = 5, with x from 0 to 195, so the changes form
        // two rows far apart.
        dots.back()->setX(5 * i), dots.back()->setY(i % 2 ? 5 : 90);
        stage.addChild(dots.back());
    }
    // Takes in the added dots, so the next call reports the alpha changes alone.
    update();
    for (auto& d : dots) d->setAlpha(0.5);
    parts = update();
    EXPECT_LE(parts.size(), FrameTracker::kMaxParts);
    // One box around both rows would cover most of the stage, so merging has to stop before that.
    EXPECT_GT(parts.size(), 1u);
    for (auto& d : dots) EXPECT_TRUE(covers(parts, {d->x(), d->y(), 2, 2}));
    // No two parts may overlap, so no place is listed for redrawing twice.
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_TRUE(parts[i].intersected(parts[j]).isEmpty());

    // A mask whose shape changes within the same bounds: a part over the mask.
    auto masked = std::make_shared<Sprite>();
    masked->addChild(rectShape(0, 0, 30, 30, 0x00FF00));
    auto maskSprite = std::make_shared<Sprite>();
    maskSprite->addChild(rectShape(0, 0, 10, 20, 0));
    maskSprite->addChild(rectShape(10, 0, 10, 20, 0));
    auto maskShape = rectShape(0, 0, 20, 20, 0);
    masked->addChild(maskSprite);
    masked->addChild(maskShape);
    masked->setX(150), masked->setY(40);
    stage.addChild(masked);
    const std::vector<std::pair<std::string, std::function<void()>>> maskChanges = {
        {"sprite mask, a child hidden",
         [&] {
             masked->setMask(maskSprite);
             // Consumes the change of mask, so the update after this function has to find the
             // hidden child by itself. The second case uses the same order.
             update();
             maskSprite->getChildAt(1)->setVisible(false);
         }},
        {"shape mask redrawn as an ellipse",
         [&] {
             masked->setMask(maskShape);
             update();
             auto& g = maskShape->graphics();
             g.clear();
             g.beginFill(0);
             g.drawEllipse(0, 0, 20, 20);
             g.endFill();
         }},
    };
    for (const auto& [name, change] : maskChanges) {
        SCOPED_TRACE(name);
        change();
        parts = update();
        // With the sprite at (150, 40), the hidden half of the mask covers 160 to 170 across and
        // 40 to 60 down. The ellipse cuts corners in that same half.
        EXPECT_TRUE(covers(parts, {160, 40, 10, 20})) << parts.size();
        EXPECT_TRUE(update().empty());
    }

    // After a reset there is no earlier frame to compare with, so the whole stage is reported
    // although nothing changed.
    tracker.reset();
    EXPECT_EQ(update(), (std::vector<Rect>{{0, 0, 200, 100}}));
    stage.removeChildren();
}

// A drawing that only moves is composited from a picture kept from before: what it draws depends on
// where it is now, never on what the renderer kept, so it equals a fresh renderer's drawing; moved by
// whole pixels, it is the same pixels moved; a change of the drawing draws anew.
TEST_F(RenderTest, DrawingsKeptAsPicturesDrawWhatAFreshRendererDraws) {
    auto bubble = std::make_shared<Shape>();
    auto& g = bubble->graphics();
    g.beginFill(0xBFE9FF, 0.45);
    g.drawCircle(0, 0, 12);
    g.endFill();
    g.lineStyle(1, 0x204060);
    g.beginFill(0xFFFFFF, 0.8);
    g.drawCircle(0, 0, 12);
    g.drawCircle(0, 0, 10);
    g.endFill();
    root->addChild(bubble);
    // The reference comes from a renderer that has never drawn, so it can't hold a picture from an
    // earlier step.
    auto fresh = [&] {
        BitmapData out(64, 64, true, kWhite);
        Renderer other;
        other.render(*root, out, {});
        return out;
    };
    // Compares each pixel of the first bitmap with the one shifted by (dx, dy) in the second.
    // Pixels whose shifted place falls beyond the right or bottom edge are left out.
    auto same = [](const BitmapData& a, const BitmapData& b, int dx = 0, int dy = 0) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (b.getPixel32(x + dx, y + dy) != a.getPixel32(x, y) && x + dx < 64 && y + dy < 64)
                    return false;
        return true;
    };
    double x = 20, y = 30;
    for (int step = 0; step < 24; ++step) {
        SCOPED_TRACE(step);
        // These steps bring a new fraction of a pixel each time, so a picture kept for one
        // fraction would look wrong at another. After 24 steps the centre is near (28.9, 15.4),
        // and the circle of radius 12 is still inside the target.
        x += 0.37, y -= 0.61;
        bubble->setX(x), bubble->setY(y), bubble->setAlpha(step % 3 ? 1 : 0.5);
        // Halfway through, the drawing itself changes, so a picture kept from the first twelve
        // steps must no longer be used.
        if (step == 12) g.drawRect(-3, -3, 6, 6);  // a new version
        target.fillRect(target.rect(), kWhite);
        draw();
        ASSERT_TRUE(same(target, fresh()));
    }
    BitmapData before = target;
    // A whole-pixel move keeps the fractional part of the position, so the antialiased edges must
    // come out identical, just shifted by 3 and 2.
    bubble->setX(bubble->x() + 3), bubble->setY(bubble->y() + 2);
    target.fillRect(target.rect(), kWhite);
    draw();
    EXPECT_TRUE(same(before, target, 3, 2));
    // Guards against an empty result: two blank bitmaps would also count as the same.
    EXPECT_NE(target.getPixel32(int(bubble->x()), int(bubble->y())), kWhite);
}

// A drawing of enough points to be kept as a picture draws what it draws as a few points drawn
// directly: the same sharp outlined triangle, with a small far-off fill in the same drawing (a picture)
// or in another one (drawn directly), at quarter pixels, turned, faded.
TEST_F(RenderTest, DrawingsKeptAsPicturesDrawWhatDirectDrawingDraws) {
    const std::vector<Point> triangle = {{-14, -6}, {16, 0}, {-14, 4}};
    std::vector<Point> dot;  // with the triangle, just enough points for a picture
    // Nine points on a circle of radius 1.5 around (22, 24), far enough from the triangle that the
    // two never overlap. Fading them as one drawing or as two therefore gives the same colours.
    for (int i = 0; i < 9; ++i) dot.push_back({22 + 1.5 * std::cos(i * 0.7), 24 + 1.5 * std::sin(i * 0.7)});
    auto outlined = [&](Graphics& g) {
        g.lineStyle(4, 0x204060, 0.9);
        g.beginFill(0xCC8800, 0.8);
        g.drawPolygon(triangle);
        g.endFill();
        // In the combined shape the dot follows this call, while the separate dot never had a line
        // style. The two can only match if a width of 0 adds no outline.
        g.lineStyle(0);
    };
    auto small = [&](Graphics& g) {
        g.beginFill(0x3060C0);
        g.drawPolygon(dot);
        g.endFill();
    };
    auto one = std::make_shared<Shape>();
    outlined(one->graphics());
    small(one->graphics());
    auto apartTriangle = std::make_shared<Shape>(), apartDot = std::make_shared<Shape>();
    outlined(apartTriangle->graphics());
    small(apartDot->graphics());
    auto apart = std::make_shared<Sprite>();
    apart->addChild(apartTriangle);
    apart->addChild(apartDot);
    // These checks keep the two sides on different drawing paths: together the points reach 12,
    // apart each drawing stays below. If the renderer's limit moved, both could take the same path
    // and the comparison would prove nothing.
    ASSERT_GE(one->graphics().pointCount(), 12u);
    ASSERT_LT(apartTriangle->graphics().pointCount(), 12u);
    ASSERT_LT(apartDot->graphics().pointCount(), 12u);

    // Returns a copy of the target, which the comparison needs because the next call wipes and
    // redraws the same bitmap.
    auto drawn = [&](const std::shared_ptr<DisplayObject>& o, double x, double rotation, double alpha) {
        root->removeChildren();
        o->setX(x), o->setY(32), o->setRotation(rotation), o->setAlpha(alpha);
        root->addChild(o);
        target.fillRect(target.rect(), kWhite);
        draw();
        return target;
    };
    // Two alphas, three rotations and four quarter-pixel positions make 24 combinations, all drawn
    // with the same renderer.
    for (double alpha : {1.0, 0.5})
        for (double rotation : {0.0, 17.0, 200.0})
            for (double x : {20.0, 20.25, 20.5, 20.75}) {
                SCOPED_TRACE(::testing::Message()
                             << "alpha " << alpha << " rotation " << rotation << " x " << x);
                const BitmapData picture = drawn(one, x, rotation, alpha);
                const BitmapData direct = drawn(apart, x, rotation, alpha);
                int inked = 0;
                for (int py = 0; py < 64; ++py)
                    for (int px = 0; px < 64; ++px) {
                        // Counts pixels that aren't white, so the check after the loops fails if
                        // both drawings come out blank.
                        inked += direct.getPixel32(px, py) != kWhite;
                        ASSERT_TRUE(near(picture.getPixel32(px, py), direct.getPixel32(px, py), 1))
                            << px << "," << py << std::hex << " " << picture.getPixel32(px, py) << " "
                            << direct.getPixel32(px, py);
                    }
                EXPECT_GT(inked, 200);
            }
}

// Twelve translucent, outlined and turned circles overlap, so a difference in order, coverage or
// rounding would show in the blended pixels. A second renderer must match the first exactly, with
// no tolerance.
TEST_F(RenderTest, RenderingIsDeterministic) {
    for (int i = 0; i < 12; ++i) {
        auto s = std::make_shared<Shape>();
        s->graphics().lineStyle(1.5, 0x202020, 0.8);
        s->graphics().beginFill(0x10000u * unsigned(i * 20) + 0x3366, 0.7);
        s->graphics().drawCircle(0, 0, 6 + i);
        s->graphics().endFill();
        s->setX(5 + i * 4.3), s->setY(7 + i * 3.7), s->setRotation(i * 17);
        root->addChild(s);
    }
    draw();
    // The copy keeps the first result, since the same target is cleared and drawn into again.
    BitmapData first = target;
    target.fillRect(target.rect(), kWhite);
    Renderer other;
    other.render(*root, target, {});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(first.getPixel32(x, y), target.getPixel32(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace rt
