// External screens: making a screen by id, the slides and the order of their reports, the
// screens that wait for their own initialisation notice, hiding and releasing during a slide,
// and ids without a screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/control/ExternalScreenController.h"
#include "game/control/FrameController.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/kit/kit_fixture.h"
#include "game/model/GameModel.h"
#include "game/model/ScreenSize.h"
#include "game/view/ProgramClasses.h"
#include "game/view/ScreenCore.h"
#include "game/view/screens/credits/CreditsCore.h"
#include "game/view/screens/external/ShowcaseCore.h"
#include "runtime/core/runtime.h"
#include "runtime/movie/class_space.h"

namespace {

using namespace tovina;

// A screen that writes its hooks (and, at init, whether it is on the layer) into one list.
class HookScreen : public ScreenCore {
  public:
    static constexpr const char* CLASS_NAME = "ExternalScreensTest_HookScreen";
    // Static, so a test reaches every HookScreen without holding the object the controller made.
    static inline std::function<void(const std::string&)> onHook;
    // The newest instance. It does not own the screen, and the destructor clears it only when it
    // still points at the dying object, so a late end of an older screen leaves the newer one
    // reachable.
    static inline HookScreen* last = nullptr;

    HookScreen() { last = this; }
    ~HookScreen() override {
        if (last == this) last = nullptr;
    }
    // The parent is read at the moment of the call, so the text tells whether the controller put
    // the screen on the layer before or after init().
    void init() override { hook(parent() ? "init (on the layer)" : "init"); }
    void start() override { hook("start"); }
    void freeze() override { hook("freeze"); }
    void restore() override { hook("restore"); }
    // The hook is written before the base class cleans up, so "dispose" comes ahead of anything
    // that ScreenCore::dispose() sets off.
    void dispose() override {
        hook("dispose");
        ScreenCore::dispose();
    }
    void sendInited() { inited(); }

  private:
    void hook(const std::string& name) {
        if (onHook) onHook(name);
    }
};

class ExternalScreensTest : public kit_test::KitTest {
  protected:
    ExternalScreensTest() : model(GameModel::getInstance()), bus(GameDispatcher::getInstance()) {
        ProgramClasses::registerAll();
        // Registered under its own name so that classByName() can find it; the tests then put it
        // in the place of a game, the credits or the showcase.
        ProgramClasses::add<HookScreen>(HookScreen::CLASS_NAME);
        FrameController::getInstance().init(stage());
        ScreenSize::classState().width = 1366;
        ScreenSize::update();
        // show(1) makes the class held here, so id 1 gives a HookScreen in these tests.
        model.game_1 = GameModel::classByName(HookScreen::CLASS_NAME);
        stage().addChild(layer);
        controller = std::make_shared<ExternalScreenController>(bus);
        controller->setScreenContainer(layer);
        // Bus events go into the same list as the screen hooks, which lets one comparison check
        // their order relative to each other.
        for (const char* type :
             {GameEvent::BLOCK_NAVIGATION, GameEvent::UNBLOCK_NAVIGATION, "exVisible", "exHidden"})
            bus.addEventListener(type, [this](rt::Event& e) { events.push_back(e.type()); });
        HookScreen::onHook = [this](const std::string& name) { events.push_back(name); };
    }
    // The callback captures this fixture and is static, so it would outlive it. It is cleared
    // before the members go, because events is destroyed first and a late hook from a screen must
    // not write to it.
    ~ExternalScreensTest() override { HookScreen::onHook = nullptr; }

    // The credits and the showcase as screens that report their initialisation when told to.
    void waitingHooks() {
        model.credits = GameModel::classByName(HookScreen::CLASS_NAME);
        model.showcase = GameModel::classByName(HookScreen::CLASS_NAME);
    }
    // Hands over the list and leaves it empty, so each check covers only what happened since the
    // last take().
    std::vector<std::string> take() { return std::exchange(events, {}); }

    GameModel& model;
    GameDispatcher& bus;
    rt::ClassSpace space;
    std::shared_ptr<rt::Sprite> layer = rt::make<rt::Sprite>();
    std::shared_ptr<ExternalScreenController> controller;
    std::vector<std::string> events;  // bus reports and screen hooks, in order
};

using Strings = std::vector<std::string>;

TEST_F(ExternalScreensTest, AGameIsOnTheLayerAtOnceAndStartsAfterItsReports) {
    controller->show(1);
    auto screen = controller->screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->parent(), layer.get());
    EXPECT_EQ(screen->x(), ScreenSize::position().x);
    EXPECT_EQ(screen->y(), -768);  // just above the visible area
    // "(on the layer)" proves that the screen is added before init() runs. The outer parentheses
    // are needed because the macro would otherwise split its arguments at the comma inside the
    // braces.
    EXPECT_EQ(take(), (Strings{"blockNavigation", "init (on the layer)"}));

