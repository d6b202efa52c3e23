// The index and the external screens inside the running shell: the credits slide in over the
// title screen and out again with previous; the index opens over the title screen, a choice
// builds the chosen screen and the index hides once it is ready, a screen missing from the demo
// brings up the offer of the full story, and a screen the class movie lacks closes the index.
#include <string>

#include "game/control/ExternalScreenController.h"
#include "game/events/ExternalScreenEvent.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/model/GameModel.h"
#include "game/model/ScreenSize.h"
#include "game/params/GameStates.h"
#include "game/view/buttons/SimpleTouchButton.h"
#include "game/view/components/Cutscene.h"
#include "game/view/components/NavigationContainer.h"
#include "game/view/components/ScreenIndex.h"
#include "root_fixture.h"
#include "runtime/render/image.h"

namespace shell_test {
namespace {

using tovina::ExternalScreenEvent;
using tovina::GameDispatcher;
using tovina::GameEvent;
using tovina::GameModel;
using tovina::GameStates;
using tovina::ScreenIndex;

// The Android root with the index and the external screens of this build.
class OverlayRoot : public TestRoot {
  protected:
    std::shared_ptr<rt::DisplayObject> makeScreenIndex() override { return rt::make<ScreenIndex>(); }
    std::shared_ptr<tovina::IExternalScreenController> makeExternalScreenController() override {
        return std::make_shared<tovina::ExternalScreenController>(*_dispatcher);
    }
};

// A class movie with the index's buttons.
std::string movieWithIndexButtons(std::string s = classMovie()) {
    const std::string buttons = R"(
  <symbol name="IndexButtonBox" kind="shape"><rect width="40" height="40" color="#CC3333"/></symbol>
  <symbol name="MusicButton" class="TwoFrameButton" kind="clip" frames="2"><place symbol="IndexButtonBox" name="skin"/></symbol>
  <symbol name="LectorButton" class="TwoFrameButton" kind="clip" frames="2"><place symbol="IndexButtonBox" name="skin"/></symbol>
  <symbol name="CloseIndexButton" class="CoreTapButton" kind="clip"><place symbol="IndexButtonBox" name="skin"/></symbol>
  <symbol name="ResetStarsButton" class="CoreTapButton" kind="clip"><place symbol="IndexButtonBox" name="skin"/></symbol>
  <symbol name="AppstoreIndexButton" class="CoreTapButton" kind="clip"><place symbol="IndexButtonBox" name="skin"/></symbol>
)";
    s.insert(s.rfind("</movie>"), buttons);
    return s;
}

class Overlays : public ::testing::Test {
  protected:
    explicit Overlays(std::string movie = classMovie())
        : w(withClassMovie(movieWithIndexButtons(std::move(movie)))) {
        for (const char* file : {ScreenIndex::URL_BLOCKED, ScreenIndex::URL_UNBLOCKED}) {
            rt::BitmapData picture(1152, 768, false, 0xFF3060A0);
            fs::create_directories((w.scratch.path() / file).parent_path());
            rt::savePng(picture, (w.scratch.path() / file).string());
        }
    }

    bool bootToTitle() {
        w.root = tovina::CoreView::create<OverlayRoot>();
        return settled(60000) && w.advanceUntil([&] { return !w.root->introCover(); }, 5000);
    }
    // The shell rests on a screen: navigation unblocked, state MENU or SCREEN.
    bool settled(double maxMs = 20000) {
        return w.advanceUntil(
            [&] {
                const tovina::GameState s = w.root->state();
                return !w.root->navigationBlocked() && (s == GameStates::MENU || s == GameStates::SCREEN);
            },
            maxMs);
    }
    bool inState(tovina::GameState state, double maxMs = 5000) {
        return w.advanceUntil([&] { return w.root->state() == state && !w.root->navigationBlocked(); },
                              maxMs);
    }
    void send(rt::Event& e) { GameDispatcher::getInstance().dispatchEvent(e); }
    std::vector<std::string> busSince(std::size_t m, const std::vector<std::string>& types) const {
        std::vector<std::string> out;
        for (auto& r : w.since(m, "bus")) {
            const std::string t = r.fields.value("type", "");
            if (std::find(types.begin(), types.end(), t) != types.end()) out.push_back(t);
        }
        return out;
    }
    void tap(rt::Point stagePoint) {
        // Device pixels equal design pixels on a 1024 by 768 screen.
        w.stage().pointerDown(stagePoint.x, stagePoint.y);
        w.stage().pointerUp(stagePoint.x, stagePoint.y);
    }

