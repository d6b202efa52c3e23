// Start-up of the Android root on the virtual clock: the activation-or-resize wait, the splash,
// the class movie and the 21 look-ups, the cover, preinit, the screen measurement, and an
// unsupported device.
#include <cmath>

#include "game/model/GameModel.h"
#include "game/model/ScreenSize.h"
#include "game/params/GameStates.h"
#include "game/params/InteractiveParams.h"
#include "game/view/components/NavigationContainer.h"
#include "root_fixture.h"
#include "runtime/core/movie_clip.h"
#include "runtime/tween/ease.h"
#include "support/param_name.h"

namespace shell_test {
namespace {

using tovina::GameModel;
using tovina::ScreenSize;

// When the first state write (start-up proper) happens for a sequence of platform notices.
struct WaitCase {
    const char* name;
    // Times are absolute and must ascend, because the test advances by the difference to the
    // current time.
    std::vector<std::pair<double, const char*>> notices;  // (ms, "activate" | "resize")
    // Virtual time at which the state record with "to" equal to 0 is expected.
    double expectedStart;
    friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

class StartWait : public ::testing::TestWithParam<WaitCase> {};

// Replays the notices at their times, then looks at the recorded state writes: the first must go
// to state 0 at the expected moment, and no other write may go there.
TEST_P(StartWait, StartsOnceAtTheFirstResizeAfterActivationOrAfterOneSecond) {
    const WaitCase& c = GetParam();
    World w;
    w.boot();
    for (auto& [at, what] : c.notices) {
        // Turns an absolute time into a step: after a notice at 200, one at 400 advances the clock
        // by 200.
        w.runtime.advance(at - w.runtime.now());
        if (std::string(what) == "activate")
            w.platform.device->activate();
        else
            w.stage().resizeScreen(1024, 768);
    }
    // Runs past both the one-second limit and the latest notice in the table, at 1500, so a second
    // start would be on record before the count.
    w.runtime.advance(2000 - w.runtime.now());
    auto writes = w.of("state");
    ASSERT_FALSE(writes.empty()) << c.name;
    EXPECT_EQ(writes[0].fields["to"], 0) << c.name;
    EXPECT_DOUBLE_EQ(writes[0].t, c.expectedStart) << c.name;
    int zeros = 0;
    // The comparison adds 1 or 0, which counts the writes to state 0.
    for (auto& r : writes) zeros += r.fields["to"] == 0;
    EXPECT_EQ(zeros, 1) << c.name << ": start-up ran more than once";
    EXPECT_TRUE(w.root->wasFirstActivated());
}

INSTANTIATE_TEST_SUITE_P(
    Notices, StartWait,
    ::testing::Values(
        WaitCase{"nothing", {}, 1000},
        WaitCase{"activation then resize", {{200, "activate"}, {400, "resize"}}, 400},
        WaitCase{"resize before activation is ignored",
                 {{100, "resize"}, {200, "activate"}, {600, "resize"}},
                 600},
        WaitCase{"activation without resize", {{200, "activate"}}, 1000},
        WaitCase{"later notices change nothing",
                 {{100, "activate"}, {300, "resize"}, {500, "resize"}, {700, "activate"}, {1500, "resize"}},
                 300}),
    test_support::ReadableName());

// Looks at the stage straight after boot, without advancing the clock. What it finds was therefore
// set during construction and does not depend on the wait for activation or resize.
TEST(Startup, ConstructionSetsTheStageAndTracesTheVersion) {
    World w;
    w.boot();
    auto& stage = w.stage();
    EXPECT_EQ(stage.frameRate(), 30);
    EXPECT_EQ(stage.align(), "TL");
    EXPECT_EQ(stage.scaleMode(), rt::ScaleMode::NoScale);
    EXPECT_EQ(stage.color(), 0x000000u);
    EXPECT_TRUE(w.platform.device->keepAwake());
    const Record* v = w.traceLine("VERSION:");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->fields["msg"], "VERSION: 1.2.3");
    EXPECT_TRUE(tovina::InteractiveParams::touchEnabled());  // an Android device has touch
    EXPECT_TRUE(w.of("state").empty()) << "nothing is written before the wait ends";
}

// The wait ends at 1000 ms without any notice, and the splash starts there. A 200 by 220 splash on
// a 1280 by 800 stage is centred at (540, 290).
TEST(Startup, SplashFadesInCentredAndHeldOnItsFirstFrame) {
    World w(sized(1280, 800));
    w.boot();
    w.runtime.advance(1000);
    auto splash = w.root->splash();
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->parent(), w.root.get());
    EXPECT_DOUBLE_EQ(splash->x(), (1280 - 200) * 0.5);
    EXPECT_DOUBLE_EQ(splash->y(), (800 - 220) * 0.5);
    EXPECT_EQ(splash->currentFrame(), 1);
    EXPECT_FALSE(splash->isPlaying());
    EXPECT_LT(splash->alpha(), 0.05);
    // Half of the 1500 ms fade. Quadratic ease-out at 0.5 is 1 - 0.5 * 0.5, which is 0.75.
    w.runtime.advance(750);
    // Quadratic ease-out: three quarters at half time (within a frame's worth).
    EXPECT_NEAR(splash->alpha(), rt::ease(rt::Ease::QuadOut, 0.5), 0.04);
    // 750 and 800 make 1550 ms, 50 past the end of the fade, so the alpha must be exactly 1 by
    // then.
    w.runtime.advance(800);
    EXPECT_DOUBLE_EQ(splash->alpha(), 1);
}

TEST(Startup, TwentyOneLookUpsThirtyFiveMsApartFillTheScreenList) {
    World w;
    w.boot();
    ASSERT_TRUE(w.advanceUntil([&] { return w.traceLine("class slot 20") != nullptr; }, 10000));
    std::vector<Record> slots;
    // rfind with position 0 is a prefix test, and the default "" lets records without a message
    // pass through without a match.
    for (auto& r : w.of("trace"))
        if (r.fields.value("msg", "").rfind("class slot ", 0) == 0) slots.push_back(r);
    ASSERT_EQ(slots.size(), 21u);
    // The equality is exact because the look-ups run on timers of the virtual clock and not on
    // frames. Twenty gaps of 35 ms spread the series over 700 ms.
    for (std::size_t i = 1; i < slots.size(); ++i) EXPECT_DOUBLE_EQ(slots[i].t - slots[i - 1].t, 35) << i;
    EXPECT_EQ(slots[0].fields["msg"], "class slot 0: GameScreen_00_i2");
    EXPECT_EQ(slots[7].fields["msg"], "class slot 7: GameScreen_07_i2_d");
    EXPECT_EQ(slots[8].fields["msg"], "class slot 8: none");
    EXPECT_EQ(slots[20].fields["msg"], "class slot 20: GameScreen_20_i2_demo");

    auto& model = GameModel::getInstance();
    const auto& list = model.screensList();
    ASSERT_EQ(list.size(), 21u);
    // Slots 0 to 7 and slot 20 hold a class; slots 8 to 19 stay empty but keep their place, so the
    // list still has 21 entries and an index still means a screen number.
    for (int i = 0; i < 21; ++i) EXPECT_EQ(static_cast<bool>(list[i]), i <= 7 || i == 20) << "slot " << i;
    // An entry is a callable that makes a new object. The cast and the child name together show
    // that it makes the movie's own symbol and not a bare base object.
    auto made = list[3]();
    ASSERT_TRUE(made);
    auto* box = dynamic_cast<rt::DisplayObjectContainer*>(made.get());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->getChildByName("warstwa_01") != nullptr) << "slot 3 makes the class of its name";
    EXPECT_TRUE(static_cast<bool>(model.game_1));
    EXPECT_FALSE(static_cast<bool>(model.game_2));
    EXPECT_EQ(model.config->screenCount, 21u);
}