    // Part of the slide: the screen has moved, but no report is due until it ends.
    runtime.advance(250);
    EXPECT_GT(screen->y(), -768);
    EXPECT_EQ(take(), Strings{});
    // 550 ms in all, enough to finish the slide. Navigation is unblocked first, then "exVisible"
    // goes out, and the screen starts last.
    runtime.advance(300);
    EXPECT_EQ(screen->y(), 0);
    EXPECT_EQ(take(), (Strings{"unblockNavigation", "exVisible", "start"}));
}

TEST_F(ExternalScreensTest, CreditsAndShowcaseSlideInOnlyOnceTheyReport) {
    waitingHooks();
    for (int id : {3, 4}) {
        SCOPED_TRACE(id);
        controller->show(id);
        auto screen = controller->screen();
        ASSERT_NE(screen, nullptr);
        // Plain "init" means the screen had no parent then, unlike the game in the test above.
        EXPECT_EQ(take(), (Strings{"blockNavigation", "init"}));
        // Longer than a whole slide, so time alone cannot be what brings the screen in.
        runtime.advance(1000);
        EXPECT_EQ(screen->parent(), nullptr);  // nothing added yet
        EXPECT_EQ(take(), Strings{});

        HookScreen::last->sendInited();
        EXPECT_EQ(screen->parent(), layer.get());
        EXPECT_EQ(screen->y(), -768);
        HookScreen::last->sendInited();  // a second notice changes nothing
        runtime.advance(550);
        EXPECT_EQ(take(), (Strings{"unblockNavigation", "exVisible", "start"}));
        // Released before the next id, and the "dispose" it writes is thrown away, so the second
        // pass starts with an empty layer and an empty list.
        controller->disposeScreen();
        take();
    }
}

TEST_F(ExternalScreensTest, CreditsWithoutArtworkReportOnceThePicturesSettleTheShowcaseAtOnce) {
    // No pack here: the pictures fail, and the credits still report on the frame after.
    controller->show(3);
    auto credits = controller->screen();
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->parent(), nullptr);
    // Steps up to ten frames of 34 ms and stops at the first one that finds the credits on the
    // layer, so the slide timed below starts from a known point.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 10 && !credits->parent(); ++i) runtime.advance(34);
        return credits->parent() == layer.get();
    }());
    runtime.advance(550);
    // No hook names appear, because the credits here are not a HookScreen.
    EXPECT_EQ(take(), (Strings{"blockNavigation", "unblockNavigation", "exVisible"}));
    controller->disposeScreen();

    // No time passes between show() and the check of the parent: unlike the credits, the showcase
    // waits for nothing.
    controller->show(4);
    EXPECT_EQ(controller->screen()->parent(), layer.get());
    runtime.advance(550);
    EXPECT_EQ(take(), (Strings{"blockNavigation", "unblockNavigation", "exVisible"}));
    controller->disposeScreen();
}

TEST_F(ExternalScreensTest, HideDuringTheSlideInSlidesBackFromWhereItWas) {
    controller->show(1);
    auto screen = controller->screen();
    runtime.advance(250);
    take();
    const double y = screen->y();
    controller->hide();
    // The screen is frozen before the bus hears of the block. This block is a second one, as the
    // slide-in was cut off before it could unblock.
    EXPECT_EQ(take(), (Strings{"freeze", "blockNavigation"}));
    runtime.advance(100);
    EXPECT_LT(screen->y(), y);  // up from where the slide-in stopped
    runtime.advance(300);
    // At 400 ms the way back still runs, although the screen had not come all the way in; the next
    // 150 ms bring it to its end.
    EXPECT_EQ(take(), Strings{});
    runtime.advance(150);
    EXPECT_EQ(take(), (Strings{"unblockNavigation", "exHidden"}));  // never "exVisible"
    EXPECT_EQ(screen->y(), -768);
    EXPECT_EQ(screen->parent(), layer.get());  // kept until it is released
}

TEST_F(ExternalScreensTest, HideWhileTheScreenGetsReadyKeepsItOffTheLayer) {
    waitingHooks();
    controller->show(3);
    controller->hide();
    // The notice arrives after hide() and must not put the screen on the layer or start a
    // slide-in.
    HookScreen::last->sendInited();
    runtime.advance(600);
    EXPECT_EQ(controller->screen()->parent(), nullptr);
    // The first two entries come from show(), the next two from hide(), the last two from the end
    // of the slide-out. "start" and "exVisible" are absent.
    EXPECT_EQ(take(), (Strings{"blockNavigation", "init", "freeze", "blockNavigation", "unblockNavigation",
                               "exHidden"}));
}

