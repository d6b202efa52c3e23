// Screen 2's bubbles: the spawn timer and the four slots, the rat, scale and star rules with fixed
// draws, the acceleration at 30 and 60 frames per second, leaving at the top, the pop of a plain,
// a rat (high and low) and a star bubble, freeze, restore and dispose, the star bubble again after
// the index and after a reset; the game buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "game/screens/screens_fixture.h"
#include "game/view/buttons/CoreTapButton.h"
#include "game/view/screens/screen_02/Banka_02.h"
#include "game/view/screens/screen_02/GameScreen_02.h"

namespace screens_test {
namespace {

using tovina::Banka_02;
using tovina::GameScreen_02;
using tovina::StarsParam;

class BubblesTest : public ScreenTest {
  protected:
    void build() {
        screen = story<GameScreen_02>("GameScreen_02_i2", 2);
        ASSERT_TRUE(screen);
        bubbles = find<rt::DisplayObjectContainer>("warstwa_banki");
        ASSERT_TRUE(bubbles);
    }
    int up() const {
        int n = 0;
        for (auto& b : screen->bubbles()) n += b && b->updatable;
        return n;
    }
    Banka_02& slot(int i) { return *screen->bubbles()[std::size_t(i)]; }
    // Moves the bubble along the line `y` to where nothing of the artwork covers it, and gives the
    // point to press it at (inside the stage).
    rt::Point placeClear(Banka_02& b, double y) {
        for (double x = 60; x < 1000; x += 10) {
            b.setX(x);
            b.setY(y);
            rt::Point p = centreOf(b);
            p.y = std::min(p.y, 760.0);
            rt::DisplayObject* hit = stage().pick(p);
            while (hit && hit != &b) hit = hit->parent();
            if (hit) return p;
        }
        ADD_FAILURE() << "no clear place for a bubble at y " << y;
        return {};
    }
    void popAt(Banka_02& b, double y) {
        const rt::Point p = placeClear(b, y);
        press(p.x, p.y);
    }
    // Draws for one bubble: rat or scale, [star], acceleration, x, sway, sway sign.
    void bubbleDraws(double ratOrScale, std::initializer_list<double> star, double acc = 0, double x = 0.5) {
        draws({ratOrScale});
        draws(star);
        draws({acc, x, 0.0, 0.0});
    }

