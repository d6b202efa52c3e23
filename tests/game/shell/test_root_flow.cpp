// The shell's state machine with its real components: start-up through the intro, the title
// screen to screen 1 through the cutscene and back, the direction rules of the cutscene, where a
// step may lead, deactivation in the middle of a screen change and in a cutscene, and the
// narration of a screen and a cutscene under the index and in the background.
#include "game/control/ScreenController.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/model/GameModel.h"
#include "game/params/FPSParams.h"
#include "game/params/GameStates.h"
#include "game/view/components/Cutscene.h"
#include "game/view/components/NavigationContainer.h"
#include "root_fixture.h"

namespace shell_test {
namespace {

using tovina::GameDispatcher;
using tovina::GameEvent;
using tovina::GameModel;
using tovina::GameStates;

void send(const char* type) {
    GameEvent e(type);
    GameDispatcher::getInstance().dispatchEvent(e);
}

int busCount(const World& w, std::size_t from, const std::string& type) {
    int n = 0;
    for (auto& r : w.since(from, "bus")) n += r.fields.value("type", "") == type;
    return n;
}

class Flow : public ::testing::Test {
  protected:
    // Waits for the shell to settle on a screen (navigation unblocked, state MENU or SCREEN).
    bool settle(double maxMs = 20000) {
        return w.advanceUntil(
            [&] {
                const tovina::GameState s = w.root->state();
                return !w.root->navigationBlocked() && (s == GameStates::MENU || s == GameStates::SCREEN);
            },
            maxMs);
    }
    bool inCutscene(double maxMs = 20000) {
        return w.advanceUntil(
            [&] { return w.root->state() == GameStates::CUTSCENE && !w.root->navigationBlocked(); }, maxMs);
    }
    int screenIndex() { return GameModel::getInstance().config->screenIndex(); }

    World w;
};

TEST_F(Flow, StartUpWritesTheStatesInOrderAndTheBusIsDeafUntilTheIntroEnds) {
    w.boot();
    ASSERT_TRUE(w.advanceUntil([&] { return w.root->state() == GameStates::INTRO; }, 10000));
    const auto m = w.mark();
    send(GameEvent::STEP_NEXT);
    send(GameEvent::SHOW_INDEX);
    EXPECT_EQ(busCount(w, m, GameEvent::BLOCK_NAVIGATION), 0);
    EXPECT_EQ(w.root->state(), GameStates::INTRO);
    ASSERT_TRUE(settle(60000));
    auto writes = w.of("state");
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].fields, (nlohmann::json{{"from", 0}, {"to", 0}}));
    EXPECT_EQ(writes[1].fields, (nlohmann::json{{"from", 0}, {"to", 1}}));
    EXPECT_EQ(writes[2].fields, (nlohmann::json{{"from", 1}, {"to", 2}}));
    EXPECT_EQ(w.stage().frameRate(), tovina::FPSParams::classState().max);
    EXPECT_EQ(w.root->intro(), nullptr) << "the intro is released at its end";
    // The layers, bottom to top: story screen, star bar, cutscene, navigation bar.
    auto& layers = *GameModel::getInstance().containers;
    ASSERT_EQ(layers.numChildren(), 4);
    EXPECT_EQ(layers.getChildAt(0), w.root->screenContainer());
    EXPECT_EQ(layers.getChildAt(1), w.root->starsBarContainer());
    EXPECT_EQ(layers.getChildAt(2), w.root->cutsceneContainer());
    EXPECT_EQ(layers.getChildAt(3).get(),
              static_cast<rt::DisplayObject*>(w.root->navigationContainer().get()));
    EXPECT_EQ(layers.parent(), w.root.get());
}

TEST_F(Flow, TitleToScreenOneThroughTheCutsceneAndBackWithTheBackKey) {
    ASSERT_TRUE(w.bootToTitle());
    ASSERT_TRUE(settle());
    ASSERT_EQ(screenIndex(), 0);

    // Next on the title: blocked at once, the cutscene one frame later.
    auto m = w.mark();
    send(GameEvent::STEP_NEXT);
    EXPECT_EQ(busCount(w, m, GameEvent::BLOCK_NAVIGATION), 1);
    EXPECT_EQ(w.root->state(), GameStates::MENU);
    w.runtime.runFrames(1);
    EXPECT_EQ(w.root->state(), GameStates::CUTSCENE);
    ASSERT_TRUE(inCutscene());
    EXPECT_EQ(busCount(w, m, GameEvent::UNBLOCK_NAVIGATION), 1);

    // Next again: the direction it came by leads on to screen 1.
    m = w.mark();
    send(GameEvent::STEP_NEXT);
    EXPECT_EQ(screenIndex(), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w.root->state(), GameStates::SCREEN);
    EXPECT_EQ(w.root->prevState(), GameStates::SCREEN) << "the state was written twice with the same value";
    EXPECT_EQ(busCount(w, m, GameEvent::BLOCK_NAVIGATION), 2);
    EXPECT_EQ(busCount(w, m, GameEvent::UNBLOCK_NAVIGATION), 1);
    ASSERT_TRUE(w.root->cutscene());
    EXPECT_EQ(w.root->cutscene()->parent(), nullptr) << "the cutscene left its layer";

    // Back on screen 1 leads into the previous cutscene; Back again returns to the title.
    m = w.mark();
    EXPECT_FALSE(w.stage().keyDown(rt::Keys::BACK));
    EXPECT_EQ(busCount(w, m, GameEvent::BLOCK_NAVIGATION), 1);
    EXPECT_FALSE(w.stage().keyDown(rt::Keys::BACK)) << "a second Back during the transition";
    EXPECT_EQ(busCount(w, m, GameEvent::BLOCK_NAVIGATION), 1) << "does nothing";
    ASSERT_TRUE(inCutscene());
    w.stage().keyDown(rt::Keys::BACK);
    EXPECT_EQ(screenIndex(), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w.root->state(), GameStates::MENU);
    EXPECT_EQ(w.exits, 0);
}