TEST_F(ExternalScreensTest, ShowWhileAScreenIsHeldReleasesTheOldOneSilently) {
    controller->show(1);
    runtime.advance(600);
    // Holding the old screen keeps its memory in use, so the new one cannot get the same address
    // and the comparison below is meaningful.
    auto old = controller->screen();
    take();
    controller->show(1);
    EXPECT_EQ(old->parent(), nullptr);
    EXPECT_NE(controller->screen(), old);
    // The old screen gets only "dispose", without "freeze" or "exHidden", and it goes before the
    // new one is announced.
    EXPECT_EQ(take(), (Strings{"dispose", "blockNavigation", "init (on the layer)"}));
}

TEST_F(ExternalScreensTest, IdsWithoutAScreenDoNothing) {
    controller->show(1);
    runtime.advance(600);
    auto held = controller->screen();
    take();
    model.game_2 = nullptr;  // tic-tac-toe is not in this edition
    // Id 2 has its class taken away above; 0, 5 and -1 match no screen.
    for (int id : {2, 0, 5, -1}) {
        SCOPED_TRACE(id);
        controller->show(id);
        // Long enough for a whole slide, so a report that came late would be caught as well.
        runtime.advance(600);
        EXPECT_EQ(take(), Strings{});
        EXPECT_EQ(controller->screen(), held);
        EXPECT_EQ(layer->numChildren(), 1);
    }
    // A class that makes no screen.
    model.game_1 = GameModel::classByName("NoSuchClass");
    controller->show(1);
    EXPECT_EQ(take(), Strings{});
    // The id is valid but its class cannot be made, and the held screen survives: it is not given
    // up for a screen that fails.
    EXPECT_EQ(controller->screen(), held);
}

TEST_F(ExternalScreensTest, HideWithoutAScreenStillEndsItsSlide) {
    model.game_2 = nullptr;
    controller->show(2);
    controller->hide();
    // No "freeze", as there is no screen to pass it to, but the block is still sent.
    EXPECT_EQ(take(), Strings{"blockNavigation"});
    // With nothing to move, one frame ends the slide, so whoever waits for "exHidden" is not left
    // waiting.
    runtime.stepFrame();
    EXPECT_EQ(take(), (Strings{"unblockNavigation", "exHidden"}));
}

TEST_F(ExternalScreensTest, AReleaseDuringASlideDropsItsReport) {
    struct Case {
        const char* name;
        std::function<void()> release;
    };
    // The lambdas read the controller member when they are called, so each acts on the controller
    // made in its own pass.
    const Case cases[] = {
        {"disposeScreen", [this] { controller->disposeScreen(); }},
        {"dispose", [this] { controller->dispose(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each case, so neither depends on what the other release left
        // behind.
        controller = std::make_shared<ExternalScreenController>(bus);
        controller->setScreenContainer(layer);
        controller->show(1);
        runtime.advance(200);
        take();
        c.release();
        EXPECT_EQ(take(), Strings{"dispose"});
        EXPECT_EQ(layer->numChildren(), 0);
        // Goes past the time at which the slide would have ended; neither "unblockNavigation" nor
        // "exVisible" may follow.
        runtime.advance(600);
        EXPECT_EQ(take(), Strings{});
    }
}

TEST_F(ExternalScreensTest, FreezeAndRestorePassOnAndTheShellMayReleaseTheControllerAtTheEnd) {
    controller->show(1);
    runtime.advance(600);
    take();
    controller->freeze();
    controller->restore();
    EXPECT_EQ(take(), (Strings{"freeze", "restore"}));

    // As the shell does on "exHidden": the controller is released and forgotten.
    bus.addEventListener("exHidden", [this](rt::Event&) {
        // Runs inside the controller's own dispatch and drops the fixture's reference to it, so
        // the controller must get through the rest of its slide end after this call.
        controller->dispose();
        controller.reset();
    });
    // Taken now, because the controller pointer is null by the time the screen's parent is
    // checked.
    auto screen = controller->screen();
    controller->hide();
    runtime.advance(600);
    EXPECT_EQ(controller, nullptr);
    // "exHidden" stands before "dispose" because the recording listener was added in the
    // constructor, ahead of the one that releases the controller.
    EXPECT_EQ(take(), (Strings{"freeze", "blockNavigation", "unblockNavigation", "exHidden", "dispose"}));
    EXPECT_EQ(screen->parent(), nullptr);
}

}  // namespace