    World w;
};

TEST_F(Overlays, CreditsSlideInOverTheTitleAndOutWithPrevious) {
    ASSERT_TRUE(bootToTitle());
    ASSERT_EQ(w.root->state(), GameStates::MENU);
    auto& containers = *GameModel::getInstance().containers;
    const auto m = w.mark();

    ExternalScreenEvent show(ExternalScreenEvent::SHOW_SCREEN, 3);
    send(show);
    EXPECT_EQ(w.root->state(), GameStates::EXTERNAL_SCREEN);
    auto layer = w.root->externalScreenContainer();
    ASSERT_NE(layer, nullptr);
    // The credits lie above the star bar.
    EXPECT_EQ(containers.getChildIndex(layer.get()),
              containers.getChildIndex(w.root->starsBarContainer().get()) + 1);
    EXPECT_EQ(layer->numChildren(), 0);  // until the credits report their initialisation

    ASSERT_TRUE(inState(GameStates::EXTERNAL_SCREEN));
    ASSERT_EQ(layer->numChildren(), 1);
    EXPECT_EQ(layer->getChildAt(0)->y(), 0);
    EXPECT_EQ(w.root->screenContainer()->parent(), nullptr);  // the story is off the display
    EXPECT_EQ(busSince(m, {"blockNavigation", "unblockNavigation", "exVisible", "exHidden"}),
              (std::vector<std::string>{"blockNavigation", "unblockNavigation", "exVisible"}));
    // The bar shows previous for the external screen.
    auto prev = w.root->navigationContainer()->prevButton();
    ASSERT_TRUE(w.advanceUntil([&] { return prev->x() == prev->end.x && prev->y() == prev->end.y; }, 1000));

    const auto back = w.mark();
    const rt::Rect b = prev->getBounds(&w.stage());
    w.stage().pointerDown(b.x + b.width / 2, b.y + b.height / 2);
    w.stage().pointerUp(b.x + b.width / 2, b.y + b.height / 2);
    EXPECT_EQ(containers.getChildIndex(w.root->screenContainer().get()), 0);  // back at the bottom at once
    ASSERT_TRUE(settled(3000));
    EXPECT_EQ(w.root->state(), GameStates::MENU);
    EXPECT_EQ(busSince(back, {"stepPrev", "blockNavigation", "unblockNavigation", "exVisible", "exHidden"}),
              (std::vector<std::string>{"stepPrev", "blockNavigation", "blockNavigation", "unblockNavigation",
                                        "exHidden"}));  // the shell's block, then the slide's
    EXPECT_EQ(layer->numChildren(), 0);                 // the credits are released
}

TEST_F(Overlays, TheIndexOpensOverTheTitleAndAChoiceBuildsThatScreen) {
    ASSERT_TRUE(bootToTitle());
    const auto m = w.mark();
    GameEvent open(GameEvent::SHOW_INDEX);
    send(open);
    auto index = std::dynamic_pointer_cast<ScreenIndex>(w.root->screenIndex());
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(w.root->state(), GameStates::INDEX);
    ASSERT_TRUE(w.advanceUntil([&] { return index->listening(); }, 2000));
    EXPECT_EQ(index->y(), 0);
    EXPECT_FALSE(w.root->screenContainer()->visible());
    auto& containers = *GameModel::getInstance().containers;
    EXPECT_EQ(containers.getChildIndex(index.get()) + 1,
              containers.getChildIndex(w.root->navigationContainer().get()));  // right below the bar

    // Screen 9 is not in the demo: the offer of the full story; the index stays.
    tap({700, 300});
    EXPECT_FALSE(w.matching("dialog", {{"op", "show"}}).empty());
    EXPECT_EQ(w.root->state(), GameStates::INDEX);

    tap({300, 100});  // thumbnail 2: screen 1
    ASSERT_TRUE(settled(10000));
    EXPECT_EQ(GameModel::getInstance().config->screenIndex(), 1);
    EXPECT_EQ(w.root->state(), GameStates::SCREEN);
    EXPECT_TRUE(w.root->screenContainer()->visible());
    ASSERT_TRUE(w.advanceUntil([&] { return w.root->screenIndex() == nullptr; }, 2000));  // hidden, released
    EXPECT_EQ(index->parent(), nullptr);
    EXPECT_EQ(busSince(m, {"indexVisible", "newIndexSelected", "indexHidden", "csReady"}),
              (std::vector<std::string>{"indexVisible", "newIndexSelected", "indexHidden"}));  // no cutscene
}

// An edition whose class movie lacks screen 2.
class OverlaysWithoutScreen2 : public Overlays {
  protected:
    OverlaysWithoutScreen2() : Overlays(classMovie({"GameScreen_02_i2"})) {}
};

// Choosing the missing screen closes the index over what it was opened on, with a trace line, and
// the book goes on: navigation unblocked, the bar active, the next step taken.
TEST_F(OverlaysWithoutScreen2, ChoosingAScreenWithoutAClassClosesTheIndexAndTheBookGoesOn) {
    ASSERT_TRUE(bootToTitle());
    for (const tovina::GameState over : {GameStates::MENU, GameStates::CUTSCENE}) {
        SCOPED_TRACE(static_cast<int>(over));
        if (over == GameStates::CUTSCENE) {
            GameEvent next(GameEvent::STEP_NEXT);
            send(next);
            ASSERT_TRUE(inState(GameStates::CUTSCENE));
        }
        const auto m = w.mark();
        GameEvent open(GameEvent::SHOW_INDEX);
        send(open);
        auto index = std::dynamic_pointer_cast<ScreenIndex>(w.root->screenIndex());
        ASSERT_NE(index, nullptr);
        ASSERT_TRUE(w.advanceUntil([&] { return index->listening(); }, 2000));

        const rt::Rect thumb = ScreenIndex::getThumbRectByID(2);
        tap({thumb.x + thumb.width / 2 + tovina::ScreenSize::position().x, thumb.y + thumb.height / 2});
        ASSERT_TRUE(inState(over));
        ASSERT_TRUE(w.advanceUntil([&] { return w.root->screenIndex() == nullptr; }, 2000));
        EXPECT_EQ(busSince(m, {"newIndexSelected", "indexHidden"}),
                  (std::vector<std::string>{"newIndexSelected", "indexHidden"}));
        EXPECT_FALSE(w.root->navigationBlocked());
        EXPECT_TRUE(w.root->navigationContainer()->active());
        EXPECT_TRUE(w.root->screenContainer()->visible());
        EXPECT_EQ(GameModel::getInstance().config->screenIndex(), 0);
        bool traced = false;
        for (auto& r : w.since(m, "trace"))
            traced |= r.fields.value("msg", "").find("no class for screen 2") != std::string::npos;
        EXPECT_TRUE(traced);
        if (over == GameStates::CUTSCENE) {
            ASSERT_TRUE(w.root->cutscene());
            EXPECT_FALSE(w.root->cutscene()->frozen());
        }
    }
    // Still in the cutscene: the next step leads on to screen 1.
    GameEvent next(GameEvent::STEP_NEXT);
    send(next);
    ASSERT_TRUE(settled(10000));
    EXPECT_EQ(GameModel::getInstance().config->screenIndex(), 1);
}

}  // namespace
}  // namespace shell_test
