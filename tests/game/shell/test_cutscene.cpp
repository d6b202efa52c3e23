// The cutscene: opening per direction, the slide in and out on the virtual clock, the hands in
// both directions with their sounds, music and narration (kept by a freeze), the press sparkle,
// its parallax record, reuse after dispose, and the steps that go on without a missing file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/control/sound/DelayedNarration.h"
#include "game/events/GameEvent.h"
#include "game/params/UpdateParams.h"
#include "game/shell/cutscene_fixture.h"
#include "game/utils/DeviceDetectUtils.h"
#include "game/view/components/Cutscene.h"
#include "game/view/components/CutsceneBlink.h"
#include "game/view/components/CutsceneInsect.h"
#include "game/view/components/LectorClipCore.h"
#include "game/vobjects/AccelerometerVO.h"
#include "game/vobjects/CutsceneVO.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/stage.h"

namespace {

using namespace shell_test;

// Keeps one cutscene on a layer of the stage and notes its three progress events in order of
// arrival. Tests open it, run the virtual clock until a notice appears, and compare times and
// sound requests. The notices stay until a test clears them, so reopening without a clear would
// let a wait end on the notice of the previous run.
class CutsceneTest : public ShellTest {
  protected:
    struct Notice {
        std::string type;
        double at;
        std::uint64_t frame;
    };

    CutsceneTest() {
        // The layer between stage and cutscene lets a test shift the cutscene's parent, which
        // separates stage coordinates from cutscene coordinates.
        stage().addChild(layer);
        cutscene = rt::make<Cutscene>(bus);
        layer->addChild(cutscene);
        for (const char* type :
             {GameEvent::CUTSCENE_READY, GameEvent::CUTSCENE_WAITING_FOR_GC, GameEvent::CUTSCENE_HIDDEN})
            cutscene->addEventListener(type, [this](rt::Event& e) {
                notices.push_back({e.type(), runtime.now(), runtime.frameCount()});
            });
    }

    void open(int index, int direction = Cutscene::NEXT) {
        // The index must be set before init, which picks the record from it and the direction:
        // NEXT on screen 0 opens record 0, PREV on screen 3 opens record 2, and PREV on screen 0
        // gives -1.
        model.config->setScreenIndex(index);
        cutscene->init(direction);
    }
    bool noticed(const std::string& type) const {
        for (const auto& n : notices)
            if (n.type == type) return true;
        return false;
    }
    // Returns the first notice of the type, or null. The pointer leads into the vector, so a later
    // notice can make it dangle.
    const Notice* notice(const std::string& type) const {
        for (const auto& n : notices)
            if (n.type == type) return &n;
        return nullptr;
    }
    void openShown(int index, int direction = Cutscene::NEXT) {
        open(index, direction);
        // A failed ASSERT leaves this helper alone; the calling test goes on with its next line.
        ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_READY); }));
    }
    bool insectMoving() const {
        // The insect is null before it is created and after it has shrunk away, so it is tested
        // first.
        return cutscene->insect() && cutscene->insect()->state() == CutsceneInsect::State::Moving;
    }
    int sparkles() const {
        int n = 0;
        // Each cast that succeeds adds 1, so other children such as curtain and picture count as
        // 0.
        for (auto& c : cutscene->children()) n += std::dynamic_pointer_cast<CutsceneBlink>(c) != nullptr;
        return n;
    }
    void press(double x, double y) {
        stage().pointerDown(x, y);
        stage().pointerUp(x, y);
    }

    std::shared_ptr<rt::Sprite> layer = rt::make<rt::Sprite>();
    std::shared_ptr<Cutscene> cutscene;
    std::vector<Notice> notices;
};

// ---- opening and sliding in ------------------------------------------------------------------

