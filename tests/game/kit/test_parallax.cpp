// Parallax: the shift point from the simulated or real accelerometer, the filter, the truncation,
// the 1-pixel threshold, the desktop limits, the keys, switching on and off, and the layers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/control/AccController.h"
#include "game/control/FrameTicker.h"
#include "game/interfaces/IUpdatable.h"
#include "game/kit/kit_fixture.h"
#include "game/model/GameModel.h"
#include "game/model/ScreenSize.h"
#include "game/params/GameStates.h"
#include "game/params/UpdateParams.h"
#include "game/utils/DeviceDetectUtils.h"
#include "game/view/PerspectiveObject.h"
#include "game/vobjects/AccelerometerVO.h"
#include "runtime/services/accelerometer.h"

namespace {

using namespace tovina;

// Records every point it is given.
class FakeUpdater : public IUpdatable {
  public:
    // The zero vertical limit keeps y at rest unless a test raises it, and the rest angle of 30
    // degrees matches a device held at a slant.
    FakeUpdater() {
        vo->shiftMax = {142, 0};
        vo->tiltCenter = {0, 30};
    }
    void update(const std::string& type, const std::shared_ptr<IVO>& record) override {
        EXPECT_EQ(type, UpdateParams::ACCELEROMETER);
        // The controller must write into the very record handed out by getUpdateVO. The point in
        // it is overwritten later, so a copy is stored to keep the history.
        EXPECT_EQ(record, vo);
        points.push_back(vo->point);
    }
    std::shared_ptr<IVO> getUpdateVO(const std::string& type) override {
        return type == UpdateParams::ACCELEROMETER ? vo : nullptr;
    }
    std::shared_ptr<AccelerometerVO> vo = std::make_shared<AccelerometerVO>();
    std::vector<rt::Point> points;
};

class ParallaxTest : public kit_test::KitTest {
  protected:
    ParallaxTest() {
        // Desktop is the default because its limits override those of the record; tests that need
        // the record's own shiftMax switch it off before making the controller.
        DeviceDetectUtils::classState().isDesktop = true;
        setScreen(1024, 768);
        FrameTicker::getInstance().setStage(stage());
    }

    void setScreen(int w, int h) {
        ScreenSize::classState().width = w;
        ScreenSize::classState().height = h;
        // Runs after both sizes are written, so that what it derives never mixes an old size with
        // a new one.
        ScreenSize::update();
        stage().resizeScreen(w, h);
    }

    // Makes the controller; a scripted accelerometer is installed first when asked for.
    AccController& make(bool withAccelerometer = false) {
        if (withAccelerometer) {
            scripted = rt::makeScriptedAccelerometer();
            // Has to be in place before init; without one the controller simulates its readings.
            platform.accelerometer = scripted;
        }
        // A second call in one test builds the new controller before the old one is destroyed. The
        // new one starts with filtered samples at zero, which the one-frame tests depend on.
        acc = std::make_unique<AccController>();
        acc->init(stage());
        return *acc;
    }

    // A reading of sideways `x` with the device tilted `degrees` from flat (z up).
    void feed(double x, double degrees) {
        // Gravity is split between y and z: 0 degrees gives (0, 1), and 30 degrees gives (0.5,
        // 0.866), the rest angle of FakeUpdater.
        const double r = degrees * M_PI / 180;
        scripted->feed(x, std::sin(r), std::cos(r));
    }