// Follows the hand-over in time: the last look-up, the splash fading for about 1000 ms, the cover
// on the stage, and preinit 35 ms after that. The fade-out may end up to one frame late, which at
// 30 fps is about 33 ms, hence the tolerance of 34.
TEST(Startup, SplashOutThenCoverThenPreinitThirtyFiveMsLater) {
    World w;
    w.boot();
    ASSERT_TRUE(w.advanceUntil([&] { return w.traceLine("class slot 20") != nullptr; }, 10000));
    const double lastLookUp = w.runtime.now();
    // This pointer keeps the splash alive after the root lets go of it, so its missing parent can
    // still be checked.
    auto splash = w.root->splash();
    ASSERT_TRUE(splash);
    w.runtime.advance(500);
    EXPECT_GT(splash->alpha(), 0.1);
    EXPECT_LT(splash->alpha(), 0.5);
    ASSERT_TRUE(w.advanceUntil([&] { return !w.root->splash(); }, 2000));
    EXPECT_NEAR(w.runtime.now() - lastLookUp, 1000, 34);
    EXPECT_EQ(splash->parent(), nullptr);
    const double out = w.runtime.now();
    auto cover = w.root->introCover();
    ASSERT_TRUE(cover);
    // The cover is a child of the stage and not of the root, which keeps it above everything the
    // root shows.
    EXPECT_EQ(cover->parent(), &w.stage());
    EXPECT_EQ(w.stage().getChildIndex(cover.get()), w.stage().numChildren() - 1) << "on top of the stage";
    // At this moment the cover is up but preinit has not begun; the 35 ms gap separates the two.
    EXPECT_EQ(w.traceLine("+ ANDROID INIT"), nullptr);
    ASSERT_TRUE(w.advanceUntil([&] { return w.traceLine("+ ANDROID INIT") != nullptr; }, 1000));
    EXPECT_NEAR(w.traceLine("+ ANDROID INIT")->t - out, 35, 1);  // `out` is seen at the next 1 ms step
}