TEST_F(CutsceneTest, OpensTheRecordOfTheDirectionAndSlidesInOverOneSecond) {
    // The start is one screen width to the side: 1366 to the right for NEXT, -1366 to the left for
    // PREV.
    struct Case {
        int screen, direction, record;
        double startX;
        const char* insect;
    };
    const Case cases[] = {
        {0, Cutscene::NEXT, 0, 1366, "01_mucha"},
        {3, Cutscene::PREV, 2, -1366, "03_patyczak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // Both cases run on the same object, so the first is emptied before the second opens. On
        // the first pass this calls dispose on a cutscene that was not yet opened.
        cutscene->dispose();
        notices.clear();
        open(c.screen, c.direction);
        EXPECT_EQ(cutscene->recordIndex(), c.record);
        EXPECT_EQ(cutscene->direction, c.direction);
        EXPECT_EQ(cutscene->x(), c.startX);
        ASSERT_TRUE(cutscene->curtain());
        // Half the screen, 683, less half the curtain's 1152 gives 107.
        EXPECT_EQ(cutscene->curtain()->x(), 683 - 576);  // centred
        EXPECT_FALSE(cutscene->picture());               // the load completes later

        ASSERT_TRUE(runUntil([&] { return cutscene->picture() != nullptr; }));
        // The slide is timed from the arrival of the picture because it waits for the load.
        const double pictureAt = runtime.now();
        auto picture = cutscene->picture();
        EXPECT_EQ(picture->name(), "cutscene");
        EXPECT_EQ(cutscene->getChildIndex(picture.get()), 0);  // under the curtain and the narrator
        // The picture is 300 by 200, so it is centred at x = 533 and stands at y = 254, which is
        // 30 above the middle.
        EXPECT_EQ(picture->x(), 683 - 150);
        EXPECT_EQ(picture->y(), 384 - 100 - 30);
        ASSERT_TRUE(cutscene->lectorClip());
        EXPECT_GT(cutscene->getChildIndex(cutscene->lectorClip().get()),
                  cutscene->getChildIndex(cutscene->curtain().get()));

        ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_READY); }));
        const double slide = notice(GameEvent::CUTSCENE_READY)->at - pictureAt;
        // The small tolerance covers rounding in the sum of frame times. The upper bound allows
        // three frames of 33.3 ms, so 1100 ms in all.
        EXPECT_GE(slide, 1000 - 1e-6);
        EXPECT_LE(slide, 1000 + 3 * 1000.0 / 30);  // the next frame, then one second of tween
        EXPECT_EQ(cutscene->x(), 0);
        ASSERT_TRUE(cutscene->insect());
        // The name joins the insect that belongs to the record with the frame rate of 30 set by
        // the fixture.
        EXPECT_EQ(cutscene->insect()->insectName(), std::string("insekt_") + c.insect + "_30");
        EXPECT_EQ(cutscene->state(), Cutscene::State::Shown);
    }
}

TEST_F(CutsceneTest, ReadyStartsTheMusicAndTheNarration750msLater) {
    openShown(0);
    const double readyAt = notice(GameEvent::CUTSCENE_READY)->at;
    bool music = false;
    // The music is looked for among the sounds playing, while the narration below is followed
    // through its requests on the bus.
    for (auto& el : model.soundController->soundsPlaying())
        music |= el->groupName() == SoundController::MUSIC && el->name() == "muzyka_cutscenka";
    EXPECT_TRUE(music);
    EXPECT_TRUE(requested(GameSoundEvent::PLAY_SOUND, SoundController::LECTOR).empty());
    // Stopping at 749 ms and then adding 1 ms checks both sides of the limit: no request yet, then
    // exactly one.
    runtime.advance(749);
    EXPECT_TRUE(requested(GameSoundEvent::PLAY_SOUND, SoundController::LECTOR).empty());
    runtime.advance(1);
    ASSERT_EQ(requested(GameSoundEvent::PLAY_SOUND, SoundController::LECTOR),
              std::vector<std::string>{"c00"});
    EXPECT_DOUBLE_EQ(firstRequest("c00")->at - readyAt, 750);
}