    std::shared_ptr<rt::ScriptedAccelerometer> scripted;
    std::unique_ptr<AccController> acc;
};

TEST_F(ParallaxTest, PointerSettlesShortOfTheDesktopLimit) {
    struct Case {
        const char* what;
        int width;
        GameState state;
        double pointerShare;  // of the screen width
        std::size_t updates;
        double settle;
    };
    const Case cases[] = {
        {"narrow, right quarter", 1024, GameStates::SCREEN, 0.75, 23, 141.077},
        {"narrow, far right", 1024, GameStates::SCREEN, 0.95, 23, 141.077},
        {"narrow, left quarter", 1024, GameStates::SCREEN, 0.25, 23, -141.077},
        {"narrow, centre", 1024, GameStates::SCREEN, 0.5, 0, 0},
        {"wide, right quarter", 1366, GameStates::SCREEN, 0.75, 20, 81.133533333},
        {"cutscene, right quarter", 1024, GameStates::CUTSCENE, 0.75, 16, 44.0895},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setScreen(c.width, 768);
        GameStates::classState().currentState = c.state;
        make();
        ASSERT_TRUE(GameModel::getInstance().simulateAccelerometer);
        FakeUpdater updater;
        acc->addUpdater(&updater);
        // The share is taken of the scaled width, so 0.75 means the same place on narrow and wide
        // screens.
        stage().pointerMove(c.pointerShare * ScreenSize::scaledWidth(), 384);
        runtime.runFrames(200);
        EXPECT_EQ(updater.points.size(), c.updates);
        EXPECT_NEAR(updater.vo->point.x, c.settle, 1e-6);
        EXPECT_EQ(updater.vo->point.y, 0);
        // The updater is local to this pass, so it leaves before it is destroyed and before the
        // next make() replaces the controller.
        acc->removeUpdater(&updater);
    }
}

// The filter closes 15 percent of the gap in a frame: the first point is 21.3, and later steps
// shrink. Once a step is under a pixel, frames are skipped until the sum exceeds one, so 31 frames
// give 23 updates.
TEST_F(ParallaxTest, PointSequenceClimbsByMoreThanAPixelEachTime) {
    make();
    FakeUpdater updater;
    acc->addUpdater(&updater);
    stage().pointerMove(768, 384);
    runtime.runFrames(100);
    ASSERT_EQ(updater.points.size(), 23u);
    for (std::size_t i = 1; i < updater.points.size(); ++i)
        EXPECT_GT(updater.points[i].x - updater.points[i - 1].x, 1);
    EXPECT_LT(updater.points.back().x, 142);
}

TEST_F(ParallaxTest, OtherDevicesUseTheRecordsLimit) {
    DeviceDetectUtils::classState().isDesktop = false;
    make();
    FakeUpdater updater;
    updater.vo->shiftMax = {60, 0};
    acc->addUpdater(&updater);
    stage().pointerMove(1000, 384);
    runtime.runFrames(200);
    // The threshold may hold back the last pixel, hence a range and not the limit itself.
    EXPECT_LE(updater.vo->point.x, 60);
    EXPECT_GE(updater.vo->point.x, 59);
}

TEST_F(ParallaxTest, RealAccelerometerFollowsItsReadings) {
    DeviceDetectUtils::classState().isDesktop = false;
    make(true);
    EXPECT_FALSE(GameModel::getInstance().simulateAccelerometer);
    EXPECT_EQ(acc->accelerometer(), scripted);
    EXPECT_DOUBLE_EQ(scripted->requestedUpdateInterval(), 1000.0 / 30);

    FakeUpdater updater;
    updater.vo->shiftMax = {100, 50};
    acc->addUpdater(&updater);
    EXPECT_TRUE(scripted->hasEventListener(rt::AccelerometerEvent::UPDATE));
    // Full sideways tilt; 36 degrees past the 30-degree rest angle: the full vertical shift.
    feed(0.3, 66);
    runtime.advance(3000);
    EXPECT_GE(updater.vo->point.x, 99);
    EXPECT_LE(updater.vo->point.x, 100);
    EXPECT_GE(updater.vo->point.y, 49);
    EXPECT_LE(updater.vo->point.y, 50);

    // At the rest angle and upright sideways the point comes back to rest.
    feed(0, 30);
    runtime.advance(3000);
    // Coming back obeys the same threshold, so the point may rest up to a pixel away from zero.
    EXPECT_LE(std::fabs(updater.vo->point.x), 1);
    EXPECT_LE(std::fabs(updater.vo->point.y), 1);
}

// The extra decimals are cut toward zero: 0.1234567 becomes 0.12345, giving 58.433, where rounding
// would give about 58.438. A negative tilt mirrors this. Tilts beyond 0.3, such as 0.375 and
// -0.45, are held at the full shift of 142 either way.
TEST_F(ParallaxTest, TiltRatioKeepsFiveDecimalsBeforeDividing) {
    DeviceDetectUtils::classState().isDesktop = false;
    struct Case {
        double filtered;  // after one frame: 0.15 of the reading
        double x;
    };
    const Case cases[] = {
        {0.1234567, 0.12345 / 0.3 * 142},  // cut to 0.12345: ratio 0.4115
        {-0.1234567, -0.12345 / 0.3 * 142}, {0.3, 142}, {0.375, 142}, {-0.45, -142},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filtered);
        make(true);
        scripted->setRequestedUpdateInterval(0);  // each reading arrives at once
        FakeUpdater updater;
        acc->addUpdater(&updater);
        // Dividing by the filter's share cancels it: starting from zero, one frame leaves exactly
        // the wanted filtered value.
        feed(c.filtered / AccController::LOW_FILTER, 30);
        runtime.stepFrame();
        ASSERT_EQ(updater.points.size(), 1u);
        EXPECT_NEAR(updater.vo->point.x, c.x, 1e-9);
        acc->removeUpdater(&updater);
    }
}