// The intro state is reached while the cover is still fading. The pacing clip does not exist until
// the cover has gone, some 1500 ms after preinit, and then plays without a parent.
TEST(Startup, CoverFadesOverTheIntroThenThePacingClipPlays) {
    World w;
    w.boot();
    ASSERT_TRUE(w.advanceUntil([&] { return w.traceLine("+ ANDROID INIT") != nullptr; }, 10000));
    auto cover = w.root->introCover();
    ASSERT_TRUE(cover);
    EXPECT_DOUBLE_EQ(cover->getBounds(nullptr).width, ScreenSize::scaledWidth());
    EXPECT_EQ(w.root->state(), tovina::GameStates::INTRO);
    EXPECT_FALSE(w.root->fpsEqualizer());
    const double t0 = w.runtime.now();
    ASSERT_TRUE(w.advanceUntil([&] { return !w.root->introCover(); }, 3000));
    EXPECT_NEAR(w.runtime.now() - t0, 1500, 34);
    EXPECT_EQ(cover->parent(), nullptr);
    ASSERT_TRUE(w.root->fpsEqualizer());
    EXPECT_TRUE(w.root->fpsEqualizer()->isPlaying());
    EXPECT_EQ(w.root->fpsEqualizer()->parent(), nullptr) << "never on the display";
}

// A class that cannot be found is reported with "(missing)" in its trace line and leaves an empty
// entry. The following slot is still filled, so one failed look-up does not end the series.
TEST(Startup, MissingClassLeavesItsSlotEmptyAndStartUpGoesOn) {
    World w(withClassMovie(classMovie({"GameScreen_03_i2", "GameScreen_02a_i2"})));
    w.boot();
    ASSERT_TRUE(w.advanceUntil([&] { return w.traceLine("+ ANDROID INIT") != nullptr; }, 10000));
    ASSERT_NE(w.traceLine("class slot 3"), nullptr);
    EXPECT_EQ(w.traceLine("class slot 3")->fields["msg"], "class slot 3: GameScreen_03_i2 (missing)");
    auto& model = GameModel::getInstance();
    EXPECT_FALSE(static_cast<bool>(model.screensList()[3]));
    EXPECT_TRUE(static_cast<bool>(model.screensList()[4]));
    EXPECT_FALSE(static_cast<bool>(model.game_1));
}