TEST_F(CutsceneTest, ARecordWithoutMusicStopsTheMusicPlaying) {
    // The music of the screen being left plays on until the cutscene is shown.
    ASSERT_TRUE(model.soundController->playSound("muzyka_cutscenka", false, SoundController::MUSIC));
    // The record is changed before open, so the cutscene finds no music name when it is shown.
    model.config->screens[2]->cutscene->musicName.clear();
    open(2);
    auto music = [&] {
        int n = 0;
        for (auto& el : model.soundController->soundsPlaying())
            n += el->groupName() == SoundController::MUSIC;
        return n;
    };
    // Opening alone must leave the old music playing; the count drops to 0 by the time the ready
    // event has come.
    EXPECT_EQ(music(), 1);
    ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_READY); }));
    EXPECT_EQ(music(), 0);
}

// The narration comes 750 ms after the cutscene is shown, frozen or not (the index over it);
// hide and dispose drop it; one due in the background waits for the return.
TEST_F(CutsceneTest, AFreezeKeepsTheNarrationStillToCome) {
    // Times count from the ready event, so the table does not depend on how long loading and
    // sliding take.
    struct Step {
        double at;  // ms after "csReady"
        std::function<void(Cutscene&)> act;
    };
    struct Case {
        const char* what;
        bool frozenBeforeReady;
        std::vector<Step> steps;
        std::optional<double> narration;  // ms after "csReady"
    };
    auto freeze = [](Cutscene& c) { c.freeze(); };
    auto restore = [](Cutscene& c) { c.restore(); };
    // Leaving sets the background state before the freeze, and coming back undoes the two in
    // reverse order.
    auto away = [](Cutscene& c) {
        DelayedNarration::toBackground();
        c.freeze();
    };
    auto back = [](Cutscene& c) {
        c.restore();
        DelayedNarration::toForeground();
    };
    // A freeze alone does not move the due time: frozen at 500 and restored at 2000, the narration
    // still comes at 750. A background stay from 500 to 3000 covers 750 and delays it to 3000; one
    // from 200 to 400 ends in time and changes nothing.
    const Case cases[] = {
        {"frozen before it is shown", true, {{2000, restore}}, 750},
        {"frozen at 500 ms", false, {{500, freeze}, {2000, restore}}, 750},
        {"hidden while frozen", false, {{500, freeze}, {600, [](Cutscene& c) { c.hide(); }}}, std::nullopt},
        {"disposed while frozen",
         false,
         {{500, freeze}, {600, [](Cutscene& c) { c.dispose(); }}},
         std::nullopt},
        {"due in the background", false, {{500, away}, {3000, back}}, 3000},
        {"back before it is due", false, {{200, away}, {400, back}}, 750},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this clear, firstRequest would return the narration of an earlier case.
        requests.clear();
        notices.clear();
        cutscene->dispose();
        open(0);
        if (c.frozenBeforeReady) cutscene->freeze();
        ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_READY); }));
        const double t0 = notice(GameEvent::CUTSCENE_READY)->at;
        for (const Step& step : c.steps) {
            // Advances by the time left to an absolute point, so a step at 600 after one at 500
            // moves the clock by 100 ms.
            runtime.advance(t0 + step.at - runtime.now());
            step.act(*cutscene);
        }
        // Runs past the latest time in the table, so a second or unwanted narration would also be
        // counted.
        runtime.advance(t0 + 5000 - runtime.now());
        const auto lector = requested(GameSoundEvent::PLAY_SOUND, SoundController::LECTOR);
        // The size is asserted before the request is dereferenced, since firstRequest returns null
        // when no narration came.
        ASSERT_EQ(lector.size(), c.narration ? 1u : 0u);
        if (c.narration) {
            EXPECT_DOUBLE_EQ(firstRequest("c00")->at - t0, *c.narration);
        }
    }
}

TEST_F(CutsceneTest, ARecordWithoutNarrationHasNoNarratorClipAndNoRequest) {
    // The record of screen 1 has an empty narration name, so neither the cutscene nor the
    // narration controller may hold a clip.
    openShown(1);
    EXPECT_FALSE(cutscene->lectorClip());
    EXPECT_FALSE(model.lectorController->cutsceneClip());
    runtime.advance(2000);
    EXPECT_TRUE(requested(GameSoundEvent::PLAY_SOUND, SoundController::LECTOR).empty());
}

