// The title screen: the lantern switches the lighting layer to the toggle's new state; the
// first-star hint fades at the first star, comes back on a reset and stays hidden on a screen built
// after a star was found; the start button and the title ask for their sounds and the first step.
#include <gtest/gtest.h>

#include "game/screens/screens_fixture.h"
#include "game/view/buttons/TwoFrameButton.h"
#include "game/view/screens/screen_00/FirstStarText_00.h"
#include "game/view/screens/screen_00/GameScreen_00.h"

namespace screens_test {
namespace {

using tovina::FirstStarText_00;
using tovina::GameScreen_00;
using tovina::StarEvent;
using tovina::StarsParam;

class TitleScreenTest : public ScreenTest {
  protected:
    void build() {
        screen = story<GameScreen_00>("GameScreen_00_i2", 0);
        ASSERT_TRUE(screen);
        hint = find<FirstStarText_00>("podpowiedz");
        ASSERT_TRUE(hint);
    }
    void sendStar(int id = 0) {
        StarEvent e(StarEvent::STAR_SELECTED, id);
        tovina::GameDispatcher::getInstance().dispatchEvent(e);
    }
    void sendReset() {
        StarEvent e(StarEvent::RESET_STARS);
        tovina::GameDispatcher::getInstance().dispatchEvent(e);
    }

    std::shared_ptr<GameScreen_00> screen;
    std::shared_ptr<FirstStarText_00> hint;
};

TEST_F(TitleScreenTest, TheLanternSwitchesTheLightingToItsNewStateAndBackOnTheSecondPress) {
    build();
    auto lantern = screen->lantern();
    ASSERT_TRUE(lantern);
    EXPECT_EQ(lantern->parent(), find("warstwa_09").get());
    auto lights = find<rt::MovieClip>("warstwa_10");
    ASSERT_TRUE(lights);
    EXPECT_EQ(lights->currentFrame(), 1);
    tapOn(*lantern);
    EXPECT_EQ(lantern->state(), 2u);
    EXPECT_EQ(lights->currentFrame(), 2);
    EXPECT_FALSE(lights->isPlaying());
    tapOn(*lantern);
    EXPECT_EQ(lantern->state(), 1u);
    EXPECT_EQ(lights->currentFrame(), 1);
    // The lamp's sound both ways.
    EXPECT_EQ(bus.sounds(), (std::vector<std::string>{"default/00_gaszenie_swiatla_lampy",
                                                      "default/00_gaszenie_swiatla_lampy"}));
    // Released with the screen, the lantern changes the lighting no more.
    screen->dispose();
    tapOn(*lantern);
    EXPECT_EQ(lights->currentFrame(), 1);
}

TEST_F(TitleScreenTest, TheHintFadesAtTheFirstStarAndComesBackAtOnceOnAReset) {
    setLanguage(tovina::LanguageModel::EN, false);
    build();
    EXPECT_TRUE(hint->visible());
    EXPECT_EQ(hint->currentFrameLabel(), "en");
    sendStar();
    advance(250);
    EXPECT_GT(hint->alpha(), 0.0);
    EXPECT_LT(hint->alpha(), 0.5);  // quadratic ease-out: three quarters of the way at half time
    EXPECT_TRUE(hint->visible());
    advance(300);
    EXPECT_FALSE(hint->visible());
    EXPECT_EQ(hint->alpha(), 1.0);

    // A second star changes nothing; a reset brings it back at once, mid-fade or not.
    sendStar(1);
    EXPECT_FALSE(hint->visible());
    sendReset();
    EXPECT_TRUE(hint->visible());
    EXPECT_EQ(hint->alpha(), 1.0);
    sendStar();
    advance(100);
    sendReset();
    EXPECT_TRUE(hint->visible());
    EXPECT_EQ(hint->alpha(), 1.0);
    advance(600);
    EXPECT_TRUE(hint->visible());  // the fade was stopped
    EXPECT_EQ(hint->alpha(), 1.0);
    sendStar();
    advance(600);
    EXPECT_FALSE(hint->visible());
}

TEST_F(TitleScreenTest, TheHintFollowsTheLanguageAndStopsListeningOffTheDisplay) {
    build();
    setLanguage(tovina::LanguageModel::EN);
    EXPECT_EQ(hint->currentFrameLabel(), "en");
    setLanguage(tovina::LanguageModel::PL);
    EXPECT_EQ(hint->currentFrameLabel(), "pl");
    hint->parent()->removeChild(hint.get());
    sendStar();
    advance(600);
    EXPECT_TRUE(hint->visible());
    EXPECT_EQ(hint->alpha(), 1.0);
    setLanguage(tovina::LanguageModel::EN);
    EXPECT_EQ(hint->currentFrameLabel(), "pl");
}

TEST_F(TitleScreenTest, AfterAStarWasFoundTheHintStaysHiddenUntilAResetAndANewBuild) {
    StarsParam::classState().currentID = 3;
    StarsParam::starFound(1);
    build();
    EXPECT_FALSE(hint->visible());
    EXPECT_TRUE(hint->retired());
    sendReset();
    EXPECT_FALSE(hint->visible());

    // Reset progress: the title screen built afresh shows the hint again.
    StarsParam::reset();
    container->removeChildren();
    build();
    EXPECT_TRUE(hint->visible());
    EXPECT_FALSE(hint->retired());
}

TEST_F(TitleScreenTest, TheStartButtonPlaysItsSoundThenStepsOnAndTheTitleReadsItself) {
    build();
    auto start = find("start");
    ASSERT_TRUE(start);
    tapOn(*start);
    ASSERT_EQ(bus.records.size(), 2u);
    EXPECT_EQ(bus.records[0].type, tovina::GameSoundEvent::PLAY_SOUND);
    EXPECT_EQ(bus.records[0].what, "default/00_start");
    EXPECT_EQ(bus.records[1].type, tovina::GameEvent::STEP_NEXT);
    bus.clear();
    tapOn(*find("tytul"));
    EXPECT_EQ(bus.sounds(), (std::vector<std::string>{"lector/00"}));
}

}  // namespace
}  // namespace screens_test