// Without the movie no slot can be filled, yet the list exists and preinit is still reached.
TEST(Startup, UnloadableClassMovieIsTracedAndStartUpGoesOn) {
    World w(withoutClassMovie());
    w.boot();
    ASSERT_TRUE(w.advanceUntil([&] { return w.traceLine("+ ANDROID INIT") != nullptr; }, 10000));
    ASSERT_NE(w.traceLine("CLASSES: cannot load assets/all_demo.tvm"), nullptr);
    for (auto& slot : GameModel::getInstance().screensList()) EXPECT_FALSE(static_cast<bool>(slot));
}

// With no splash file there is no fade to wait for, so a failure here would show as a start-up
// that never reaches preinit. Slot 3 is checked to show that the class movie was still loaded.
TEST(Startup, WithoutASplashMovieStartUpGoesOnAtOnceWithATraceLine) {
    WorldOptions o;
    o.writeSplash = false;
    World w(o);
    w.boot();
    w.runtime.advance(1000);  // the wait ends: no splash to fade in, the classes load at once
    EXPECT_FALSE(w.root->splash());
    const Record* line = w.traceLine("SPLASH: ");
    ASSERT_NE(line, nullptr);
    // Matches a part of the message, so the text before it may vary.
    EXPECT_NE(line->fields["msg"].get<std::string>().find("start-up goes on without it"), std::string::npos);
    ASSERT_TRUE(w.advanceUntil([&] { return w.traceLine("+ ANDROID INIT") != nullptr; }, 10000));
    EXPECT_TRUE(static_cast<bool>(GameModel::getInstance().screensList()[3]));
}

// Runs to 3000 ms, well past the one-second limit that would otherwise begin start-up. The absence
// of state writes, children and the version line therefore means that nothing was started, not
// that it was still waiting.
TEST(Startup, UnsupportedDeviceBuildsNothing) {
    World w(onDevice("ios:iPhone1,1"));
    auto& root = w.boot();
    w.runtime.advance(3000);
    EXPECT_FALSE(root.supported());
    EXPECT_EQ(root.numChildren(), 0);
    EXPECT_TRUE(w.of("state").empty());
    EXPECT_EQ(w.traceLine("VERSION:"), nullptr);
    EXPECT_FALSE(root.navigationContainer());
    // The subclasses still set their stage properties: a black, unscaled stage at 30 fps.
    EXPECT_EQ(w.stage().color(), 0x000000u);
    EXPECT_EQ(w.stage().scaleMode(), rt::ScaleMode::NoScale);
    EXPECT_EQ(w.stage().frameRate(), 30);
}

// The quality follows the device class; the parallax limit loses the wide screen's extra offset.
TEST(Startup, QualityByDeviceClass) {
    // Deduction turns the literals into const char*, so both pairs have one type although the
    // texts differ in length. Each pass has a World of its own and goes through a whole start-up.
    for (auto [device, quality] : {std::pair{"android", "low"}, std::pair{"ios:iPad4,1", "high"}}) {
        World w(onDevice(device));
        w.boot();
        ASSERT_TRUE(w.advanceUntil([&] { return w.traceLine("+ ANDROID INIT") != nullptr; }, 10000));
        EXPECT_EQ(w.stage().quality(), quality) << device;
    }
}

TEST(Startup, ParallaxLimitLoweredByTheScreenOffsetLessItsMargin) {
    // Runs a whole start-up for one screen size and returns the resulting limit. EXPECT is used
    // because a failing ASSERT returns without a value, which a lambda that yields a number does
    // not allow.
    auto shiftMaxX = [](int width, int height) {
        World w(sized(width, height));
        w.boot();
        EXPECT_TRUE(w.advanceUntil([&] { return w.traceLine("+ ANDROID INIT") != nullptr; }, 10000));
        return GameModel::getInstance().config->accelerometer->shiftMax.x;
    };
    // The limit at 4:3, where there is no side offset, is the reference; the other sizes are
    // compared with it, so the test does not depend on the configured number.
    const double base = shiftMaxX(1024, 768);
    EXPECT_DOUBLE_EQ(shiftMaxX(2048, 1536), base);
    // The stage is 1366 wide in design units, so (1366 - 1024) / 2 = 171 lies on each side; less
    // the margin of 107 this lowers the limit by 64.
    EXPECT_DOUBLE_EQ(shiftMaxX(1366, 768), base - (171 - 107));  // offset 171, margin 107
    // The design width is 960 * 768 / 640 = 1152, which leaves (1152 - 1024) / 2 = 64 on each
    // side.
    EXPECT_DOUBLE_EQ(shiftMaxX(960, 640), base - 64);            // offset 64, no margin
}