TEST_F(CutsceneTest, HideBeforeTheDelayMeansTheNarrationNeverStarts) {
    openShown(0);
    // At 500 ms the narration is still 250 ms away, so hide has a pending request to drop.
    runtime.advance(500);
    cutscene->hide();
    runtime.advance(3000);
    EXPECT_TRUE(requested(GameSoundEvent::PLAY_SOUND, SoundController::LECTOR).empty());
}

TEST_F(CutsceneTest, TheNarratorTextFollowsTheLanguage) {
    openShown(0);
    auto clip = cutscene->lectorClip();
    ASSERT_TRUE(clip);
    // The label is "s" before the narration name "c00"; English adds "_en".
    EXPECT_EQ(clip->currentFrameLabel(), "sc00");
    // The language is set before the event goes out, so a listener that reads it finds the new
    // value.
    LanguageModel::getInstance().language = LanguageModel::LANGUAGE_EN;
    GameEvent changed(GameEvent::LANGUAGE_CHANGED);
    bus.dispatchEvent(changed);
    EXPECT_EQ(clip->currentFrameLabel(), "sc00_en");
}

// ---- leaving: hands in both directions and the slide out -------------------------------------

TEST_F(CutsceneTest, HandsComeInTheDirectionPressedLastAndTheCutsceneLeavesThatWay) {
    // The fields give the mirroring of the hands, their x before and after the slide, and the x at
    // which the cutscene ends.
    struct Case {
        int direction;
        double handsScale, handsFrom, handsTo, outTo;
    };
    // Wide screen: scaledWidth 1366, marginX 107; the hands are 300 wide.
    const Case cases[] = {
        {Cutscene::NEXT, 1, -1366, 107, -1366},
        {Cutscene::PREV, -1, 1366 + 300, 1366 - 107, 1366},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        cutscene->dispose();
        notices.clear();
        // The sound lists below are compared whole, so requests from the previous direction must
        // be gone.
        requests.clear();
        openShown(2);  // opened by next; the shell rewrites the direction before hide
        // An insect that is already moving makes hide go through its shrinking step, which the
        // time check below relies on.
        ASSERT_TRUE(runUntil([&] {
            return cutscene->insect() && cutscene->insect()->state() == CutsceneInsect::State::Moving;
        }));
        cutscene->direction = c.direction;
        cutscene->hide();
        const double hideAt = runtime.now();
        EXPECT_EQ(cutscene->state(), Cutscene::State::Leaving);

        ASSERT_TRUE(runUntil([&] { return cutscene->hands() != nullptr; }));
        EXPECT_GE(runtime.now() - hideAt, 500);  // the insect shrank first
        EXPECT_FALSE(cutscene->insect());
        auto hands = std::dynamic_pointer_cast<rt::MovieClip>(cutscene->hands());
        ASSERT_TRUE(hands);
        EXPECT_EQ(hands->scaleX(), c.handsScale);
        // With scale -1 the clip extends to the left of its x. Starting at 1666 it covers 1366 to
        // 1666, just outside the right edge; unmirrored at -1366 it covers -1366 to -1066.
        EXPECT_EQ(hands->x(), c.handsFrom);
        EXPECT_EQ(hands->currentFrame(), 1);
        // The hands movie has two frames and no stop action of its own, so the program has to hold
        // it on the open frame.
        EXPECT_FALSE(hands->isPlaying());
        // The last child is drawn on top, so the hands lie over curtain and picture.
        EXPECT_EQ(cutscene->getChildIndex(hands.get()), cutscene->numChildren() - 1);
        EXPECT_EQ(requested(GameSoundEvent::PLAY_SOUND, SoundController::DEFAULT),
                  std::vector<std::string>{"rece_pokaz"});
        const double slideAt = runtime.now();

        ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_WAITING_FOR_GC); }));
        EXPECT_GE(runtime.now() - slideAt, 1000);
        // The two end positions mirror each other: at 107 the hands cover 107 to 407, and mirrored
        // at 1259 they cover 959 to 1259, both 107 from their edge.
        EXPECT_EQ(hands->x(), c.handsTo);
        EXPECT_EQ(hands->currentFrame(), 2);  // the grip
        EXPECT_EQ(requested(GameSoundEvent::PLAY_SOUND, SoundController::DEFAULT),
                  (std::vector<std::string>{"rece_pokaz", "rece_zacisk"}));
        EXPECT_EQ(cutscene->state(), Cutscene::State::Gripped);

        // The cutscene stays gripped until its owner calls tweenOut, so the slide out is timed
        // from this call.
        cutscene->tweenOut();
        const double outAt = runtime.now();
        EXPECT_EQ(requested(GameSoundEvent::PLAY_SOUND, SoundController::DEFAULT).back(), "rece_chowaj");
        ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_HIDDEN); }));
        EXPECT_GE(runtime.now() - outAt, 1000);
        EXPECT_LE(runtime.now() - outAt, 1000 + 3 * 1000.0 / 30);
        EXPECT_EQ(cutscene->x(), c.outTo);
        // The hands remain a child of the cutscene, so moving the cutscene carries them off the
        // screen too.
        EXPECT_EQ(hands->parent(), cutscene.get());  // the hands went along
        EXPECT_EQ(cutscene->state(), Cutscene::State::Hidden);
    }
}

