/*
 * Checks how a frame reaches an SDL window: first the arithmetic that fits and centres it, then
 * the pixels the window really holds, then the list of parts redrawn after a change. The fixture
 * opens a small window, normally on SDL's dummy video driver, and shown() reads single pixels back
 * from its surface. The drawing test keeps one stage, renderer and frame across many calls, since
 * each drawFrame() result depends on what the calls before it have already put in the window.
 * Resizing or invalidating the window brings back a drawing of the whole frame.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "runtime/core/stage.h"
#include "runtime/render/render_helpers.h"
#include "runtime/render/renderer.h"
#include "runtime/render/window.h"

namespace rt {
namespace {

// The scale is the smaller of the two side ratios, and what is left over is split evenly. For
// 1024x768 in 1920x1080 the ratios are 1.875 and 1.40625; the smaller gives a width of 1440, and
// (1920 - 1440) / 2 leaves bars of 240.
TEST(Letterbox, FitsTheWholeFrameCentredWithItsAspect) {
    struct Case {
        int fw, fh, ww, wh;
        double scale, x, y;
    };
    const Case cases[] = {
        {1024, 768, 1024, 768, 1, 0, 0},           // 1:1
        {1024, 768, 800, 600, 0.78125, 0, 0},      // 4:3, smaller
        {1024, 768, 1920, 1080, 1.40625, 240, 0},  // 16:9: bars left and right
        {1024, 768, 640, 800, 0.625, 0, 160},      // tall: bars above and below
        {1024, 768, 2560, 1080, 1.40625, 560, 0},  // very wide
        {1366, 768, 1280, 1024, 1280.0 / 1366, 0, 152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fw << "x" << c.fh << " in " << c.ww << "x" << c.wh);
        const Letterbox b = Letterbox::fit(c.fw, c.fh, c.ww, c.wh);
        EXPECT_NEAR(b.scale, c.scale, 1e-9);
        // Half a pixel of tolerance lets the offset be exact or rounded: in the last case the
        // height is about 719.6, so the exact bar is about 152.2 where the table says 152.
        EXPECT_NEAR(b.x, c.x, 0.5);
        EXPECT_NEAR(b.y, c.y, 0.5);
        // Inside the window, touching two opposite edges, centred.
        EXPECT_GE(b.x, 0);
        EXPECT_GE(b.y, 0);
        EXPECT_LE(b.x + b.width, c.ww + 1e-9);
        EXPECT_LE(b.y + b.height, c.wh + 1e-9);
        EXPECT_TRUE(std::abs(b.width - c.ww) < 1e-6 || std::abs(b.height - c.wh) < 1e-6);
        // The two bars may differ by up to one pixel, which covers an offset rounded to a whole
        // pixel.
        EXPECT_LE(std::abs((c.ww - b.x - b.width) - b.x), 1.0);
        EXPECT_LE(std::abs((c.wh - b.y - b.height) - b.y), 1.0);
        // A pointer maps back through the same transform.
        for (Point p : {Point{0, 0}, Point{double(c.fw), double(c.fh)}, Point{c.fw * 0.9, c.fh * 0.5}}) {
            // The tight tolerance means that neither direction may round to whole pixels: 0.9 of
            // 1024 is 921.6 and has to come back as such.
            const Point back = b.toFrame(b.toWindow(p));
            EXPECT_NEAR(back.x, p.x, 1e-9);
            EXPECT_NEAR(back.y, p.y, 1e-9);
        }
    }
}

struct WindowTest : ::testing::Test {
    std::unique_ptr<WindowPresenter> w;
    // The last argument of setenv is 0, so a driver already chosen in the environment is kept. It
    // has to be set before the window is created, because SDL reads it when video starts.
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        std::string error;
        w = WindowPresenter::create("tovina test", 64, 48, &error);
        ASSERT_TRUE(w) << "no video: " << error;
    }
    // A pixel of what the window shows, as 0xRRGGBB.
    std::uint32_t shown(int x, int y) {
        // The surface is fetched on every call, because SDL replaces it when the window is resized
        // and an old pointer would be invalid.
        SDL_Surface* s = SDL_GetWindowSurface(w->window());
        Uint32 px = 0;
        // Rows are pitch bytes apart, which can be more than width times pixel size. Copying only
        // BytesPerPixel bytes also keeps the read inside the pixel when the format uses fewer than
        // four.
        std::memcpy(&px, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
        Uint8 r, g, b;
        SDL_GetRGB(px, s->format, &r, &g, &b);
        return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
    }
};

TEST_F(WindowTest, ShowsTheFrameLetterboxedInAResizedWindow) {
    EXPECT_NE(w->windowId(), 0u);
    EXPECT_TRUE(SDL_GetWindowFlags(w->window()) & SDL_WINDOW_RESIZABLE);
    int ww = 0, wh = 0;
    w->windowSize(ww, wh);
    EXPECT_EQ(ww, 64);
    EXPECT_EQ(wh, 48);
    BitmapData frame(64, 48, false, 0xFF204080);
    w->present(frame);
    EXPECT_EQ(shown(0, 0), 0x204080u);
    EXPECT_EQ(shown(63, 47), 0x204080u);

    SDL_SetWindowSize(w->window(), 128, 48);  // wider: bars left and right
    w->present(frame);
    w->windowSize(ww, wh);
    ASSERT_EQ(ww, 128);
    // At scale 1 the 64 pixel frame leaves (128 - 64) / 2 = 32 on each side, so it covers columns
    // 32 to 95. Columns 10 and 117 lie in the bars, 33 and 64 in the frame.
    const Letterbox b = w->letterbox(64, 48);
    EXPECT_EQ(b.x, 32);
    EXPECT_EQ(shown(10, 24), 0u);
    EXPECT_EQ(shown(117, 24), 0u);
    EXPECT_EQ(shown(64, 24), 0x204080u);
    EXPECT_EQ(shown(33, 1), 0x204080u);

    // Nothing is compared for these two; they only have to be accepted, including a bitmap without
    // any pixels.
    w->present(BitmapData(32, 20, false, 0xFF000000));  // a frame of another size
    w->present(BitmapData(0, 0));
}

// Frames drawn into the window part by part (straight into its surface at scale 1, through the
// frame when scaled) show what a whole drawing of each frame shows.
TEST_F(WindowTest, DrawsOnlyWhatChangedAndShowsWhatAWholeFrameShows) {
    Stage stage(64, 48);
    stage.setColor(0x204080);
    auto sq = test::rectShape(0, 0, 8, 8, 0xFF0000);
    auto turned = test::rectShape(-6, -6, 12, 12, 0x00FF00, 0.6);
    // The rectangle is built around its own origin, so it turns about its centre at (40, 20).
    turned->setX(40), turned->setY(20), turned->setRotation(30);
    auto masked = std::make_shared<Sprite>();
    masked->addChild(test::rectShape(0, 0, 20, 20, 0xFFFF00));
    auto mask = test::rectShape(-5, -5, 10, 10, 0);
    mask->setX(10), mask->setY(10), mask->setRotation(45);
    masked->addChild(mask);
    masked->setMask(mask);
    masked->setX(4), masked->setY(26);
    for (const std::shared_ptr<DisplayObject>& o :
         {std::shared_ptr<DisplayObject>(sq), std::shared_ptr<DisplayObject>(turned),
          std::shared_ptr<DisplayObject>(masked)})
        stage.addChild(o);
    Renderer renderer;
    BitmapData frame(64, 48, false, 0xFF000000), whole(64, 48, false, 0xFF000000);
    // Renders the stage afresh into a separate bitmap and compares it with the window, where left
    // is the width of the left bar. An ASSERT in here leaves only the lambda, so the test itself
    // goes on after a mismatch.
    auto sameAsWhole = [&](int scale, int left) {
        renderer.renderStage(stage, whole);
        for (int y = 0; y < 48 * scale; ++y)
            for (int x = 0; x < 64 * scale; ++x) {
                // The frame's alpha is masked off because shown() returns colour only.
                const std::uint32_t want = whole.getPixel32(x / scale, y / scale) & 0xFFFFFF;
                // Scaled, pixels inside a block of one colour come out as they are.
                if (scale > 1 &&
                    (x % scale == 0 || y % scale == 0 || x % scale == scale - 1 || y % scale == scale - 1))
                    continue;
                ASSERT_EQ(shown(left + x, y), want) << x << "," << y;
            }
    };
    // The returned rectangles are in frame coordinates. The first drawing has nothing to build on,
    // so it is one rectangle covering all of the frame.
    EXPECT_EQ(w->drawFrame(renderer, stage, nullptr, frame), (std::vector<Rect>{{0, 0, 64, 48}}));
    sameAsWhole(1, 0);
    EXPECT_TRUE(w->drawFrame(renderer, stage, nullptr, frame).empty());  // nothing changed
    for (int step = 0; step < 12; ++step) {
        SCOPED_TRACE(step);
        // Steps of 3.5 put the square's edges on half pixels every other time, so blended edges
        // have to be cleaned up as well as full ones.
        sq->setX(sq->x() + 3.5);
        turned->setRotation(turned->rotation() + 10);
        // The mask goes through 10, 11, 12, 13 and back to 10. It is not drawn itself, yet moving
        // it changes which part of the masked sprite shows.
        mask->setX(10 + step % 4);
        const auto parts = w->drawFrame(renderer, stage, nullptr, frame);
        ASSERT_FALSE(parts.empty());
        double area = 0;
        for (const Rect& r : parts) area += r.width * r.height;
        // The areas are summed, so overlapping parts count twice; even then they must stay below
        // the 3072 pixels of a whole frame.
        EXPECT_LT(area, 64 * 48);
        sameAsWhole(1, 0);
    }

    SDL_SetWindowSize(w->window(), 128, 48);  // bars left and right: all of it again
    EXPECT_EQ(w->drawFrame(renderer, stage, nullptr, frame), (std::vector<Rect>{{0, 0, 64, 48}}));
    sameAsWhole(1, 32);
    EXPECT_EQ(shown(5, 5), 0u);
    EXPECT_EQ(shown(120, 40), 0u);
    // A partial drawing with bars present: the changed parts have to be shifted by 32 to land in
    // the right place.
    sq->setY(30);
    w->drawFrame(renderer, stage, nullptr, frame);
    sameAsWhole(1, 32);

    SDL_SetWindowSize(w->window(), 128, 96);  // scaled twice, through the frame
    w->drawFrame(renderer, stage, nullptr, frame);
    sameAsWhole(2, 0);
    sq->setX(2), turned->setRotation(0);
    EXPECT_FALSE(w->drawFrame(renderer, stage, nullptr, frame).empty());
    sameAsWhole(2, 0);

    // Nothing on the stage has changed here, so without invalidate() the list would be empty, as
    // after the first drawing.
    w->invalidate();
    EXPECT_EQ(w->drawFrame(renderer, stage, nullptr, frame), (std::vector<Rect>{{0, 0, 64, 48}}));
    stage.removeChildren();
}

TEST(WindowPresenter, NeverOpensLargerThanTheDisplay) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string error;
    auto w = WindowPresenter::create("tovina test", 8000, 6000, &error);
    ASSERT_TRUE(w) << "no video: " << error;
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w->window(), &ww, &wh);
    EXPECT_LE(ww, usable.w);
    EXPECT_LE(wh, usable.h);
    // The request shrinks by one factor for both sides until one of them fits exactly. On a usable
    // area of 1920x1080 the factors are 0.24 and 0.18, and the smaller gives 1440x1080.
    EXPECT_TRUE(ww == usable.w || wh == usable.h);  // as large as fits
    // Window sizes are whole pixels, so the shape can be only nearly 4:3.
    EXPECT_NEAR(double(ww) / wh, 8000.0 / 6000, 0.01);
    // The whole frame shows, scaled down.
    const Letterbox b = w->letterbox(8000, 6000);
    EXPECT_LE(b.width, ww + 1e-9);
    EXPECT_LE(b.height, wh + 1e-9);
}

}  // namespace
}  // namespace rt
