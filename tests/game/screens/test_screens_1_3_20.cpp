// Screen 1's house front (random doors and the rat's place with fixed draws; the rat moving at a
// door's press and release), screen 3's night and day (the button table at 4:3 and on a wide screen,
// the linear slide, an interrupted slide, visibility set at its end), screen 20's decorations and
// its rate prompt.
#include <gtest/gtest.h>

#include "game/events/GameButtonEvent.h"
#include "game/screens/screens_fixture.h"
#include "game/view/buttons/CoreTapButton.h"
#include "game/view/buttons/TwoFrameButton.h"
#include "game/view/screens/screen_01/PlanDomek.h"
#include "game/view/screens/screen_03/GameScreen_03.h"
#include "game/view/screens/screen_20_demo/GameScreen_20_Demo.h"

namespace screens_test {
namespace {

using tovina::GameScreen_03;
using tovina::GameScreen_20_Demo;
using tovina::PlanDomek;
using tovina::StarsParam;

// ---- screen 1 ---------------------------------------------------------------------------------

class HouseFrontTest : public ScreenTest {
  protected:
    void build() {
        story<tovina::ScreenCore>("GameScreen_01_i2", 1);
        house = find<PlanDomek>("domek");
        ASSERT_TRUE(house);
        rat = house->rat();
        ASSERT_TRUE(rat);
        for (auto& d : house->doors()) ASSERT_TRUE(d);
    }
    std::vector<unsigned> states() const {
        std::vector<unsigned> out;
        for (auto& d : house->doors()) out.push_back(d->state());
        return out;
    }
    // The frame the rat shows, 0 when it is hidden.
    int ratAt() const { return rat->visible() ? rat->currentFrame() : 0; }
    tovina::TwoFrameButton& door(int n) { return *house->doors()[std::size_t(n - 1)]; }