TEST_F(CutsceneTest, TheSlideOutEasesInAndTheSlideInEasesOut) {
    openShown(0);
    // Halfway through the slide-in the cutscene had covered more than half the way.
    cutscene->dispose();
    notices.clear();
    open(0);
    // Waits for the slide itself, as time spent on loading must not count towards the half second.
    ASSERT_TRUE(runUntil([&] { return cutscene->state() == Cutscene::State::SlidingIn; }));
    runtime.advance(500);
    // An even slide from 1366 to 0 would stand near 683 here; a smaller x shows that more than
    // half the way is done.
    EXPECT_LT(cutscene->x(), 1366 * 0.5);
    ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_READY); }));
    cutscene->hide();
    ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_WAITING_FOR_GC); }));
    cutscene->tweenOut();
    runtime.advance(500);
    // An even slide would be near -683; a greater x shows that the movement starts slowly.
    EXPECT_GT(cutscene->x(), -1366 * 0.5);  // ease-in: less than half the way at half the time
}

// ---- presses ---------------------------------------------------------------------------------

TEST_F(CutsceneTest, EachPressMakesItsOwnSparkleWithASoundThatGoesAwayAtItsFrame20) {
    openShown(0);
    // Two presses without a frame between them must give two sparkles, so the second may not reuse
    // or replace the first.
    press(300, 600);
    press(400, 600);
    EXPECT_EQ(sparkles(), 2);
    EXPECT_EQ(requested(GameSoundEvent::PLAY_SOUND, SoundController::DEFAULT),
              (std::vector<std::string>{"przycisk_cutscenka", "przycisk_cutscenka"}));
    auto top = cutscene->getChildAt(cutscene->numChildren() - 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<CutsceneBlink>(top));
    // A sparkle that took pointer input would catch the next press at its place. The interactive
    // test comes first because the cast is valid for interactive objects alone.
    EXPECT_FALSE(top->isInteractive() && static_cast<rt::InteractiveObject&>(*top).mouseEnabled());
    // The sparkle clip has 20 frames: after 18 both are still there, after 18 + 2 = 20 both are
    // gone.
    runtime.runFrames(18);
    EXPECT_EQ(sparkles(), 2);
    runtime.runFrames(2);
    EXPECT_EQ(sparkles(), 0);
}

TEST_F(CutsceneTest, TheSparkleStandsAtThePressInCutsceneCoordinatesOnlyOnTheDesktop) {
    struct Case {
        const char* device;
        double x;
    };
    // With the layer at 100, a press at stage x 300.7 is 200.7 inside the cutscene. Desktop uses
    // that and drops the fraction to 200; the other device keeps the stage value and gives 300.
    // The layer does not move y, so both give 600.
    layer->setX(100);
    const Case cases[] = {{DeviceDetectUtils::DESKTOP, 200.0}, {"android", 300.0}};
    openShown(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        DeviceDetectUtils::classState().device = c.device;
        press(300.7, 600.2);
        // The sparkle of the previous case is still there because no frame has run, so the new one
        // is taken from the top.
        auto sparkle = cutscene->getChildAt(cutscene->numChildren() - 1);
        ASSERT_TRUE(std::dynamic_pointer_cast<CutsceneBlink>(sparkle));
        EXPECT_EQ(sparkle->x(), c.x);
        EXPECT_EQ(sparkle->y(), 600);
    }
}