// The difference must exceed one pixel on an axis; exactly one is not enough, and a large enough
// difference on either axis will do.
TEST_F(ParallaxTest, OnePixelThreshold) {
    DeviceDetectUtils::classState().isDesktop = false;
    struct Case {
        double offsetX, offsetY;  // of the updater's point from the target
        bool updated;
    };
    const Case cases[] = {
        {1, 0, false}, {-1, 0, false}, {1.5, 0, true}, {-1.5, 0, true}, {0.5, 0.5, false}, {0, 1.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offsetX << ", " << c.offsetY);
        make(true);
        scripted->setRequestedUpdateInterval(0);
        // The reference updater learns the target of this frame from rest.
        FakeUpdater reference, probe;
        reference.vo->shiftMax = probe.vo->shiftMax = {100, 40};
        const rt::Point target{50, 20};  // a reading giving ratios 0.5 and 0.5 after one frame
        // Starts the probe at a chosen distance from the target. For an offset of 1.5 it stands at
        // 48.5 while the target is 50.
        probe.vo->point = probe.vo->newPoint = {target.x - c.offsetX, target.y - c.offsetY};
        acc->addUpdater(&reference);
        acc->addUpdater(&probe);
        // Ratio 0.5 sideways; 18 degrees past the rest angle (0.1 of a half turn: ratio 0.5).
        const double r = (30 + 18) * M_PI / 180;
        // Sideways, 0.15 / 0.3 = 0.5 of 100 gives 50. Vertically, 0.1 / 0.2 = 0.5 of 40 gives 20.
        scripted->feed(0.15 / AccController::LOW_FILTER, std::sin(r), std::cos(r));
        // The filter gives y and z their share first: the angle after one frame is unchanged.
        runtime.stepFrame();
        ASSERT_EQ(reference.points.size(), 1u);
        EXPECT_NEAR(reference.vo->point.x, target.x, 1e-9);
        // The vertical value comes out of an angle computed from y and z, so it is compared more
        // loosely than x.
        EXPECT_NEAR(reference.vo->point.y, target.y, 0.01);
        EXPECT_EQ(probe.points.size(), c.updated ? 1u : 0u);
        acc->removeUpdater(&reference);
        acc->removeUpdater(&probe);
    }
}

TEST_F(ParallaxTest, ZeroFullShiftTiltNeverDividesByZero) {
    make();
    FakeUpdater updater;
    updater.vo->tiltMax = {0, 0};
    updater.vo->shiftMax = {142, 50};
    acc->addUpdater(&updater);
    // Covers tilts to both sides and the centre, where zero would be divided by zero.
    for (double x : {1000.0, 0.0, 512.0}) {
        stage().pointerMove(x, 0);
        runtime.runFrames(20);
    }
    EXPECT_TRUE(updater.points.empty());
    EXPECT_EQ(updater.vo->point, (rt::Point{0, 0}));
    // A NaN compares false against a threshold, so an empty update list alone would not reveal
    // one. Comparing both points with zero does.
    EXPECT_EQ(updater.vo->newPoint, (rt::Point{0, 0}));
}