    std::shared_ptr<PlanDomek> house;
    std::shared_ptr<rt::MovieClip> rat;
};

TEST_F(HouseFrontTest, TheDoorsAndTheRatTakeTheirPlacesFromTheDraws) {
    struct Case {
        std::vector<double> draws;  // four doors, then the shuffle of the doors in state 1
        std::vector<unsigned> doors;
        int rat;  // frame, 0 hidden
        int drawn;
    };
    const Case cases[] = {
        // All shut: the rat hides.
        {{0.6, 0.9, 0.51, 0.99}, {2, 2, 2, 2}, 0, 4},
        // Exactly 0.5 keeps a door in state 1; the only open door takes the rat (no shuffle draw).
        {{0.9, 0.5, 0.9, 0.9}, {2, 1, 2, 2}, 2, 4},
        // Doors 1 and 3 open: round(r * 1) picks among them.
        {{0.2, 0.7, 0.4, 0.9, 0.49}, {1, 2, 1, 2}, 1, 5},
        {{0.2, 0.7, 0.4, 0.9, 0.5}, {1, 2, 1, 2}, 3, 5},
        // All open: round(0.5 * 3) is 2 (a half rounds up), the third door; the shuffle draws on.
        {{0.1, 0.1, 0.1, 0.1, 0.5, 0, 0}, {1, 1, 1, 1}, 3, 7},
        {{0.1, 0.1, 0.1, 0.1, 0.99, 0, 0}, {1, 1, 1, 1}, 4, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.draws));
        clearDraws();
        drawn = 0;
        for (double d : c.draws) draws({d});
        build();
        EXPECT_EQ(states(), c.doors);
        EXPECT_EQ(ratAt(), c.rat);
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(bus.sounds(), std::vector<std::string>{});  // set silently
        EXPECT_FALSE(house->mouseEnabled());
        container->removeChildren();
    }
}

TEST_F(HouseFrontTest, SwitchingTheRatsDoorSendsItElsewhereAtThePress) {
    draws({0.1, 0.1, 0.9, 0.9, 0.0});  // doors 1 and 2 open, the rat behind door 1
    build();
    ASSERT_EQ(ratAt(), 1);
    // Door 1 shuts at the press: the rat goes behind door 2, the only open one. At the release
    // door 1 no longer hides it, and a draw of 0.75 leaves it there.
    draws({0.75});
    drawn = 0;
    tapOn(door(1));
    EXPECT_EQ(states(), (std::vector<unsigned>{2, 1, 2, 2}));
    EXPECT_EQ(ratAt(), 2);
    EXPECT_EQ(drawn, 1);
    // Door 2 shuts too: no open door is left, the rat hides and keeps its frame.
    tapOn(door(2));
    EXPECT_EQ(ratAt(), 0);
    EXPECT_EQ(rat->currentFrame(), 2);
    EXPECT_EQ(drawn, 1);
    // It shows up again when a door opens and a press places it: door 4 opens and a draw above
    // 0.75 moves the rat there.
    draws({0.8});
    tapOn(door(4));
    EXPECT_EQ(ratAt(), 4);
    EXPECT_EQ(drawn, 2);
}

TEST_F(HouseFrontTest, AnyOtherDoorMovesTheRatOnADrawAboveThreeQuartersAtPressAndRelease) {
    draws({0.1, 0.1, 0.1, 0.9, 0.0, 0.0});  // doors 1 to 3 open, the rat behind door 1
    build();
    ASSERT_EQ(ratAt(), 1);
    // Door 3 shuts: at the press a draw of 0.76 moves the rat (round(0.9 * 1) = 1: door 2), at the
    // release 0.2 leaves it.
    draws({0.76, 0.9, 0.2});
    pressOn(door(3));
    EXPECT_EQ(ratAt(), 2);
    releaseOn(door(3));
    EXPECT_EQ(ratAt(), 2);
    // Door 3 opens again: 0.1 at the press leaves the rat, 0.8 at the release moves it (the first
    // of three open doors).
    draws({0.1, 0.8, 0.0, 0.0});
    pressOn(door(3));
    EXPECT_EQ(ratAt(), 2);
    releaseOn(door(3));
    EXPECT_EQ(ratAt(), 1);
}

TEST_F(HouseFrontTest, TheDoorsEventStopsAtTheHouse) {
    draws({0.1, 0.1, 0.1, 0.1});
    build();
    int heard = 0;
    auto token = container->listen(tovina::GameButtonEvent::BUTTON_CLICKED, [&](rt::Event&) { ++heard; });
    tapOn(door(2));
    EXPECT_EQ(heard, 0);
}

// ---- screen 3 ---------------------------------------------------------------------------------

class NightDayTest : public ScreenTest {
  protected:
    void build() {
        screen = story<GameScreen_03>("GameScreen_03_i2", 3);
        ASSERT_TRUE(screen);
        night = screen->nightButton();
        day = screen->dayButton();
        ASSERT_TRUE(night && day);
    }
    std::vector<int> layerFrames() {
        std::vector<int> out;
        for (const char* n : {"bg", "warstwa_01", "warstwa_02", "warstwa_03"}) {
            auto l = find<rt::MovieClip>(n);
            out.push_back(l ? l->currentFrame() : -1);
        }
        return out;
    }
    std::shared_ptr<GameScreen_03> screen;
    std::shared_ptr<tovina::CoreTapButton> night, day;
};

TEST_F(NightDayTest, TheButtonsStandWhereTheTableSaysAt43AndOnAWideScreen) {
    struct Case {
        int w, h;
        double px, margin, scaledWidth;
    };
    // 4:3: position 0, margin 0; 1366x768: position 171, margin 107.
    for (const Case& c : {Case{1024, 768, 0, 0, 1024}, Case{1366, 768, 171, 107, 1366}}) {
        SCOPED_TRACE(c.w);
        setScreenSize(c.w, c.h);
        ASSERT_EQ(tovina::ScreenSize::position().x, c.px);
        ASSERT_EQ(tovina::ScreenSize::marginX(), c.margin);
        build();
        const double nw = night->width(), dw = day->width();
        // Night: the day button at the visible area's right edge, the night button just outside
        // the left one.
        EXPECT_EQ(night->x(), -c.px - nw + c.margin);
        EXPECT_EQ(day->x(), c.scaledWidth - dw - c.px - c.margin);
        EXPECT_EQ(centreOf(*day).x + dw / 2, c.scaledWidth - c.margin);
        EXPECT_EQ(centreOf(*night).x + nw / 2, c.margin);
        EXPECT_TRUE(day->visible());
        EXPECT_FALSE(night->visible());
        EXPECT_EQ(layerFrames(), (std::vector<int>{1, 1, 1, 1}));
        // Day: the night button at the left edge, the day button at scaledWidth in the screen's
        // coordinates: just outside the right edge at 4:3, further out on a wide screen.
        const auto dayAt = screen->positionsFor(GameScreen_03::DAY);
        EXPECT_EQ(dayAt.night, -c.px + c.margin);
        EXPECT_EQ(dayAt.day, c.scaledWidth - c.margin);
        container->removeChildren();
    }
}

TEST_F(NightDayTest, DaySlidesTheButtonsLinearlyAndSetsTheirVisibilityAtTheEnd) {
    build();
    const double nightFrom = night->x(), dayFrom = day->x();
    tapOn(*day);
    EXPECT_EQ(screen->frame, GameScreen_03::DAY);
    EXPECT_EQ(layerFrames(), (std::vector<int>{2, 2, 2, 2}));
    EXPECT_TRUE(night->visible());
    EXPECT_TRUE(day->visible());
    const auto to = screen->positionsFor(GameScreen_03::DAY);
    // Linear: half the way at half the time (within a frame's step; an ease-out would be at 0.75).
    advance(250);
    EXPECT_NEAR((night->x() - nightFrom) / (to.night - nightFrom), 0.5, 0.07);
    EXPECT_NEAR((day->x() - dayFrom) / (to.day - dayFrom), 0.5, 0.07);
    EXPECT_TRUE(day->visible());
    advance(300);
    EXPECT_EQ(night->x(), to.night);
    EXPECT_EQ(day->x(), to.day);
    EXPECT_TRUE(night->visible());
    EXPECT_FALSE(day->visible());
    // Day again does nothing; night slides back.
    screen->toDay();
    EXPECT_EQ(day->x(), to.day);
    tapOn(*night);
    advance(550);
    EXPECT_EQ(screen->frame, GameScreen_03::NIGHT);
    EXPECT_EQ(layerFrames(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_FALSE(night->visible());
    EXPECT_TRUE(day->visible());
}

TEST_F(NightDayTest, AnInterruptedSlideDropsItsEndAndSlidesBackFromWhereTheButtonsAre) {
    build();
    const auto nightAt = screen->positionsFor(GameScreen_03::NIGHT);
    tapOn(*day);
    advance(200);
    const double midNight = night->x();
    ASSERT_GT(midNight, nightAt.night);
    tapOn(*night);  // visible while it slides
    EXPECT_EQ(screen->frame, GameScreen_03::NIGHT);
    advance(100);
    // Back towards the night places from where the buttons stood, both still shown.
    EXPECT_LT(night->x(), midNight);
    EXPECT_TRUE(night->visible());
    EXPECT_TRUE(day->visible());
    advance(450);
    EXPECT_EQ(night->x(), nightAt.night);
    EXPECT_EQ(day->x(), nightAt.day);
    EXPECT_FALSE(night->visible());
    EXPECT_TRUE(day->visible());
}

TEST_F(NightDayTest, DisposeStopsASlide) {
    build();
    tapOn(*day);
    advance(100);
    const double x = day->x();
    screen->dispose();
    advance(600);
    EXPECT_EQ(day->x(), x);
    EXPECT_TRUE(day->visible());  // the slide's end never came
    tapOn(*day);
    EXPECT_EQ(screen->frame, GameScreen_03::DAY);
}

// ---- screen 20 --------------------------------------------------------------------------------

class BonusScreenTest : public ScreenTest {
  protected:
    std::shared_ptr<GameScreen_20_Demo> build() {
        return story<GameScreen_20_Demo>("GameScreen_20_i2_demo", 20);
    }
    // Every star of screens 0 to 7 but star `leftStar` of screen `leftScreen`.
    static void findAllStars(int leftScreen = -1, int leftStar = -1) {
        for (int screen = 0; screen <= 7; ++screen) {
            StarsParam::classState().currentID = screen;
            for (int star = 0; star < 3; ++star)
                if (screen != leftScreen || star != leftStar) StarsParam::starFound(star);
        }
    }
    std::size_t prompts() const { return bus.of(tovina::GameEvent::RATE_APP).size(); }
};

TEST_F(BonusScreenTest, TheDecorationsShowOnlyOnceEveryStarIsFound) {
    const std::vector<std::string> all = {"kurtyna",   "warstwa_5",  "chmury",    "warstwa_1",
                                          "warstwa_3", "warstwa_3b", "warstwa_4", "warstwa_6"};
    findAllStars(7, 2);  // one star still missing
    ASSERT_FALSE(StarsParam::allStarsFound());
    build();
    for (const std::string& n : all)
        EXPECT_EQ(static_cast<bool>(find(n)), n == "kurtyna" || n == "warstwa_5") << n;
    container->removeChildren();
    // The last star: the screen shown changes nothing, the next one built shows all eight.
    StarsParam::classState().currentID = 7;
    StarsParam::starFound(2);
    ASSERT_TRUE(StarsParam::allStarsFound());
    build();
    for (const std::string& n : all) EXPECT_TRUE(find(n)) << n;
}

TEST_F(BonusScreenTest, EachStayOfFiveSecondsAsksForTheRatePrompt) {
    auto screen = build();
    screen->start();
    advance(4999);
    EXPECT_EQ(prompts(), 0u);
    advance(1);
    EXPECT_EQ(prompts(), 1u);
    advance(10000);
    EXPECT_EQ(prompts(), 1u);
    // Leaving earlier (freeze) cancels; restore starts nothing; the next start waits 5 s again.
    screen->start();
    advance(3000);
    screen->freeze();
    screen->restore();
    advance(6000);
    EXPECT_EQ(prompts(), 1u);
    screen->start();
    advance(5000);
    EXPECT_EQ(prompts(), 2u);
    // A start does not end a wait that runs: two starts 1 s apart ask twice.
    screen->start();
    advance(1000);
    screen->start();
    advance(5000);
    EXPECT_EQ(prompts(), 4u);
    // init and dispose end the waits.
    screen->start();
    screen->init();
    screen->start();
    screen->dispose();
    advance(6000);
    EXPECT_EQ(prompts(), 4u);
    EXPECT_EQ(screen->ratePending(), 0u);
}

}  // namespace
}  // namespace screens_test