TEST_F(CutsceneTest, PressesMakeNoSparkleBeforeTheCutsceneIsShownNorAfterHide) {
    // A first use before the real check means that a press listener left behind by dispose would
    // show up as a sparkle during the second slide.
    openShown(0);
    cutscene->dispose();  // a reused cutscene takes presses again only once it is shown
    notices.clear();
    open(0);
    ASSERT_TRUE(runUntil([&] { return cutscene->state() == Cutscene::State::SlidingIn; }));
    runtime.advance(500);
    // Makes sure that the point really hits the cutscene while it is moving; a press beside it
    // would make no sparkle either and prove nothing.
    auto* hit = stage().pick({1000, 400});
    ASSERT_TRUE(hit && cutscene->contains(hit));
    press(1000, 400);  // on the curtain while it slides in
    EXPECT_EQ(sparkles(), 0);
    ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_READY); }));
    cutscene->hide();
    press(600, 600);
    EXPECT_EQ(sparkles(), 0);
    // No time passes after hide, so the sound of the hands has not been asked for yet and the list
    // must be empty.
    EXPECT_TRUE(requested(GameSoundEvent::PLAY_SOUND, SoundController::DEFAULT).empty());
}

TEST_F(CutsceneTest, APressOnTheInsectMakesNoSparkleAndPlaysTheInsectSound) {
    openShown(0);
    ASSERT_TRUE(runUntil([&] { return insectMoving(); }));
    auto box = cutscene->insect()->container();
    // The insect moves, so its place is measured right before the press with no frame in between.
    const rt::Rect r = box->getBounds(&stage());
    stage().pointerDown(r.x + r.width / 2, r.y + r.height / 2);
    EXPECT_EQ(sparkles(), 0);
    EXPECT_TRUE(requested(GameSoundEvent::PLAY_SOUND, SoundController::DEFAULT).empty());
    // The sound name starts with the record index, here 0, and goes out in the insects' own group.
    EXPECT_EQ(requested(GameSoundEvent::PLAY_SOUND, CutsceneInsect::SOUND_GROUP),
              std::vector<std::string>{"0c"});
}

// ---- parallax, freeze and restore --------------------------------------------------------------

TEST_F(CutsceneTest, ItsOwnParallaxRecordMovesThePictureSidewaysOnly) {
    EXPECT_EQ(cutscene->accelerometerVO->shiftMax, (rt::Point{45, 0}));
    EXPECT_EQ(cutscene->accelerometerVO->tiltMax, (rt::Point{0.3, 0.2}));
    EXPECT_EQ(cutscene->accelerometerVO->tiltCenter, (rt::Point{0, 30}));
    // The cutscene hands out its own record for the accelerometer and null for frame updates.
    EXPECT_EQ(cutscene->getUpdateVO(UpdateParams::ACCELEROMETER), cutscene->accelerometerVO);
    EXPECT_EQ(cutscene->getUpdateVO(UpdateParams::FRAME), nullptr);

    openShown(0);
    const auto& updaters = model.accController->updaters();
    // Counted rather than searched, so being registered twice would fail as well.
    EXPECT_EQ(std::count(updaters.begin(), updaters.end(), cutscene.get()), 1);
    auto picture = cutscene->picture();
    ASSERT_TRUE(cutscene->perspective() && cutscene->perspective()->startPoint);
    const rt::Point start = *cutscene->perspective()->startPoint;
    // For the 300 by 200 picture this is (533, 254), the place where it was centred; the shift is
    // measured from there.
    EXPECT_EQ(start, (rt::Point{683 - 150, 384 - 100 - 30}));
    const double x0 = start.x, y0 = start.y;
    auto vo = std::make_shared<AccelerometerVO>();
    vo->point = {20, 0};
    cutscene->update(UpdateParams::ACCELEROMETER, vo);
    // The picture moves against the point: 20 to the right in the record puts it at 533 - 20 =
    // 513.
    EXPECT_EQ(picture->x(), x0 - 20);
    EXPECT_EQ(picture->y(), y0);
    cutscene->update(UpdateParams::FRAME, vo);  // other kinds are ignored
    EXPECT_EQ(picture->x(), x0 - 20);
}