TEST_F(Flow, TheOtherDirectionReturnsToTheScreenTheCutsceneCameFrom) {
    ASSERT_TRUE(w.bootToTitle());
    ASSERT_TRUE(settle());
    send(GameEvent::STEP_NEXT);
    ASSERT_TRUE(inCutscene());
    send(GameEvent::STEP_PREV);
    EXPECT_EQ(screenIndex(), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w.root->state(), GameStates::MENU);
    EXPECT_EQ(w.root->prevState(), GameStates::MENU);
}

TEST_F(Flow, StepsDuringAScreenChangeAreIgnored) {
    ASSERT_TRUE(w.bootToTitle());
    ASSERT_TRUE(settle());
    send(GameEvent::STEP_NEXT);
    ASSERT_TRUE(inCutscene());
    send(GameEvent::STEP_NEXT);
    send(GameEvent::STEP_NEXT);  // while the hands take the cutscene away
    w.runtime.runFrames(3);
    send(GameEvent::STEP_NEXT);
    EXPECT_EQ(screenIndex(), 1) << "one step only";
    ASSERT_TRUE(settle());
    EXPECT_EQ(screenIndex(), 1);
}

TEST_F(Flow, AStepOverTheOpenIndexDoesNotBlockTheNavigation) {
    ASSERT_TRUE(w.bootToTitle());
    ASSERT_TRUE(settle());
    w.stage().keyDown(rt::Keys::MENU);
    ASSERT_TRUE(w.advanceUntil(
        [&] { return w.root->state() == GameStates::INDEX && !w.root->navigationBlocked(); }, 10000));
    // The index sits directly below the navigation bar.
    auto& layers = *GameModel::getInstance().containers;
    ASSERT_TRUE(w.root->screenIndex());
    EXPECT_EQ(layers.getChildIndex(w.root->screenIndex().get()) + 1,
              layers.getChildIndex(w.root->navigationContainer().get()));
    const auto m = w.mark();
    send(GameEvent::STEP_NEXT);  // a button of the screen underneath
    send(GameEvent::STEP_PREV);
    EXPECT_EQ(busCount(w, m, GameEvent::BLOCK_NAVIGATION), 0);
    EXPECT_FALSE(w.root->navigationBlocked());
    w.stage().keyDown(rt::Keys::MENU);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w.root->state(), GameStates::MENU);
}

TEST_F(Flow, DeactivationInTheCutsceneFreezesNoScreenAndTheFlowGoesOn) {
    ASSERT_TRUE(w.bootToTitle());
    ASSERT_TRUE(settle());
    send(GameEvent::STEP_NEXT);
    ASSERT_TRUE(inCutscene());
    w.platform.device->deactivate();
    w.runtime.advance(2000);
    w.platform.device->activate();
    send(GameEvent::STEP_NEXT);
    ASSERT_TRUE(settle());
    EXPECT_EQ(screenIndex(), 1);
    // And on the running screen: frozen at deactivation, running again after activation.
    auto& vo = w.root->screenController()->vo();
    ASSERT_TRUE(vo);
    EXPECT_EQ(vo->state(), tovina::ScreenState::ACTIVE);
    w.platform.device->deactivate();
    EXPECT_EQ(vo->state(), tovina::ScreenState::FROZEN);
    w.platform.device->activate();
    EXPECT_EQ(vo->state(), tovina::ScreenState::ACTIVE);
}

// The screen's and the cutscene's narration, 750 ms after they are shown: the index over them
// does not hold it, the background does until the return.
class NarrationFlow : public Flow {
  protected:
    std::vector<double> narrations(std::size_t from, const std::string& name) {
        std::vector<double> at;
        for (auto& r : w.since(from, "bus"))
            if (r.fields.value("type", "") == "GSE.playSound" && r.fields.value("group", "") == "lector" &&
                r.fields.value("name", "") == name)
                at.push_back(r.t);
        return at;
    }
    // Screen 1, just arrived (its narration asked for); the time it arrived.
    double arriveOnScreenOne() {
        EXPECT_TRUE(w.bootToTitle());
        EXPECT_TRUE(settle());
        send(GameEvent::STEP_NEXT);
        EXPECT_TRUE(inCutscene());
        send(GameEvent::STEP_NEXT);
        EXPECT_TRUE(settle());
        EXPECT_EQ(screenIndex(), 1);
        return w.of("state").back().t;  // SCREEN, written as the cutscene has slid out
    }
};

