// The cutscene insect: its files per frame rate, the order of its motions with the pause between
// them, the start transform, holds and their sounds, freeze / restore, hide, and documents or
// files that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/com/zubri/utils/SnapShot.h"
#include "game/shell/cutscene_fixture.h"
#include "game/view/components/CutsceneInsect.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/stage.h"
#include "runtime/tween/motion_player.h"

namespace {

using namespace shell_test;
using State = CutsceneInsect::State;

// Tests share one insect at a time, added to a target sprite on the stage. A usual test writes the
// files, calls make(), waits in ready() and then steps the clock, so that each state is reached by
// simulated time and not by real waiting.
class InsectTest : public ShellTest {
  protected:
    InsectTest() { stage().addChild(target); }

    // Makes the insect and waits until its document has been read (it then starts, as the
    // cutscene does it).
    void make(int index = 0, const std::string& name = "01_mucha", std::optional<rt::Point> offset = {},
              bool autoStart = true) {
        // Loops call make() several times in one test. Without this reset ready() would return at
        // once on the count left by the insect before.
        inits = 0;
        insect = std::make_shared<CutsceneInsect>();
        // The callback is set before init() so that the completion can't be missed. It runs after
        // make() has returned, which is why autoStart is captured by value.
        insect->onInitCompleted = [this, autoStart] {
            ++inits;
            if (autoStart) insect->start();
        };
        insect->init(index, name, target, offset);
    }
    bool ready() {
        return runUntil([&] { return inits > 0; }, 1000);
    }
    // The container is tested first because it is null after dispose(). Being on the picture means
    // being a direct child of the target, so a container taken off its parent counts as not shown.
    bool shown() const { return insect->container() && insect->container()->parent() == target.get(); }
    rt::Point centre() {
        // Bounds are taken in stage coordinates because pointerDown() and pointerUp() on the stage
        // are given this point.
        const rt::Rect r = insect->container()->getBounds(&stage());
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // The motions started over `ms` (the one running now first), as their indexes.
    std::vector<int> motionsOver(double ms) {
        // The motion already running has no change of state left to observe, so it has to be
        // entered by hand before the loop.
        std::vector<int> seen{insect->currentMotion()};
        const double end = runtime.now() + ms;
        State before = insect->state();
        while (runtime.now() < end) {
            runtime.runFrames(1);
            // A start is seen as a change into Moving from another state between two frames. This
            // works because a one second rest spans many frames; two motions with no rest between
            // them would count as one.
            if (before != State::Moving && insect->state() == State::Moving)
                seen.push_back(insect->currentMotion());
            before = insect->state();
        }
        return seen;
    }

    std::shared_ptr<rt::Sprite> target = rt::make<rt::Sprite>();
    std::shared_ptr<CutsceneInsect> insect;
    int inits = 0;
};

TEST_F(InsectTest, TheFilesFollowTheRunningFrameRate) {
    struct Case {
        int rate;
        const char* name;
    };
    const Case cases[] = {{30, "insekt_01_mucha_30"}, {60, "insekt_01_mucha_60"}};
    writeInsect("01_mucha", {Leg{}}, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // The rate must be set before make(), since the name built from it is checked straight
        // after init(), before any time has run.
        FPSParams::classState().max = c.rate;
        inits = 0;
        make();
        EXPECT_EQ(insect->insectName(), c.name);
        // Loading directly after make() shows that init() returns before the document is ready, so
        // a caller has to wait for the callback before it uses the motions.
        EXPECT_EQ(insect->state(), State::Loading);
        ASSERT_TRUE(ready());
        EXPECT_EQ(inits, 1);
        EXPECT_FALSE(insect->onInitCompleted);  // called once, then cleared
        EXPECT_EQ(insect->motionsCount(), 1);
        insect->dispose();
    }
}

TEST_F(InsectTest, MotionsPlayInOrderWithTheInsectHiddenOneSecondBetween) {
    struct Case {
        int motions;
        std::vector<int> order;
    };
    // After the last motion the order wraps to the first: a single motion repeats as 0, 0, 0, and
    // three go 0, 1, 2 and back to 0.
    const Case cases[] = {{1, {0, 0, 0}}, {3, {0, 1, 2, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motions);
        writeInsect("01_mucha", std::vector<Leg>(std::size_t(c.motions), Leg{.duration = 6}));
        make();
        // The window ends 100 ms before one more start would be due. For the order of four it is 4
        // * 1200 - 100 = 4700 ms: starts fall near 0, 1200, 2400 and 3600, and the next at 4800
        // stays outside.
        ASSERT_TRUE(ready());
        // Each run: 6 frames (200 ms) on the picture, then 1 s off it.
        EXPECT_EQ(motionsOver(1200.0 * double(c.order.size()) - 100), c.order);
        insect->dispose();
    }
}

TEST_F(InsectTest, BetweenTwoMotionsTheInsectIsOffThePictureForOneSecond) {
    writeInsect("01_mucha", {Leg{.duration = 6}});
    make();
    ASSERT_TRUE(ready());
    EXPECT_TRUE(shown());
    ASSERT_TRUE(runUntil([&] { return insect->state() == State::Resting; }, 1000));
    EXPECT_FALSE(shown());
    const double restAt = runtime.now();
    // The pause is tested on both sides of its limit: still hidden at 999 ms, back at 1000 ms.
    runtime.advance(999);
    EXPECT_FALSE(shown());
    runtime.advance(1);
    EXPECT_TRUE(shown());
    EXPECT_DOUBLE_EQ(runtime.now() - restAt, 1000);
}

TEST_F(InsectTest, EachMotionStartsFromItsSourceTransformPlusTheOffset) {
    struct Case {
        Leg leg;
        rt::Point at;
    };
    // In the first case 100 + 10 and 50 + 20 give 110, 70. In the second 100.8 and 50.6 lose their
    // fractions to give the same point; rounding would give 111, 71 instead. The third doubles the
    // scale and must leave the offset itself unscaled.
    const Case cases[] = {
        // Standing motions, so that the position read is the start.
        {Leg{.x = 100, .y = 50, .dx = 0}, {110, 70}},                              // from the matrix
        {Leg{.x = 100.8, .y = 50.6, .dx = 0, .matrix = false}, {110, 70}},         // the Source's, truncated
        {Leg{.x = 0, .y = 0, .dx = 0, .a = 2, .b = 0, .c = 0, .d = 2}, {10, 20}},  // scale on the clip only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        writeInsect("01_mucha", {c.leg});
        make(0, "01_mucha", rt::Point{10, 20});
        ASSERT_TRUE(ready());
        auto box = insect->container();
        EXPECT_EQ(box->x(), c.at.x);
        EXPECT_EQ(box->y(), c.at.y);
        // Position and scale are kept on different objects: the container carries the position at
        // scale 1, while the clip inside it carries the scale and stays at x 0.
        EXPECT_EQ(box->scaleX(), 1);
        EXPECT_EQ(insect->insectClip()->scaleX(), c.leg.a);
        EXPECT_EQ(insect->insectClip()->x(), 0);
        // The insect must be the last child of the target, which draws it above everything else
        // there.
        EXPECT_EQ(target->getChildIndex(box.get()), target->numChildren() - 1);
        insect->dispose();
    }
}

// ---- holds -------------------------------------------------------------------------------------

TEST_F(InsectTest, AHoldStopsTheInsectAndPlaysItsSoundUntilTheHoldEnds) {
    // A hold can end by a release on the insect, by a release away from it, or by moving the
    // pointer off while it is still down. All three must lead to the same state and a single stop
    // sound.
    enum class End { ReleaseOnIt, ReleaseElsewhere, DragOff };
    const End ends[] = {End::ReleaseOnIt, End::ReleaseElsewhere, End::DragOff};
    // Sixty frames are far more than the ten each case runs, so the motion can't end by itself and
    // disturb the checks.
    writeInsect("05_zuk", {Leg{.duration = 60}});
    for (End end : ends) {
        SCOPED_TRACE(int(end));
        requests.clear();
        // The index passed here, not the name, gives the sound: index 4 asks for "4c", as index 0
        // asks for "0c" in the freeze test.
        make(4, "05_zuk");
        ASSERT_TRUE(ready());
        runtime.runFrames(3);
        const rt::Point p = centre();
        stage().pointerDown(p.x, p.y);
        EXPECT_EQ(insect->state(), State::Held);
        // The clip has one frame for each look: frame 2 while held, frame 1 while moving.
        EXPECT_EQ(insect->insectClip()->currentFrame(), 2);
        EXPECT_EQ(requested(GameSoundEvent::PLAY_SOUND, "insects"), std::vector<std::string>{"4c"});
        const double x = insect->container()->x();
        runtime.runFrames(5);
        EXPECT_EQ(insect->container()->x(), x);  // it stands still while held

        if (end == End::ReleaseOnIt) stage().pointerUp(p.x, p.y);
        if (end == End::ReleaseElsewhere) stage().pointerUp(900, 700);
        if (end == End::DragOff) stage().pointerMove(900, 700);
        EXPECT_EQ(insect->state(), State::Moving);
        EXPECT_EQ(insect->insectClip()->currentFrame(), 1);
        EXPECT_EQ(requested(GameSoundEvent::STOP_SOUND, "insects"), std::vector<std::string>{"4c"});
        runtime.runFrames(2);
        EXPECT_GT(insect->container()->x(), x);  // and goes on
        // The pointer is still down after the drag off. Its late release must not end the hold a
        // second time.
        if (end == End::DragOff) stage().pointerUp(900, 700);
        EXPECT_EQ(requested(GameSoundEvent::STOP_SOUND, "insects").size(), 1u);  // the hold ended once
        insect->dispose();
    }
}

// ---- freeze, restore, hide -----------------------------------------------------------------------

TEST_F(InsectTest, FreezeShowsAStillInTheSamePlaceAndRestoreGoesOnFromThere) {
    writeInsect("01_mucha", {Leg{.duration = 60}});
    make();
    ASSERT_TRUE(ready());
    runtime.runFrames(10);
    // The still is a child of the target, so its position can be compared only with bounds
    // measured in the target's coordinates.
    const rt::Rect bounds = insect->container()->getBounds(target.get());
    const int frame = insect->player()->currentFrame();
    insect->freeze();
    EXPECT_EQ(insect->state(), State::Frozen);
    EXPECT_FALSE(shown());
    // This pointer keeps the still alive after restore(), so that the test can check that it was
    // taken off its parent.
    auto snap = insect->snapshot();
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->parent(), target.get());
    EXPECT_EQ(snap->x(), bounds.x);
    EXPECT_EQ(snap->y(), bounds.y);
    ASSERT_TRUE(snap->bitmapData());
    EXPECT_EQ(snap->bitmapData()->width(), int(bounds.width));
    EXPECT_EQ(snap->bitmapData()->height(), int(bounds.height));
    // An opaque pixel in the middle shows that the insect was drawn into the bitmap; the right
    // size alone would also fit an empty one.
    EXPECT_EQ(snap->bitmapData()->getPixel32(int(bounds.width) / 2, int(bounds.height) / 2), 0xFF303030u);
    // A freeze asks for the sound to stop even though no hold was begun here.
    EXPECT_EQ(requested(GameSoundEvent::STOP_SOUND, "insects"), std::vector<std::string>{"0c"});
    runtime.runFrames(10);
    EXPECT_EQ(insect->player()->currentFrame(), frame);

    insect->restore();
    EXPECT_FALSE(insect->snapshot());
    EXPECT_EQ(snap->parent(), nullptr);
    EXPECT_TRUE(shown());
    EXPECT_EQ(insect->state(), State::Moving);
    runtime.runFrames(1);
    // Exactly one frame further: the ten frames that passed while frozen are not caught up.
    EXPECT_EQ(insect->player()->currentFrame(), frame + 1);
}

TEST_F(InsectTest, AHoldInProgressAtAFreezeIsEnded) {
    writeInsect("01_mucha", {Leg{.duration = 60}});
    make();
    ASSERT_TRUE(ready());
    const rt::Point p = centre();
    stage().pointerDown(p.x, p.y);
    insect->freeze();
    EXPECT_EQ(insect->insectClip()->currentFrame(), 1);  // the still shows it moving
    stage().pointerUp(p.x, p.y);                         // no longer watched
    // The freeze and the end of the hold together send one stop, not one each, and the later
    // release adds none.
    EXPECT_EQ(requested(GameSoundEvent::STOP_SOUND, "insects").size(), 1u);
    insect->restore();
    EXPECT_EQ(insect->state(), State::Moving);
    runtime.runFrames(2);
    EXPECT_TRUE(insect->player()->isPlaying());
}

TEST_F(InsectTest, AFreezeWhileRestingReArmsTheRestartOnRestore) {
    writeInsect("01_mucha", {Leg{.duration = 3}});
    make();
    ASSERT_TRUE(ready());
    ASSERT_TRUE(runUntil([&] { return insect->state() == State::Resting; }, 1000));
    insect->freeze();
    // At rest the insect is already off the picture, so a freeze only cancels the pending restart
    // and makes no still.
    EXPECT_FALSE(insect->restartPending());
    EXPECT_FALSE(insect->snapshot());
    // This is three times the pause, long enough for a restart left armed to show itself.
    runtime.advance(3000);
    EXPECT_FALSE(shown());
    insect->restore();
    EXPECT_TRUE(insect->restartPending());
    runtime.advance(CutsceneInsect::RESTART_DELAY);
    EXPECT_TRUE(shown());
    EXPECT_EQ(insect->state(), State::Moving);
}

TEST_F(InsectTest, HideWhileMovingShrinksTheStillIntoItsCentreInHalfASecond) {
    writeInsect("01_mucha", {Leg{.duration = 60}});
    make();
    ASSERT_TRUE(ready());
    runtime.runFrames(4);
    const rt::Rect bounds = insect->container()->getBounds(target.get());
    int finished = 0;
    insect->hide([&] { ++finished; });
    EXPECT_EQ(insect->state(), State::Hiding);
    auto snap = insect->snapshot();
    ASSERT_TRUE(snap);
    // At 480 ms the half second is not over. The callback must then come within the next 100 ms.
    runtime.advance(480);
    EXPECT_EQ(finished, 0);
    ASSERT_TRUE(runUntil([&] { return finished > 0; }, 100));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(snap->scaleX(), 0);
    EXPECT_EQ(snap->scaleY(), 0);
    // Scaling works from the top left corner, so the still must also move by half its size to
    // close on its centre. With x 100 and width 40 it would end at x 120.
    EXPECT_DOUBLE_EQ(snap->x(), bounds.x + bounds.width * 0.5);
    EXPECT_DOUBLE_EQ(snap->y(), bounds.y + bounds.height * 0.5);
    // Two seconds exceed the pause between motions, so a restart or a second callback would be
    // noticed.
    runtime.advance(2000);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(shown());  // no restart after a hide
}

TEST_F(InsectTest, HideCompletesAtOnceWhenTheInsectIsNotOnThePicture) {
    enum class When { Loading, Ready, Resting };
    const When whens[] = {When::Loading, When::Ready, When::Resting};
    writeInsect("01_mucha", {Leg{.duration = 3}});
    for (When when : whens) {
        SCOPED_TRACE(int(when));
        requests.clear();
        // Only the Ready case leaves the insect unstarted. The Loading case calls hide() straight
        // after make(), before any time has run.
        make(0, "01_mucha", {}, when != When::Ready);
        if (when != When::Loading) {
            ASSERT_TRUE(ready());
        }
        if (when == When::Resting) {
            ASSERT_TRUE(runUntil([&] { return insect->state() == State::Resting; }, 1000));
        }
        int finished = 0;
        insect->hide([&] { ++finished; });
        // The callback has run before hide() returns, so a caller must be prepared for it inside
        // the call.
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(insect->snapshot());
        EXPECT_TRUE(requests.empty());  // no sound
        // In the Loading case this gives the document time to arrive. Even then the insect must
        // not appear.
        runtime.advance(2000);
        EXPECT_FALSE(shown());
        EXPECT_EQ(finished, 1);
        insect->dispose();
    }
}

TEST_F(InsectTest, FreezeAndRestoreBeforeTheFirstMotionDoNothing) {
    make(0, "01_mucha", {}, false);
    insect->freeze();
    insect->restore();
    EXPECT_EQ(insect->state(), State::Loading);
    ASSERT_TRUE(ready());
    insect->freeze();
    // A freeze before the first motion must leave nothing behind that blocks a later start(); no
    // restore() is called in between.
    EXPECT_EQ(insect->state(), State::Ready);
    insect->start();
    EXPECT_EQ(insect->state(), State::Moving);
}

TEST_F(InsectTest, TheHideCallbackMayDisposeOfTheInsect) {
    writeInsect("01_mucha", {Leg{.duration = 60}});
    make();
    ASSERT_TRUE(ready());
    // The callback gives up the test's own reference to the insect while hide's completion is
    // still running, so the code that calls it can't count on the object afterwards.
    insect->hide([&] {
        insect->dispose();
        insect.reset();
    });
    ASSERT_TRUE(runUntil([&] { return insect == nullptr; }, 1000));
    EXPECT_EQ(target->numChildren(), 0);
}

// ---- disposal and refused files --------------------------------------------------------------

TEST_F(InsectTest, DisposeReleasesEverythingAndALateLoadHasNoEffect) {
    struct Case {
        int framesBeforeDispose;  // 0: the clip is still loading
    };
    writeInsect("01_mucha", {Leg{.duration = 60}});
    for (Case c : {Case{0}, Case{20}}) {
        SCOPED_TRACE(c.framesBeforeDispose);
        inits = 0;
        make();
        runtime.runFrames(c.framesBeforeDispose);
        insect->dispose();
        EXPECT_EQ(insect->state(), State::Disposed);
        EXPECT_FALSE(insect->container());
        EXPECT_FALSE(insect->insectClip());
        EXPECT_EQ(insect->motionsCount(), 0);
        EXPECT_EQ(target->numChildren(), 0);
        // After 20 of 60 frames, about 1.3 s of motion and 1 s of pause remain. Three seconds
        // would therefore reveal a restart that outlived dispose().
        runtime.advance(3000);
        EXPECT_EQ(target->numChildren(), 0);
        // Disposal during the load suppresses the callback for good; after 20 frames it had
        // already come once.
        EXPECT_EQ(inits, c.framesBeforeDispose ? 1 : 0);
    }
}

TEST_F(InsectTest, ADocumentThatCannotBeUsedIsRefusedCleanly) {
    struct Case {
        const char* what;
        std::string document;  // empty: no file at all
        bool clip = true;
    };
    const Case cases[] = {
        {"no motions", "<motion/>"},
        {"not a document", "<motion><Motion"},
        {"missing", ""},
        {"no clip", motionDocument({Leg{}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.records.clear();
        // Good files are written first and then one is spoiled or removed, so each case has a
        // single cause of refusal.
        writeInsect("01_mucha", {Leg{}});
        const fs::path base = assets.path() / "assets/motion/insekt_01_mucha_30";
        if (c.document.empty())
            fs::remove(base.string() + ".xml");
        else
            write("assets/motion/insekt_01_mucha_30.xml", c.document);
        if (!c.clip) fs::remove(base.string() + ".tvm");
        inits = 0;
        make();
        // ready() can't be used, as the callback must never come. A fixed wait gives the load time
        // to fail.
        runtime.advance(500);
        EXPECT_EQ(inits, 0);
        EXPECT_FALSE(shown());
        EXPECT_TRUE(traced("insekt_01_mucha_30"));
        int finished = 0;
        // A refused insect still completes a hide at once, so whoever waits for the callback is
        // not held up.
        insect->hide([&] { ++finished; });
        EXPECT_EQ(finished, 1);
        insect->dispose();
    }
}

}  // namespace