TEST_F(CutsceneTest, FreezeAndRestoreSwitchTheParallaxAndTheInsect) {
    openShown(0);
    ASSERT_TRUE(runUntil([&] { return insectMoving(); }));
    // True for exactly one registration, so a restore that added the cutscene a second time would
    // be caught.
    auto has = [&] {
        const auto& u = model.accController->updaters();
        return std::count(u.begin(), u.end(), cutscene.get()) == 1;
    };
    cutscene->freeze();
    EXPECT_FALSE(has());
    EXPECT_EQ(cutscene->insect()->state(), CutsceneInsect::State::Frozen);
    // Freezes do not add up: after two of them a single restore brings parallax and insect back.
    cutscene->freeze();  // twice: once
    cutscene->restore();
    EXPECT_TRUE(has());
    EXPECT_EQ(cutscene->insect()->state(), CutsceneInsect::State::Moving);
    cutscene->restore();  // without a freeze: nothing
    EXPECT_TRUE(has());
}

TEST_F(CutsceneTest, AnInsectReadyWhileTheCutsceneIsFrozenWaitsForTheRestore) {
    // Frozen as soon as it is shown: the insect is still loading.
    cutscene->addEventListener(GameEvent::CUTSCENE_READY, [this](rt::Event&) { cutscene->freeze(); });
    openShown(0);
    ASSERT_TRUE(cutscene->frozen());
    ASSERT_TRUE(runUntil([&] { return cutscene->insect()->state() != CutsceneInsect::State::Loading; }));
    // Gives a loaded insect some frames in which it would start if the freeze were not respected.
    runtime.runFrames(5);
    EXPECT_EQ(cutscene->insect()->state(), CutsceneInsect::State::Ready);
    cutscene->restore();
    // The restore starts the waiting insect within the call, without a frame in between.
    EXPECT_EQ(cutscene->insect()->state(), CutsceneInsect::State::Moving);
}

// ---- lifecycle ---------------------------------------------------------------------------------

TEST_F(CutsceneTest, DisposeEmptiesTheCutsceneAndItOpensAgainOnTheSameObject) {
    openShown(0);
    ASSERT_TRUE(runUntil([&] { return insectMoving(); }));
    // A second owner keeps the record at hand, so the test can write to it after dispose and
    // compare it with the one used on reopening.
    auto vo = cutscene->accelerometerVO;
    cutscene->dispose();
    vo->point = {12, 0};
    EXPECT_EQ(cutscene->numChildren(), 0);
    EXPECT_FALSE(cutscene->insect());
    EXPECT_FALSE(cutscene->picture());
    EXPECT_FALSE(model.lectorController->cutsceneClip());
    const auto& u = model.accController->updaters();
    EXPECT_EQ(std::count(u.begin(), u.end(), cutscene.get()), 0);
    // Long enough for a leftover narration delay or insect load to fire and add a child again.
    runtime.advance(2000);  // nothing pending comes back
    EXPECT_EQ(cutscene->numChildren(), 0);

    notices.clear();
    open(4);  // the point the last use left is not reset
    EXPECT_EQ(cutscene->accelerometerVO, vo);
    EXPECT_EQ(vo->point, (rt::Point{12, 0}));
    ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_READY); }));
    EXPECT_TRUE(cutscene->picture());
    ASSERT_TRUE(cutscene->insect());
    // Record 4 takes the fifth insect of the list, which shows that the second use does not keep
    // the first one's insect.
    EXPECT_EQ(cutscene->insect()->insectName(), "insekt_05_zuk_30");
}