TEST_F(NarrationFlow, TheIndexOpenedBeforeTheScreensNarrationDoesNotCancelIt) {
    const auto m = w.mark();
    const double arrived = arriveOnScreenOne();
    w.runtime.advance(200);
    w.stage().keyDown(rt::Keys::MENU);
    ASSERT_EQ(w.root->state(), GameStates::INDEX);
    w.runtime.advance(300);
    w.stage().keyDown(rt::Keys::MENU);
    w.runtime.advance(2000);
    EXPECT_EQ(narrations(m, "01"), (std::vector<double>{arrived + 750}));
}

TEST_F(NarrationFlow, TheScreensNarrationDueInTheBackgroundStartsAtTheReturn) {
    const auto m = w.mark();
    arriveOnScreenOne();
    w.runtime.advance(200);
    w.platform.device->deactivate();
    w.runtime.advance(3000);
    EXPECT_TRUE(narrations(m, "01").empty()) << "none in the background";
    w.platform.device->activate();
    const double back = w.runtime.now();
    w.runtime.advance(2000);
    EXPECT_EQ(narrations(m, "01"), (std::vector<double>{back}));
}

TEST_F(NarrationFlow, ACutsceneIsFrozenInTheBackgroundAndItsNarrationWaitsForTheReturn) {
    ASSERT_TRUE(w.bootToTitle());
    ASSERT_TRUE(settle());
    send(GameEvent::STEP_NEXT);
    ASSERT_TRUE(inCutscene());  // just shown: the narration is still to come
    const auto& cutscene = w.root->cutscene();
    ASSERT_TRUE(cutscene);
    const auto m = w.mark();
    w.platform.device->deactivate();
    EXPECT_TRUE(cutscene->frozen());
    w.runtime.advance(5000);
    EXPECT_TRUE(narrations(m, "c00").empty()) << "none in the background";
    w.platform.device->activate();
    EXPECT_FALSE(cutscene->frozen());
    const double back = w.runtime.now();
    w.runtime.advance(2000);
    EXPECT_EQ(narrations(m, "c00"), (std::vector<double>{back}));

    send(GameEvent::SHOW_INDEX);
    ASSERT_EQ(w.root->state(), GameStates::INDEX);
    EXPECT_TRUE(cutscene->frozen());
    w.platform.device->deactivate();
    w.platform.device->activate();
    EXPECT_TRUE(cutscene->frozen()) << "the index still holds it";
    ASSERT_TRUE(w.advanceUntil([&] { return !w.root->navigationBlocked(); }, 3000));
    send(GameEvent::SHOW_INDEX);
    EXPECT_EQ(w.root->state(), GameStates::CUTSCENE);
    EXPECT_FALSE(cutscene->frozen());
}

TEST_F(NarrationFlow, TheCutscenesNarrationPlaysBehindTheIndex) {
    ASSERT_TRUE(w.bootToTitle());
    ASSERT_TRUE(settle());
    const auto m = w.mark();
    send(GameEvent::STEP_NEXT);
    ASSERT_TRUE(inCutscene());
    const double shown = w.runtime.now();
    w.runtime.advance(200);
    send(GameEvent::SHOW_INDEX);
    ASSERT_EQ(w.root->state(), GameStates::INDEX);
    ASSERT_TRUE(w.root->cutscene()->frozen());
    w.runtime.advance(2000);
    EXPECT_EQ(w.root->state(), GameStates::INDEX);
    EXPECT_EQ(narrations(m, "c00"), (std::vector<double>{shown + 750}));
}

// Where a step from a screen leads: the nearest screen with a class that way; next stops at the
// last story screen of the edition; no step leads to an empty slot.
TEST(StepTargets, NearestFilledSlotInTheDirection) {
    World w(withClassMovie(classMovie({"GameScreen_03_i2"})));
    auto* probe = &w.boot();
    ASSERT_TRUE(w.advanceUntil([&] { return w.traceLine("+ ANDROID INIT") != nullptr; }, 10000));
    struct Case {
        int from, direction, expected;
    } cases[] = {
        {0, tovina::CoreView::NEXT, 1},  {1, tovina::CoreView::PREV, 0},  {0, tovina::CoreView::PREV, -1},
        {2, tovina::CoreView::NEXT, 4},  {4, tovina::CoreView::PREV, 2},  {6, tovina::CoreView::NEXT, 7},
        {7, tovina::CoreView::NEXT, -1}, {20, tovina::CoreView::PREV, 7}, {20, tovina::CoreView::NEXT, -1},
    };
    for (auto& c : cases)
        EXPECT_EQ(probe->stepTarget(c.from, c.direction), c.expected) << c.from << " dir " << c.direction;
}

}  // namespace
}  // namespace shell_test
