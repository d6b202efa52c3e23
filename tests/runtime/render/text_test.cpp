/*
 * Draws text fields into a small white bitmap and judges the result by where the ink lands, so no
 * reference images are needed. The fixture's field() hangs a field on a shared root, draw() wipes
 * the bitmap, renders the root and hands the pixels to inkOf(), and a test then compares extents
 * between two drawings or against the box. Bounds are inclusive pixel positions, so a box from 20
 * to 170 allows ink up to 169. The last test builds its own renderer, because it has to work
 * without a usable font.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "runtime/core/trace.h"
#include "runtime/render/render_helpers.h"
#include "runtime/render/renderer.h"

namespace rt {
namespace {

using test::kWhite;

// Ink extent of the non-background pixels of a bitmap.
struct Ink {
    // With no ink, left and top stay at INT_MAX and right and bottom at -1. Checks such as right <
    // 170 would then pass on a blank bitmap, so test count first.
    int count = 0, left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    std::uint32_t darkest = 0xFFFFFFFF;
};

// Only an exact match with the background is skipped, so faint antialiased edge pixels count as
// ink too.
Ink inkOf(const BitmapData& b, std::uint32_t background = kWhite) {
    Ink ink;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            std::uint32_t p = b.getPixel32(x, y);
            if (p == background) continue;
            ++ink.count;
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            // Alpha is ignored. For text in 0xCC0000 a fully covered pixel sums to 204, while one
            // half blended with white sums to about 484, so the darkest pixel is the pure text
            // colour.
            auto sum = [](std::uint32_t c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); };
            if (sum(p) < sum(ink.darkest)) ink.darkest = p;
        }
    return ink;
}

struct TextTest : ::testing::Test {
    // A fatal failure in SetUp keeps the test body from running.
    void SetUp() override { ASSERT_FALSE(findDefaultFont().empty()) << "DejaVu Sans is not installed"; }
    BitmapData target{240, 100, true, kWhite};
    std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
    Renderer renderer;

    // Fields stay on the root until removed, so a test that makes several has to remove each one
    // or they are drawn together.
    std::shared_ptr<TextField> field(const std::string& text, double x, double y, double w, double h) {
        auto t = std::make_shared<TextField>();
        t->setText(text);
        t->setBox(w, h);
        t->setFontSize(16);
        t->setX(x), t->setY(y);
        root->addChild(t);
        return t;
    }
    Ink draw() {
        // Wiping first makes the extent describe this drawing alone, not ink from an earlier one.
        target.fillRect(target.rect(), kWhite);
        renderer.render(*root, target, {});
        return inkOf(target);
    }
};

TEST_F(TextTest, DrawsInsideItsBoxInItsColour) {
    auto t = field("Hello, Żółw!", 20, 10, 150, 30);
    t->setTextColor(0xCC0000);
    Ink ink = draw();
    ASSERT_GT(ink.count, 20);
    EXPECT_GE(ink.left, 20);
    EXPECT_LT(ink.right, 170);
    EXPECT_GE(ink.top, 10);
    EXPECT_LT(ink.bottom, 40);
    EXPECT_EQ(ink.darkest, 0xFFCC0000);
}

TEST_F(TextTest, AlignmentMovesTheLineInsideTheBox) {
    auto t = field("abc", 10, 10, 200, 30);
    std::vector<int> lefts;
    // The same field is realigned between drawings, so a layout kept from the previous alignment
    // would fail here too.
    for (TextAlign a : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        t->setAlign(a);
        Ink ink = draw();
        ASSERT_GT(ink.count, 0);
        lefts.push_back(ink.left);
        EXPECT_LT(ink.right, 210);
    }
    EXPECT_LT(lefts[0], 20);
    EXPECT_LT(lefts[0], lefts[1]);
    EXPECT_LT(lefts[1], lefts[2]);
    // The box ends at 210, so the right-aligned line has to be narrower than 60 pixels.
    EXPECT_GT(lefts[2], 150);
}

TEST_F(TextTest, WordWrapBreaksLinesInsideTheBox) {
    auto t = field("one two three four five six", 10, 5, 80, 90);
    // Wrapping is on without being asked for; only the second drawing changes it.
    Ink wrapped = draw();
    t->setWordWrap(false);
    Ink single = draw();
    ASSERT_GT(wrapped.count, 0);
    ASSERT_GT(single.count, 0);
    EXPECT_GT(wrapped.bottom - wrapped.top, 2 * (single.bottom - single.top));
    EXPECT_LT(wrapped.right, 90);
    EXPECT_LT(single.right, 90);  // clipped to the box
}

// An underscore hangs below the font's height at some sizes: it is drawn at every size, below the
// baseline of the letters beside it, in a box with room to spare and in one just as tall as the line.
TEST_F(TextTest, UnderscoresAreDrawnAtEverySize) {
    for (int size = 7; size <= 20; ++size) {
        for (double boxHeight : {60.0, size * 1.5}) {
            SCOPED_TRACE(std::to_string(size) + " px in a box " + std::to_string(boxHeight) + " tall");
            auto t = field("a_a", 10, 10, 200, boxHeight);
            t->setFontSize(size);
            const Ink word = draw();
            // The lone letter gives the baseline. If the underscore were clipped away, both
            // drawings would end on the same row.
            t->setText("a");
            const Ink letter = draw();
            root->removeChild(t.get());
            ASSERT_GT(letter.count, 0);
            EXPECT_GT(word.bottom, letter.bottom);
        }
    }
}

TEST_F(TextTest, ScalesWithTheTransform) {
    auto t = field("Wide", 0, 0, 100, 30);
    Ink small = draw();
    t->setScaleX(2), t->setScaleY(2);
    Ink big = draw();
    // The bound is 1.5 times rather than 2, which leaves room for glyph edges rounding differently
    // at the larger size.
    EXPECT_GT(big.right - big.left, (small.right - small.left) * 3 / 2);
    EXPECT_GT(big.bottom - big.top, (small.bottom - small.top) * 3 / 2);
}

TEST(TextFont, MissingFontDrawsNothingWithOneTraceLine) {
    std::vector<std::string> lines;
    int sink = Trace::addSink([&](const std::string& kind, const nlohmann::json& f) {
        if (kind == "trace") lines.push_back(f.value("msg", ""));
    });
    Renderer renderer("/nonexistent/fonts/none.ttf");
    auto root = std::make_shared<Sprite>();
    auto t = std::make_shared<TextField>();
    t->setText("hello");
    root->addChild(t);
    BitmapData target(120, 40, true, kWhite);
    renderer.render(*root, target, {});
    // The second rendering shows that the message is not repeated for each frame.
    renderer.render(*root, target, {});
    // The sink refers to the local lines, so it must be gone before this function returns, and
    // before an ASSERT can leave early.
    Trace::removeSink(sink);
    EXPECT_EQ(inkOf(target).count, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("font"), std::string::npos);
}

}  // namespace
}  // namespace rt