TEST_F(CutsceneTest, DisposeWhileLeavingDropsEveryPendingStep) {
    openShown(0);
    cutscene->hide();
    // At this point the hands have just begun their slide of one second, so the grip is still
    // pending when dispose comes.
    ASSERT_TRUE(runUntil([&] { return cutscene->hands() != nullptr; }));
    cutscene->dispose();
    // Three seconds go well past the time of the grip, so a step that survived dispose would have
    // sent its event.
    runtime.advance(3000);
    EXPECT_FALSE(noticed(GameEvent::CUTSCENE_WAITING_FOR_GC));
    EXPECT_EQ(cutscene->numChildren(), 0);
}

TEST_F(CutsceneTest, CallsOutOfTurnAreIgnored) {
    cutscene->freeze();  // nothing opened yet
    cutscene->restore();
    cutscene->hide();
    cutscene->tweenOut();
    EXPECT_EQ(cutscene->state(), Cutscene::State::New);

    open(0);
    // An early hide is dropped and not remembered: when the slide in ends, the cutscene is shown
    // and stays shown.
    cutscene->hide();  // before "csReady"
    cutscene->tweenOut();
    ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_READY); }));
    EXPECT_EQ(cutscene->state(), Cutscene::State::Shown);
    cutscene->hide();
    cutscene->hide();      // a second hide while the first is under way
    cutscene->tweenOut();  // before the grip
    ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_WAITING_FOR_GC); }));
    int grips = 0;
    // Adds 1 for each matching notice, since a second hide that got through could grip twice.
    for (auto& n : notices) grips += n.type == GameEvent::CUTSCENE_WAITING_FOR_GC;
    EXPECT_EQ(grips, 1);
    // The whole list is compared: a repeated hide could add another "rece_pokaz", an early
    // tweenOut a "rece_chowaj".
    EXPECT_EQ(requested(GameSoundEvent::PLAY_SOUND, SoundController::DEFAULT),
              (std::vector<std::string>{"rece_pokaz", "rece_zacisk"}));
}

// ---- failures never hang the flow --------------------------------------------------------------

TEST_F(CutsceneTest, AMissingPictureOrHandsClipIsLeftOutAndTheStepsGoOn) {
    // The trace text is part of the line expected for the missing piece; the two flags tell which
    // pieces must still be there.
    struct Case {
        int screen;
        const char* trace;
        bool picture, hands;
    };
    const Case cases[] = {
        {6, "picture of cutscene 6", false, true},  // picture file missing
        {5, "no hands clip", true, false},          // hand id not listed
        {4, "hands clip not loaded", true, false},  // hands file missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // Screen 4 uses hand 4 % 2 = 0. Screen 6 uses the same file and expects its hands, so this
        // case has to stay after it in the table.
        if (c.screen == 4) fs::remove(assets.path() / "assets/cutscenes/hands_0.tvm");
        cutscene->dispose();
        notices.clear();
        openShown(c.screen);
        EXPECT_EQ(cutscene->picture() != nullptr, c.picture);
        cutscene->hide();
        // The grip event must come with or without hands, because the owner waits for it before
        // calling tweenOut.
        ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_WAITING_FOR_GC); }));
        EXPECT_EQ(cutscene->hands() != nullptr, c.hands);
        cutscene->tweenOut();
        ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_HIDDEN); }));
        // The search covers the whole log, earlier cases included; it works because each case
        // looks for a different text.
        EXPECT_TRUE(traced(c.trace));
    }
}

TEST_F(CutsceneTest, ARecordIndexOutOfRangeShowsAnEmptyCutscene) {
    open(0, Cutscene::PREV);  // the record before screen 0
    EXPECT_EQ(cutscene->recordIndex(), -1);
    // With no record there is nothing to load, yet the ready event must arrive or the owner would
    // wait without end.
    ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_READY); }));
    EXPECT_FALSE(cutscene->picture());
    EXPECT_FALSE(cutscene->insect());
    cutscene->hide();
    // Leaving reaches the grip as well, although there is no insect to shrink first.
    ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::CUTSCENE_WAITING_FOR_GC); }));
    EXPECT_TRUE(traced("no cutscene record at -1"));
}

}  // namespace