TEST_F(ParallaxTest, KeyboardMovesThePointer20PixelsAFrameUpToTheEdge) {
    AccController::classState().useKeyboard = true;
    make();
    FakeUpdater updater;
    acc->addUpdater(&updater);
    // The keyboard pointer starts in the middle of the 1024 x 768 screen, which is the position of
    // no tilt.
    EXPECT_EQ(acc->simulatedPointer(), (rt::Point{512, 384}));
    stage().pointerMove(1000, 100);  // the pointer plays no part
    runtime.runFrames(10);
    EXPECT_TRUE(updater.points.empty());

    stage().keyDown(rt::Keys::RIGHT);
    runtime.runFrames(3);
    // 512 + 3 * 20.
    EXPECT_EQ(acc->simulatedPointer().x, 572);
    stage().keyDown(rt::Keys::LEFT);  // ignored while a key is held
    runtime.runFrames(100);
    // The edge is 512 pixels away, 25.6 steps, so the last step is cut short instead of
    // overshooting.
    EXPECT_EQ(acc->simulatedPointer(), (rt::Point{1024, 384}));
    EXPECT_GT(updater.vo->point.x, 141);  // within a pixel of the limit
    EXPECT_LT(updater.vo->point.x, 142);

    stage().keyUp(rt::Keys::RIGHT);
    EXPECT_EQ(acc->keyDirection(), 0);
    stage().keyDown(rt::Keys::LEFT);
    // Crossing the whole width takes 52 frames, after which the pointer stays at zero.
    runtime.runFrames(100);
    EXPECT_EQ(acc->simulatedPointer().x, 0);
    stage().keyUp(rt::Keys::LEFT);
    EXPECT_EQ(acc->keyDirection(), 0);
}

TEST_F(ParallaxTest, KeyboardRestPointIsTheMiddleOfTheVisibleAreaOnWideScreens) {
    AccController::classState().useKeyboard = true;
    setScreen(1366, 768);  // margin 107: the pointer moves over [0, 1152]
    make();
    FakeUpdater updater;
    acc->addUpdater(&updater);
    // The visible width is 1366 - 2 * 107 = 1152 and its middle is 576. Resting at the screen's
    // 683 would read as a constant tilt to the right.
    EXPECT_EQ(acc->simulatedPointer().x, 683 - 107);
    runtime.runFrames(60);
    EXPECT_TRUE(updater.points.empty());  // at rest nothing moves
    EXPECT_EQ(acc->rawSample().x, 0);

    for (int key : {rt::Keys::RIGHT, rt::Keys::LEFT}) {
        stage().keyDown(key);
        runtime.runFrames(200);
        stage().keyUp(key);
        const double sign = key == rt::Keys::RIGHT ? 1 : -1;
        EXPECT_EQ(acc->simulatedPointer().x, key == rt::Keys::RIGHT ? 1152 : 0);
        // Either edge gives the full tilt of 0.3.
        EXPECT_NEAR(acc->rawSample().x, 0.3 * sign, 1e-12);
        // Multiplying by the sign folds the left side onto the right, so one pair of bounds serves
        // both keys.
        EXPECT_GT(updater.vo->point.x * sign, 81);  // within a pixel of the wide limit
        EXPECT_LT(updater.vo->point.x * sign, 82);
    }
}