    std::shared_ptr<GameScreen_02> screen;
    std::shared_ptr<rt::DisplayObjectContainer> bubbles;
};

TEST_F(BubblesTest, OneBubbleEvery1250MsUntilTheFourSlotsAreUp) {
    build();
    screen->start();
    advance(1249);
    EXPECT_EQ(up(), 0);
    advance(1);
    EXPECT_EQ(up(), 1);
    for (int n = 2; n <= 4; ++n) {
        advance(1250);
        EXPECT_EQ(up(), n);
    }
    // With the slowest rise nothing leaves yet: further tries find no slot and wait again.
    for (int i = 0; i < 2; ++i) {
        advance(1250);
        EXPECT_EQ(up(), 4);
        EXPECT_TRUE(screen->spawning());
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(slot(i).id, i);
    // A bubble starts just below the bottom edge and rises.
    EXPECT_LT(slot(3).y(), slot(3).startY);
    EXPECT_EQ(slot(0).startY, 768 + std::trunc(slot(0).height()) / 2);
}

TEST_F(BubblesTest, OneRatAtATimeSmallerBubblesBesideItAndTheStarNeverOnTheRat) {
    build();
    screen->start();
    bubbleDraws(0.9, {});  // the rat; no star draw for a rat bubble
    advance(1250);
    EXPECT_TRUE(slot(0).rat);
    EXPECT_FALSE(slot(0).star);
    EXPECT_EQ(slot(0).scaleX(), 1.0);
    EXPECT_TRUE(screen->ratFlag());
    EXPECT_EQ(slot(0).szczurMc()->parent(), &slot(0));
    EXPECT_TRUE(slot(0).szczurMc()->isPlaying());
    EXPECT_EQ(slot(0).getChildIndex(slot(0).szczurMc().get()), 0);  // under the picture

    bubbleDraws(0.6, {0.36});  // scale 0.8; above 0.35: the star
    advance(1250);
    EXPECT_FALSE(slot(1).rat);
    EXPECT_TRUE(slot(1).star);
    EXPECT_DOUBLE_EQ(slot(1).scaleX(), 0.8);
    EXPECT_DOUBLE_EQ(slot(1).scaleY(), 0.8);
    EXPECT_TRUE(screen->starFlag());
    ASSERT_TRUE(slot(1).starClip());
    EXPECT_EQ(slot(1).starClip()->starID, 0);
    EXPECT_TRUE(slot(1).starClip()->button());  // the star button shows on top
    EXPECT_EQ(slot(1).getChildIndex(slot(1).starClip().get()), slot(1).numChildren() - 1);
    EXPECT_FALSE(slot(1).szczurMc()->parent());

    bubbleDraws(0.0, {});  // scale 0.5; a star is up already: no star draw
    advance(1250);
    EXPECT_FALSE(slot(2).rat);
    EXPECT_FALSE(slot(2).star);
    EXPECT_DOUBLE_EQ(slot(2).scaleX(), 0.5);
    EXPECT_FALSE(slot(2).starClip());

    // While no rat is up, a bubble without the rat still has scale 1.
    screen->freeze();
    EXPECT_FALSE(screen->ratFlag());
    EXPECT_FALSE(screen->starFlag());
    screen->start();
    bubbleDraws(0.4, {0.2});
    advance(1250);
    EXPECT_FALSE(slot(3).rat);
    EXPECT_EQ(slot(3).scaleX(), 1.0);
    EXPECT_FALSE(slot(3).star);
}

TEST_F(BubblesTest, BubblesSpawnAcrossTheVisibleArea) {
    setScreenSize(1366, 768);  // position 171, margin 107: the visible area is -64 to 1088
    build();
    screen->start();
    for (double x : {0.0, 0.999}) {
        bubbleDraws(0.0, {0.0}, 0.0, x);
        advance(1250);
    }
    const double w0 = slot(0).width(), w1 = slot(1).width();
    EXPECT_NEAR(slot(0).startX, -64 + w0 / 2, 1e-9);
    EXPECT_NEAR(slot(1).startX, -64 + w1 / 2 + 0.999 * (1152 - w1), 1e-9);
}

// Nothing of the screen stands over the bubbles: wherever a bubble rises across the visible area,
// a press on it reaches the bubble, and over a catalogue clip or a game button it pops the bubble
// (the pop sound) and gives the star it carries.
TEST_F(BubblesTest, ABubbleIsPoppedWhereverItRises) {
    struct Size {
        int width, height;
        double left, right;  // the visible area in the screen's coordinates
    };
    for (const Size& size : {Size{1024, 768, 0, 1024}, Size{1366, 768, -64, 1088}}) {
        SCOPED_TRACE(size.width);
        setScreenSize(size.width, size.height);
        auto at = [&](Banka_02& b, double x, double y) {
            b.setX(x);
            b.setY(y);
            return centreOf(b);
        };
        auto reaches = [&](Banka_02& b, rt::Point p) {
            rt::DisplayObject* hit = stage().pick(p);
            for (rt::DisplayObject* o = hit; o; o = o->parent())
                if (o == &b) return std::string();
            return hit ? hit->name() : std::string("the stage");
        };

        build();
        screen->start();
        bubbleDraws(0.0, {});
        advance(1250);
        Banka_02& b = slot(0);
        const double w = b.width(), h = b.height();
        std::vector<std::string> covered;
        for (double y = h / 2; y <= 768 - h / 2; y += 40)
            for (double x = size.left + w / 2; x <= size.right - w / 2; x += 40) {
                const rt::Point c = at(b, x, y);
                for (rt::Point d : {rt::Point{0, 0}, {-w / 4, 0}, {w / 4, 0}, {0, -h / 4}, {0, h / 4}}) {
                    const std::string what = reaches(b, {c.x + d.x, c.y + d.y});
                    if (!what.empty())
                        covered.push_back(what + " at " + std::to_string(int(c.x + d.x)) + "," +
                                          std::to_string(int(c.y + d.y)));
                }
            }
        std::string all;
        for (std::size_t i = 0; i < covered.size() && i < 20; ++i) all += "\n  " + covered[i];
        EXPECT_TRUE(covered.empty()) << covered.size() << " presses miss the bubble:" << all;
        screen->dispose();
        container->removeChildren();

        // A star bubble over a catalogue clip, the frogs button and the demo star pops there.
        for (const char* name : {"s02_batman", "s2_zajac", "game1_btn", "s1_demo"}) {
            SCOPED_TRACE(name);
            build();
            screen->start();
            bubbleDraws(0.0, {0.9});
            advance(1250);
            Banka_02& star = slot(0);
            ASSERT_TRUE(star.star);
            auto under = find(name);
            ASSERT_TRUE(under);
            const rt::Point target = centreOf(*under), now = centreOf(star);
            star.setX(star.x() + target.x - now.x);
            star.setY(star.y() + target.y - now.y);
            bus.clear();
            press(target.x, target.y);
            EXPECT_EQ(bus.sounds(), (std::vector<std::string>{"default/pop"}));
            ASSERT_EQ(bus.of(tovina::StarEvent::STAR_SELECTED).size(), 1u);
            EXPECT_EQ(bus.of(tovina::StarEvent::STAR_SELECTED)[0].what, "0");
            screen->dispose();
            container->removeChildren();
        }
    }
}

TEST_F(BubblesTest, TheAccelerationScalesWithTheStagesFrameRate) {
    struct Case {
        double fps, draw, acceleration;
    };
    for (const Case& c :
         {Case{30, 0, 0.02}, Case{30, 0.9999, 0.11999}, Case{60, 0, 0.01}, Case{60, 0.9999, 0.059995}}) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, draw " << c.draw);
        stage().setFrameRate(c.fps);
        build();
        screen->start();
        bubbleDraws(0.0, {0.0}, c.draw);
        advance(1250);
        ASSERT_EQ(up(), 1);
        EXPECT_NEAR(slot(0).acceleration, c.acceleration, 1e-6);
        // Each frame: speed grows by the acceleration, the bubble rises by the speed.
        const double y = slot(0).y(), speed = slot(0).speed;
        runtime.stepFrame();
        EXPECT_NEAR(slot(0).y(), y - (speed + c.acceleration), 1e-9);
        screen->dispose();
        container->removeChildren();
    }
}

TEST_F(BubblesTest, ABubbleLeavingAtTheTopSendsUpTheNextBubbleAtOnce) {
    fallbackDraw = 0.9999;  // the fastest rise, and the rat
    build();
    screen->start();
    advance(1250);
    ASSERT_EQ(up(), 1);
    ASSERT_TRUE(screen->ratFlag());
    int frames = 0;
    while (slot(0).updatable && frames < 400) {
        runtime.stepFrame();
        ++frames;
    }
    ASSERT_LT(frames, 400) << "the bubble never left";
    // Out above the top, it stays there, ready for a new use; the next bubble went up at once (the
    // rat again, since the rat flag went with the first), and the 1250 ms count started over.
    EXPECT_LT(slot(0).y(), -std::trunc(slot(0).height()) / 2);
    EXPECT_TRUE(slot(0).readyToReset);
    EXPECT_EQ(slot(0).parent(), bubbles.get());
    ASSERT_TRUE(screen->bubbles()[1]);
    EXPECT_TRUE(slot(1).updatable);
    EXPECT_TRUE(slot(1).rat);
    advance(1249);
    EXPECT_EQ(up(), 1);
    advance(1);
    EXPECT_EQ(up(), 2);
    EXPECT_EQ(&slot(2), screen->bubbles()[2].get());  // a new slot before the ready one
}

TEST_F(BubblesTest, APoppedRatFallsOutOfTheBottomInTimeByItsHeight) {
    struct Case {
        double y, seconds;
    };
    for (const Case& c : {Case{100, 1 - 100.0 / 768}, Case{768, 0.1}}) {
        SCOPED_TRACE(c.y);
        build();
        screen->start();
        bubbleDraws(0.9, {});
        advance(1250);
        Banka_02& b = slot(0);
        ASSERT_TRUE(b.rat);
        const double h = b.height();
        bus.clear();
        const rt::Point at = placeClear(b, c.y);
        press(at.x, at.y);
        EXPECT_EQ(bus.sounds(), (std::vector<std::string>{"default/pop"}));
        EXPECT_FALSE(b.updatable);
        EXPECT_FALSE(b.readyToReset);
        EXPECT_FALSE(b.bankaMc()->parent());  // only the stopped rat is left
        EXPECT_FALSE(b.szczurMc()->isPlaying());
        ASSERT_TRUE(screen->popClip());
        EXPECT_EQ(screen->popClip()->parent(), bubbles.get());
        EXPECT_EQ(screen->popClip()->currentFrame(), 2);
        EXPECT_TRUE(screen->popClip()->isPlaying());
        EXPECT_EQ(screen->popClip()->y(), c.y);
        // A second press on the falling rat does nothing.
        press(at.x, at.y);
        EXPECT_EQ(bus.sounds().size(), 1u);
        advance(c.seconds * 1000 - 40);
        EXPECT_TRUE(b.falling());
        EXPECT_TRUE(screen->ratFlag());
        advance(80);
        // Out at the bottom: the slot is free, the rat flag cleared, the pop clip taken off, and the
        // next bubble went up at once.
        EXPECT_FALSE(b.falling());
        EXPECT_TRUE(b.readyToReset);
        EXPECT_EQ(b.y(), 768 + std::trunc(h) / 2);
        EXPECT_FALSE(screen->popClip()->parent());
        ASSERT_TRUE(screen->bubbles()[1]);
        EXPECT_TRUE(slot(1).updatable);
        screen->dispose();
        container->removeChildren();
    }
}

TEST_F(BubblesTest, APoppedPlainBubblesSlotIsTheNextOneUsed) {
    build();
    screen->start();
    advance(5000);
    ASSERT_EQ(up(), 4);
    Banka_02& b = slot(2);
    popAt(b, 200);
    EXPECT_TRUE(b.readyToReset);
    EXPECT_FALSE(b.updatable);
    EXPECT_FALSE(b.bankaMc()->parent());
    advance(1250);
    EXPECT_TRUE(b.updatable);
    EXPECT_EQ(b.bankaMc()->parent(), &b);
    EXPECT_EQ(up(), 4);
}

TEST_F(BubblesTest, TheStarBubbleGivesStarZeroAndComesAgainAfterTheIndexAndAfterAReset) {
    build();
    screen->start();
    bubbleDraws(0.0, {0.9});  // the star in slot 0; the three others plain
    advance(5000);
    ASSERT_TRUE(slot(0).star);
    ASSERT_EQ(up(), 4);
    // The index opens (freeze) and closes (start): the star went with the display, and slot 0,
    // the first one ready, carries a new one.
    auto firstStar = slot(0).starClip();
    screen->freeze();
    EXPECT_FALSE(slot(0).parent());
    EXPECT_TRUE(firstStar->disposed());
    screen->start();
    bubbleDraws(0.0, {0.9});
    advance(1250);
    ASSERT_TRUE(slot(0).star);
    ASSERT_NE(slot(0).starClip(), firstStar);
    ASSERT_TRUE(slot(0).starClip()->button());
    popAt(slot(0), 200);
    ASSERT_EQ(bus.of(tovina::StarEvent::STAR_SELECTED).size(), 1u);
    EXPECT_EQ(bus.of(tovina::StarEvent::STAR_SELECTED)[0].what, "0");
    EXPECT_TRUE(screen->starFlag());  // a pop does not clear it
    StarsParam::starFound(0);         // as the screen controller records it

    // Star 0 found: no star draw any more.
    screen->freeze();
    screen->start();
    drawn = 0;
    bubbleDraws(0.0, {});
    advance(1250);
    EXPECT_FALSE(slot(0).star);
    EXPECT_FALSE(slot(0).starClip());
    EXPECT_EQ(drawn, 5);

    // After a reset the stars come again.
    StarsParam::reset();
    screen->freeze();
    screen->start();
    bubbleDraws(0.0, {0.9});
    advance(1250);
    EXPECT_TRUE(slot(0).star);
    ASSERT_TRUE(slot(0).starClip());
    EXPECT_TRUE(slot(0).starClip()->button());
}

TEST_F(BubblesTest, NoBubblesOutsideTheStoryAndIndexStatesOrWithoutAStarTable) {
    build();
    setState(tovina::GameStates::INTRO);
    screen->start();
    advance(5000);
    EXPECT_EQ(up(), 0);
    setState(tovina::GameStates::INDEX);
    screen->restore();
    advance(1250);
    EXPECT_EQ(up(), 1);
    // A screen without stars (an empty table) gets no star bubble, and nothing breaks.
    StarsParam::classState().currentID = 12;
    bubbleDraws(0.0, {});
    advance(1250);
    EXPECT_EQ(up(), 2);
    EXPECT_FALSE(slot(1).star);
}

TEST_F(BubblesTest, FreezeStopsEverythingAndDisposeLeavesNothingRunning) {
    build();
    screen->start();
    bubbleDraws(0.9, {});
    advance(2500);
    ASSERT_EQ(up(), 2);
    // Freeze: no more rising, no spawns, the bubbles off the layer and kept for the next start.
    screen->freeze();
    const double y = slot(0).y();
    advance(3000);
    EXPECT_EQ(slot(0).y(), y);
    EXPECT_EQ(up(), 0);
    EXPECT_FALSE(screen->ratFlag());
    EXPECT_EQ(bubbles->numChildren(), 0);
    screen->start();
    advance(1250);
    EXPECT_EQ(up(), 1);
    // A rat popped, then dispose while it falls: its fall, the spawn timer and the ticker end.
    bubbleDraws(0.9, {});
    advance(1250);
    int popped = 0;
    for (auto& b : screen->bubbles())
        if (b && b->rat && b->updatable) {
            popAt(*b, 300);
            ++popped;
        }
    ASSERT_EQ(popped, 1);
    screen->dispose();
    EXPECT_FALSE(screen->popClip());
    EXPECT_FALSE(screen->spawning());
    const int before = drawn;
    advance(5000);
    EXPECT_EQ(drawn, before);
    for (auto& b : screen->bubbles()) EXPECT_FALSE(b);
    EXPECT_EQ(tovina::FrameTicker::getInstance().listenersCount(), 0);
    // A start after dispose starts nothing.
    screen->start();
    advance(2500);
    EXPECT_EQ(drawn, before);
}

TEST_F(BubblesTest, TheFrogsButtonOpensTheGameAndTicTacToeStaysDisabled) {
    build();
    auto frogs = find<tovina::CoreTapButton>("game1_btn");
    auto ticTacToe = find<tovina::CoreTapButton>("game2_btn");
    ASSERT_TRUE(frogs && ticTacToe);
    // At the side edges of the visible area (4:3: the frogs button 4 pixels past the left edge).
    EXPECT_EQ(centreOf(*frogs).x - frogs->width() / 2, -4);
    EXPECT_EQ(centreOf(*ticTacToe).x + ticTacToe->width() / 2, 1024 + 4);
    screen->start();
    EXPECT_EQ(ticTacToe->currentFrame(), 2);
    EXPECT_FALSE(ticTacToe->enabled());
    tapOn(*ticTacToe);
    tapOn(*frogs);
    ASSERT_EQ(bus.of(tovina::ExternalScreenEvent::SHOW_SCREEN).size(), 1u);
    EXPECT_EQ(bus.of(tovina::ExternalScreenEvent::SHOW_SCREEN)[0].what, "1");
    screen->freeze();
    screen->restore();
    EXPECT_EQ(ticTacToe->currentFrame(), 2);
    tapOn(*ticTacToe);
    EXPECT_EQ(bus.of(tovina::ExternalScreenEvent::SHOW_SCREEN).size(), 1u);
}

}  // namespace
}  // namespace screens_test