// The screen measurement and the black frame around the visible area.
struct SizeCase {
    int w, h;
    int sizeW, sizeH;         // ScreenSize width and height
    int designW;              // the show-all design width (height 768)
    double rootX;             // the root's x
    double windowX, windowW;  // the frame's cut-out
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }
};

class ConfigSize : public ::testing::TestWithParam<SizeCase> {};

// Waits for preinit because the measurement and the switch to the show-all mode have been done by
// then; before that the stage is still unscaled.
TEST_P(ConfigSize, ShowAllAndTheBlackFrame) {
    const SizeCase& c = GetParam();
    World w(sized(c.w, c.h));
    w.boot();
    ASSERT_TRUE(w.advanceUntil([&] { return w.traceLine("+ ANDROID INIT") != nullptr; }, 10000));
    EXPECT_EQ(ScreenSize::classState().width, c.sizeW);
    EXPECT_EQ(ScreenSize::classState().height, c.sizeH);
    auto& stage = w.stage();
    EXPECT_EQ(stage.scaleMode(), rt::ScaleMode::ShowAll);
    // Show-all keeps the height at 768 and lets the width follow the aspect ratio: 960 by 640
    // gives 768 * 960 / 640 = 1152.
    EXPECT_EQ(stage.stageWidth(), c.designW);
    EXPECT_EQ(stage.stageHeight(), 768);
    EXPECT_DOUBLE_EQ(w.root->x(), c.rootX);

    auto frame = w.root->blackFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->parent(), w.root->navigationContainer().get());
    EXPECT_EQ(w.root->navigationContainer()->getChildIndex(frame.get()), 0) << "below the buttons";
    const auto& fills = frame->graphics().fills();
    // The frame is a single fill with two outlines: the first is the outer edge and the second the
    // window left open in it. Drawn as two separate fills, the second would cover the window
    // instead of cutting it out.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].color, 0x000000u);
    ASSERT_EQ(fills[0].paths.size(), 2u);
    // Bounding box of an outline, independent of its starting point and direction. The starting
    // values lie far outside any coordinate used here, so the first point replaces all four; the
    // path must not be empty.
    auto box = [](const rt::Graphics::Path& pts) {
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (auto& p : pts)
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        return rt::Rect{x0, y0, x1 - x0, y1 - y0};
    };
    rt::Rect outer = box(fills[0].paths[0]), window = box(fills[0].paths[1]);
    EXPECT_DOUBLE_EQ(outer.width, ScreenSize::scaledWidth());
    EXPECT_DOUBLE_EQ(outer.height, 768);
    // At 4:3 the window runs from -107 to 1131, a width of 1024 + 2 * 107 = 1238. The tolerance
    // allows for rounding in the scaled coordinates.
    EXPECT_NEAR(window.x, c.windowX, 1e-9);
    EXPECT_NEAR(window.width, c.windowW, 1e-9);
    EXPECT_DOUBLE_EQ(window.height, 768);
}

INSTANTIATE_TEST_SUITE_P(Screens, ConfigSize,
                         ::testing::Values(
                             // 4:3: the window is 107 design pixels wider than the 1024 visible on each side.
                             SizeCase{1024, 768, 1024, 768, 1024, 0, -107, 1238},
                             // 16:9 wide: visible 1152 centred at 683, window from 0 to 1366.
                             SizeCase{1366, 768, 1366, 768, 1366, 0, 0, 1366},
                             // 3:2 (not wide): design width 1152, visible 1024 from 0.
                             SizeCase{960, 640, 960, 640, 1152, 0, -107, 1238},
                             // Twice 4:3.
                             SizeCase{2048, 1536, 2048, 1536, 1024, 0, -107, 1238}),
                         test_support::ReadableName());

}  // namespace
}  // namespace shell_test