TEST_F(ParallaxTest, KeysAreWatchedOnlyWhileOn) {
    AccController::classState().useKeyboard = true;
    make();
    stage().keyDown(rt::Keys::RIGHT);
    stage().keyUp(rt::Keys::RIGHT);
    EXPECT_EQ(acc->keyDirection(), 0);
    stage().keyDown(rt::Keys::RIGHT);  // still off: not seen

    FakeUpdater updater;
    acc->addUpdater(&updater);
    // The key is physically down, but its press came before the listening began, so it does not
    // count as held.
    EXPECT_EQ(acc->keyDirection(), 0);
    stage().keyDown(rt::Keys::RIGHT);
    EXPECT_EQ(acc->keyDirection(), 1);
    // Off with the key held: the release goes unseen, so the key is forgotten.
    acc->removeUpdater(&updater);
    stage().keyUp(rt::Keys::RIGHT);
    acc->addUpdater(&updater);
    // If the direction survived the pause, the pointer would drift right with no key pressed, and
    // LEFT below would be ignored as a second key.
    EXPECT_EQ(acc->keyDirection(), 0);
    runtime.runFrames(5);
    EXPECT_EQ(acc->simulatedPointer().x, 512);
    stage().keyDown(rt::Keys::LEFT);
    EXPECT_EQ(acc->keyDirection(), -1);
}

TEST_F(ParallaxTest, UpdatersSwitchTheControllerOnAndOff) {
    make(true);
    FakeUpdater a, b;
    acc->removeUpdater(&a);  // before the first add: nothing at all
    EXPECT_FALSE(acc->useAccelerometer());

    acc->addUpdater(&a);
    // Adding the same updater twice counts once, so a single removal is enough to take it out.
    acc->addUpdater(&a);
    EXPECT_EQ(acc->updatersCount(), 1);
    EXPECT_TRUE(acc->useAccelerometer());
    EXPECT_EQ(FrameTicker::getInstance().listenersCount(), 1);
    EXPECT_TRUE(scripted->hasEventListener(rt::AccelerometerEvent::UPDATE));
    EXPECT_EQ(acc->toString(), "[ ACCELEROMETER CONTROLLER ]\n\tuse: true\n\tupdaters: [object FakeUpdater]");

    acc->addUpdater(&b);
    acc->removeUpdater(&a);
    // Leaving one updater of two keeps the controller on; it goes off with the last one, giving up
    // both the frame and the accelerometer listener.
    EXPECT_TRUE(acc->useAccelerometer());
    acc->removeUpdater(&b);
    EXPECT_FALSE(acc->useAccelerometer());
    EXPECT_EQ(FrameTicker::getInstance().listenersCount(), 0);
    EXPECT_FALSE(scripted->hasEventListener(rt::AccelerometerEvent::UPDATE));
    EXPECT_EQ(acc->toString(), "[ ACCELEROMETER CONTROLLER ]\n\tuse: false\n\tupdaters: ");

    // Off: readings and frames change nothing.
    feed(0.3, 30);
    runtime.advance(1000);
    EXPECT_EQ(acc->filteredSample().x, 0);
    EXPECT_TRUE(a.points.empty());

    // The device shell may switch it off and on around a suspend; the samples are kept.
    acc->addUpdater(&a);
    // No new reading is fed: the one given while the controller was off arrives now that it
    // listens again.
    runtime.advance(500);
    const double filtered = acc->filteredSample().x;
    EXPECT_GT(filtered, 0);
    acc->setUseAccelerometer(false);
    // Repeated switching to the same state must be harmless. The updater stays registered
    // meanwhile, so this switch is separate from the updater list.
    acc->setUseAccelerometer(false);
    runtime.advance(500);
    EXPECT_EQ(acc->filteredSample().x, filtered);
    acc->setUseAccelerometer(true);
    EXPECT_EQ(acc->filteredSample().x, filtered);
    acc->removeUpdater(&a);
}

TEST_F(ParallaxTest, AnUpdaterDestroyedWithoutLeavingIsDroppedAndTheLastSwitchesTheControllerOff) {
    make(true);
    FakeUpdater stays;
    auto gone = std::make_unique<FakeUpdater>();
    acc->addUpdater(gone.get());
    acc->addUpdater(&stays);
    // The count drops at once, before any frame runs. The frames that follow must not call through
    // the pointer to the destroyed updater.
    gone.reset();
    EXPECT_EQ(acc->updatersCount(), 1);
    feed(0.3, 30);
    runtime.advance(500);
    EXPECT_FALSE(stays.points.empty());
    EXPECT_TRUE(acc->useAccelerometer());

    auto last = std::make_unique<FakeUpdater>();
    acc->removeUpdater(&stays);
    acc->addUpdater(last.get());
    last.reset();
    // Switching off after the last updater is destroyed is checked once frames have run, not
    // straight after the destruction.
    runtime.advance(100);
    EXPECT_FALSE(acc->useAccelerometer());
    EXPECT_EQ(FrameTicker::getInstance().listenersCount(), 0);
    EXPECT_FALSE(scripted->hasEventListener(rt::AccelerometerEvent::UPDATE));
}

TEST_F(ParallaxTest, AnUpdaterLeavingDuringItsUpdateStopsTheController) {
    make();
    struct Leaving : FakeUpdater {
        AccController* acc = nullptr;
        void update(const std::string& type, const std::shared_ptr<IVO>& record) override {
            FakeUpdater::update(type, record);
            // Removes the updater from the list while the controller is still going through it.
            // The one after it must not be skipped in that frame.
            acc->removeUpdater(this);
        }
    } leaving;
    leaving.acc = acc.get();
    FakeUpdater after;
    acc->addUpdater(&leaving);
    acc->addUpdater(&after);
    stage().pointerMove(1000, 384);
    // One frame is enough: the first step is far over a pixel, so both updaters are called.
    runtime.runFrames(1);
    EXPECT_EQ(leaving.points.size(), 1u);
    EXPECT_EQ(after.points.size(), 1u);
    runtime.runFrames(10);
    EXPECT_EQ(leaving.points.size(), 1u);
    EXPECT_GT(after.points.size(), 1u);
    acc->removeUpdater(&after);
}

// The layer goes against the point sideways and with it vertically: for factor 2 and point (10,
// 5), x = 100 - 20 = 80 and y = 50 + 10 = 60. A negative factor passed to init is not taken over,
// so the new object's zero holds the layer still.
TEST_F(ParallaxTest, PerspectiveObjectMovesItsReferenceByThePointTimesItsFactor) {
    struct Case {
        double factor;  // -1: init keeps the factor of a new object (0)
        rt::Point expected;
    };
    const Case cases[] = {{2, {100 - 20, 50 + 10}},
                          {0.5, {100 - 5, 50 + 2.5}},
                          {0, {100, 50}},
                          {-3, {100, 50}},
                          {-1, {100, 50}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        auto layer = rt::make<rt::Sprite>();
        layer->setName("warstwa");
        layer->setX(100);
        layer->setY(50);
        PerspectiveObject po;
        po.init(layer, c.factor);
        EXPECT_EQ(po.referenceName, "warstwa");
        EXPECT_EQ(po.startPoint, (rt::Point{100, 50}));
        po.update({10, 5});
        po.update({10, 5});  // relative to the start, not cumulative
        EXPECT_EQ(layer->x(), c.expected.x);
        EXPECT_EQ(layer->y(), c.expected.y);
    }
}

TEST_F(ParallaxTest, PerspectiveObjectInitKeepsItsFactorAndDisposeForgets) {
    auto layer = rt::make<rt::Sprite>();
    PerspectiveObject po;
    po.setMnoznik(2);
    po.init(layer);
    EXPECT_EQ(po.mnoznik(), 2);
    po.update({-5, 0});
    // The layer starts at 0, so a point of -5 times 2 moves it to 0 + 10.
    EXPECT_EQ(layer->x(), 10);
    po.dispose();
    EXPECT_FALSE(po.reference);
    EXPECT_EQ(po.referenceName, "");
    EXPECT_EQ(po.mnoznik(), 0);
    EXPECT_FALSE(po.startPoint);
    // With the reference gone the call does nothing, and the layer stays where the last update
    // left it instead of returning to its start.
    po.update({100, 100});
    EXPECT_EQ(layer->x(), 10);
}

}  // namespace
