// Narration: narrator clip frames per language, the single text caching, the bubbles, taps, and
// the delayed narration in the background.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/control/sound/DelayedNarration.h"
#include "game/control/sound/LectorController.h"
#include "game/control/sound/SoundController.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameSoundEvent.h"
#include "game/foundation/config_docs.h"
#include "game/kit/kit_fixture.h"
#include "game/model/GameModel.h"
#include "game/model/LanguageModel.h"
#include "game/view/ProgramClasses.h"
#include "game/view/components/LectorClip.h"
#include "game/view/components/LectorText.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/movie_format.h"
#include "runtime/services/audio.h"
#include "runtime/services/helpers.h"

namespace {

using namespace tovina;

// A narrator clip as the artwork carries it: one frame per narration and language, the text as
// child 0, a bubble on the "demo" frames, a frame without children and one whose first child is
// not a text.
constexpr const char* kMovie = R"(<?xml version="1.0" encoding="UTF-8"?>
<movie version="1">
  <symbol name="LectorClip" class="LectorClip" kind="clip" frames="6">
    <label name="sdemo" frame="2"/>
    <label name="sdemo_en" frame="3"/>
    <label name="sempty" frame="4"/>
    <label name="splain" frame="5"/>
    <label name="sbare" frame="6"/>
    <place symbol="TextDemoPl" name="tekst_pl" from="2" to="2" depth="1"/>
    <place symbol="TextDemoEn" name="tekst_en" from="3" to="3" depth="1"/>
    <place symbol="Caption" name="plain" from="5" to="5" depth="1"/>
    <place symbol="TextBare" name="tekst_bare" from="6" to="6" depth="1"/>
    <place symbol="Bubble" name="dymek_mc" from="2" to="3" depth="2" x="300"/>
  </symbol>
  <symbol name="TextDemoPl" class="LectorText" kind="clip">
    <place symbol="Caption"/>
  </symbol>
  <symbol name="TextDemoEn" class="LectorText" kind="clip">
    <place symbol="Caption"/>
  </symbol>
  <symbol name="TextBare" class="LectorText" kind="clip">
    <place symbol="Caption"/>
  </symbol>
  <symbol name="Bubble" kind="clip" frames="4">
    <place symbol="Dot"/>
  </symbol>
  <symbol name="Dot" kind="shape">
    <rect width="50" height="50"/>
  </symbol>
  <symbol name="Caption" kind="text">
    <text size="20" width="200" height="40">Tekst</text>
  </symbol>
</movie>
)";

// Adds the narrator artwork and a controller to the kit fixture. The controller is a member, so it
// is made before the constructor body adds the movie; that is fine because the artwork symbol is
// needed only when a test asks for a clip.
class LectorTest : public kit_test::KitTest {
  protected:
    LectorTest() {
        ProgramClasses::registerAll();
        std::string error;
        auto movie = rt::parseMovie(kMovie, "lector.tvm", &error);
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor. The if below keeps a failed parse from being dereferenced.
        EXPECT_TRUE(movie) << error;
        if (movie) space.add(std::move(*movie), assets.str());
        // Making the model sets Polish as the current language, so tests that don't choose one
        // land on the frames without the "_en" ending.
        LanguageModel::getInstance();
    }

    // Changes the model alone and announces nothing, so a clip keeps its frame until
    // initLectorClip is called again. Any locale other than Polish selects English.
    void setLanguage(const char* locale) {
        LanguageModel::getInstance().language = std::string(locale) == LanguageModel::PL
                                                    ? LanguageModel::LANGUAGE_PL
                                                    : LanguageModel::LANGUAGE_EN;
    }

    rt::ClassSpace space;
    // The base fixture is built first, so the application context that owns both singletons exists
    // by now. The controller also goes before that context does.
    LectorController controller{GameDispatcher::getInstance(), GameModel::getInstance()};
};

// Six frames prove that the clip was built from the symbol in kMovie. Called without a slot name,
// getLectorClip fills the screen slot.
TEST_F(LectorTest, ClipsComeFromTheArtworkSymbol) {
    auto clip = controller.getLectorClip();
    ASSERT_TRUE(clip);
    EXPECT_TRUE(std::dynamic_pointer_cast<LectorClip>(clip));
    EXPECT_EQ(clip->totalFrames(), 6);
    EXPECT_EQ(controller.screenClip(), clip);
}

// Uses no fixture, so no artwork is registered; the clip has a single frame and no text. The
// runtime is declared first because the objects after it depend on it and must go before it.
TEST(LectorNoArtwork, AClipWithoutTheSymbolIsStillANarratorClip) {
    rt::Runtime runtime(1024, 768, true);
    AppContext context;
    LectorController controller{GameDispatcher::getInstance(), GameModel::getInstance()};
    auto clip = controller.getLectorClip("cutscene");
    ASSERT_TRUE(clip);
    EXPECT_EQ(controller.cutsceneClip(), clip);
    controller.initLectorClip(clip, "demo");  // no such frame: nothing moves
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_FALSE(clip->text);
    // Runs past the 20 ms caching delay to show that a clip without text gives the timer nothing
    // to trip over.
    runtime.advance(50);
}

// The frame label is "s" plus the narration name, with "_en" added for English: "demo" gives
// "sdemo" in Polish and "sdemo_en" in English. The clip and its bubble both stand still after the
// move.
TEST_F(LectorTest, NarrationFramePerLanguage) {
    struct Case {
        const char* locale;
        const char* frame;
        const char* textName;
    };
    for (const Case& c : {Case{"pl", "sdemo", "tekst_pl"}, Case{"en", "sdemo_en", "tekst_en"}}) {
        SCOPED_TRACE(c.locale);
        setLanguage(c.locale);
        auto clip = controller.getLectorClip();
        controller.initLectorClip(clip, "demo");
        EXPECT_EQ(clip->currentFrameLabel(), c.frame);
        EXPECT_FALSE(clip->isPlaying());
        EXPECT_EQ(clip->currentLectorName, "demo");
        ASSERT_TRUE(clip->text);
        EXPECT_EQ(clip->text->name(), c.textName);
        // The text is found by its place as child 0, not by its name, so the artwork must keep it
        // below the bubble, which sits at depth 2.
        EXPECT_EQ(clip->text, clip->getChildAt(0));
        EXPECT_EQ(clip->matrix, rt::Matrix{});
        ASSERT_TRUE(clip->dymek_mc);
        EXPECT_FALSE(clip->dymek_mc->isPlaying());
        EXPECT_EQ(clip->dymek_mc->currentFrame(), 1);
    }
}

// Each language frame carries its own text object, so after the switch the new one starts uncached
// and needs a 20 ms wait of its own.
TEST_F(LectorTest, LanguageChangeTurnsTheClipToTheOtherFrame) {
    auto clip = controller.getLectorClip();
    controller.initLectorClip(clip, "demo");
    auto polish = clip->text;
    runtime.advance(20);
    EXPECT_TRUE(polish->cachedAsBitmap());

    setLanguage("en");
    controller.initLectorClip(clip, "demo");
    EXPECT_EQ(clip->currentFrameLabel(), "sdemo_en");
    ASSERT_TRUE(clip->text);
    EXPECT_NE(clip->text, polish);
    EXPECT_FALSE(clip->text->cachedAsBitmap());
    runtime.advance(20);
    EXPECT_TRUE(clip->text->cachedAsBitmap());
}

// The clip waits in a single pending slot until the timer fires: nothing at 19 ms, cached at 20
// ms, and the slot is empty afterwards.
TEST_F(LectorTest, TextIsCachedOnce20msAfterTheFrameChange) {
    auto clip = controller.getLectorClip();
    controller.initLectorClip(clip, "demo");
    EXPECT_EQ(controller.pendingClip(), clip);
    runtime.advance(19);
    EXPECT_FALSE(clip->text->cachedAsBitmap());
    runtime.advance(1);
    EXPECT_TRUE(clip->text->cachedAsBitmap());
    EXPECT_EQ(clip->text->cacheAsBitmapMatrix(), rt::Matrix{});
    EXPECT_FALSE(controller.pendingClip());
}

// Each call starts a timer, but there is one pending slot, and the later call overwrites it. With
// calls at 0 and 5 ms, the timer at 20 ms caches the second clip after only 15 ms of waiting and
// empties the slot. The timer at 25 ms finds nothing, so the first clip stays uncached.
TEST_F(LectorTest, TwoCallsWithin20msCacheOnlyTheSecondClipAtTheFirstTimer) {
    auto first = controller.getLectorClip("screen");
    auto second = controller.getLectorClip("cutscene");
    controller.initLectorClip(first, "demo");
    runtime.advance(5);
    controller.initLectorClip(second, "demo");
    // 5 + 14 = 19 ms, the last moment before the first timer.
    runtime.advance(14);
    EXPECT_FALSE(second->text->cachedAsBitmap());
    runtime.advance(1);  // 20 ms after the first call
    EXPECT_TRUE(second->text->cachedAsBitmap());
    EXPECT_FALSE(first->text->cachedAsBitmap());
    EXPECT_FALSE(controller.pendingClip());
    runtime.advance(50);  // the second timer finds nothing pending
    EXPECT_FALSE(first->text->cachedAsBitmap());
}

// Clearing must stop the timer as well as empty the pending slot. A timer left running would pick
// up whichever clip is set up next, as the previous test shows.
TEST_F(LectorTest, ClearingTheSlotCancelsThePendingCaching) {
    auto clip = controller.getLectorClip();
    controller.initLectorClip(clip, "demo");
    runtime.advance(10);
    controller.clearLectorClip();
    EXPECT_FALSE(controller.screenClip());
    EXPECT_FALSE(controller.pendingClip());

    // A clip set up right after is cached 20 ms after its own call, not at the old timer.
    auto next = controller.getLectorClip();
    controller.initLectorClip(next, "demo");
    // This is 25 ms after the first call, so the old timer's moment at 20 ms has passed without
    // touching either clip. The next 5 ms complete the second clip's own delay, from 10 to 30 ms.
    runtime.advance(15);
    EXPECT_FALSE(clip->text->cachedAsBitmap());
    EXPECT_FALSE(next->text->cachedAsBitmap());
    runtime.advance(5);
    EXPECT_TRUE(next->text->cachedAsBitmap());
    EXPECT_FALSE(clip->text->cachedAsBitmap());
}

// Disposal comes before the 20 ms are over, so the timer still has this clip to deal with.
TEST_F(LectorTest, ADisposedClipIsNeverCached) {
    auto clip = controller.getLectorClip();
    controller.initLectorClip(clip, "demo");
    // Taken before dispose, which empties the clip's own field; the checks below need the text to
    // see that it was detached and left uncached.
    auto text = clip->text;
    clip->stop();
    clip->dispose();
    EXPECT_FALSE(clip->text);
    EXPECT_FALSE(clip->matrix);
    EXPECT_FALSE(clip->dymek_mc);
    EXPECT_EQ(text->parent(), nullptr);
    runtime.advance(30);
    EXPECT_FALSE(text->cachedAsBitmap());
    EXPECT_FALSE(controller.pendingClip());
}

// A narration without a frame must not half-apply: the clip keeps its frame, text and bubble, and
// the bubble even goes on playing.
TEST_F(LectorTest, MissingFrameLeavesTheClipWhereItIs) {
    auto clip = controller.getLectorClip();
    controller.initLectorClip(clip, "demo");
    auto text = clip->text;
    auto bubble = clip->dymek_mc;
    // Starts the bubble, since a successful frame change would stop it and so give itself away.
    clip->setPlaying(true);
    controller.initLectorClip(clip, "nothing");
    EXPECT_EQ(clip->currentFrameLabel(), "sdemo");
    EXPECT_EQ(clip->text, text);
    EXPECT_EQ(clip->dymek_mc, bubble);
    EXPECT_TRUE(bubble->isPlaying());
}

// Text and transform are replaced only when the new frame has a child to take them from. The text
// field therefore still names the object of the earlier frame, although the clip now has no
// children.
TEST_F(LectorTest, FrameWithoutChildrenKeepsTextAndTransform) {
    auto clip = controller.getLectorClip();
    controller.initLectorClip(clip, "demo");
    auto text = clip->text;
    // A value the default matrix doesn't have, so a transform that was reset would be noticed.
    clip->matrix->tx = 7;  // marks this transform
    controller.initLectorClip(clip, "empty");
    EXPECT_EQ(clip->currentFrameLabel(), "sempty");
    EXPECT_EQ(clip->numChildren(), 0);
    EXPECT_EQ(clip->text, text);
    ASSERT_TRUE(clip->matrix);
    EXPECT_EQ(clip->matrix->tx, 7);
}

// Differs from the frame without children: here there is a first child, so the transform is taken,
// but it is a plain caption and the text field becomes empty. The bubble is gone too, as it spans
// frames 2 to 3 only.
TEST_F(LectorTest, FrameWhoseFirstChildIsNotATextHasNoText) {
    auto clip = controller.getLectorClip();
    controller.initLectorClip(clip, "plain");
    EXPECT_EQ(clip->currentFrameLabel(), "splain");
    EXPECT_FALSE(clip->text);
    EXPECT_FALSE(clip->dymek_mc);
    EXPECT_EQ(clip->matrix, rt::Matrix{});
    runtime.advance(30);  // nothing to cache
    EXPECT_FALSE(controller.pendingClip());
}

// Playing and stopping reach the screen and cutscene slots alike, and an empty slot is skipped.
// Stopping rewinds a bubble to frame 1, whereas a narration change leaves it on the frame it had
// reached.
TEST_F(LectorTest, BubblesOfBothSlotsFollowPlayAndStop) {
    controller.playClip();  // both slots empty: nothing happens
    controller.stopClip();

    auto screen = controller.getLectorClip("screen");
    auto cutscene = controller.getLectorClip("cutscene");
    controller.initLectorClip(screen, "demo");
    controller.initLectorClip(cutscene, "demo");
    controller.playClip();
    EXPECT_TRUE(screen->dymek_mc->isPlaying());
    EXPECT_TRUE(cutscene->dymek_mc->isPlaying());
    // From frame 1, five steps go 2, 3, 4, 1, 2.
    runtime.runFrames(5);  // four frames: it loops
    EXPECT_EQ(screen->dymek_mc->currentFrame(), 2);

    // A frame change stops the bubble where it is.
    setLanguage("en");
    controller.initLectorClip(screen, "demo");
    EXPECT_FALSE(screen->dymek_mc->isPlaying());
    // The bubble is placed across frames 2 and 3, so the move from "sdemo" to "sdemo_en" keeps the
    // same object, and its position with it.
    EXPECT_EQ(screen->dymek_mc->currentFrame(), 2);

    controller.stopClip();
    for (const auto& clip : {screen, cutscene}) {
        EXPECT_FALSE(clip->dymek_mc->isPlaying());
        EXPECT_EQ(clip->dymek_mc->currentFrame(), 1);
    }
}

// Frame 6 has a text and no bubble. The narrator clip must not play in the bubble's place, because
// its frames are narrations and it would wander off to another one.
TEST_F(LectorTest, AClipWithoutBubbleIgnoresPlaying) {
    auto clip = controller.getLectorClip();
    controller.initLectorClip(clip, "bare");
    ASSERT_TRUE(clip->text);
    EXPECT_FALSE(clip->dymek_mc);
    controller.playClip();
    controller.stopClip();
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(clip->currentFrameLabel(), "sbare");
}

// A second request for a slot makes a new clip and replaces the old one there. An unknown slot
// name yields no clip, and clearing it, clearing the other slot or calling destroyLector leaves
// the screen slot alone.
TEST_F(LectorTest, SlotsKeepOnlyTheLatestClip) {
    auto a = controller.getLectorClip("screen");
    auto b = controller.getLectorClip("screen");
    EXPECT_NE(a, b);
    EXPECT_EQ(controller.screenClip(), b);
    EXPECT_FALSE(controller.cutsceneClip());

    EXPECT_FALSE(controller.getLectorClip("menu"));
    controller.clearLectorClip("menu");
    EXPECT_EQ(controller.screenClip(), b);
    controller.clearLectorClip("cutscene");
    EXPECT_EQ(controller.screenClip(), b);
    controller.destroyLector("demo");
    EXPECT_EQ(controller.screenClip(), b);
}

// A press and release on either child counts as a tap on the whole clip. The caption covers x 0 to
// 200 and the bubble x 300 to 350, so x = 10 and x = 310 hit one each. The request carries the
// clip's current narration name and the "lector" group, and does not bubble.
TEST_F(LectorTest, TapAsksForTheNarrationAgain) {
    std::vector<std::pair<std::string, std::string>> requests;
    std::vector<bool> bubbling;
    // The subscription object has to stay alive for as long as the test wants to hear requests.
    rt::Subscription heard =
        GameDispatcher::getInstance().listen(GameSoundEvent::PLAY_SOUND, [&](rt::Event& e) {
            auto& s = static_cast<GameSoundEvent&>(e);
            requests.emplace_back(s.name, s.group);
            bubbling.push_back(s.bubbles());
        });

    auto clip = controller.getLectorClip();
    controller.initLectorClip(clip, "demo");
    stage().addChild(clip);
    stage().pointerDown(10, 10);  // on the text
    stage().pointerUp(10, 10);
    stage().pointerDown(310, 10);  // on the bubble
    stage().pointerUp(310, 10);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], (std::pair<std::string, std::string>{"demo", "lector"}));
    EXPECT_FALSE(bubbling[0]);

    // After dispose the clip no longer answers taps.
    clip->dispose();
    stage().pointerDown(310, 10);
    stage().pointerUp(310, 10);
    EXPECT_EQ(requests.size(), 2u);
}

// The narration through the sound engine: the narrator clip's tap, the bubbles, narration off.
class NarrationTest : public LectorTest {
  protected:
    // The sound files and the configuration are in place before the controllers are made, and the
    // lector controller is stored in the model before the sound controller is built from it.
    // "broken" is configured with a file that is not written here, for the failure test.
    NarrationTest() : model(GameModel::getInstance()) {
        // The folders must match the group's url and en:url. The tests also depend on the length:
        // the narration is still running 100 ms after a tap and has ended by 500 ms.
        svc_test::writeWav(assets.path() / "assets/sound/lector/pl/demo.mp3", 400);
        svc_test::writeWav(assets.path() / "assets/sound/lector/en/demo.mp3", 400);
        tovina::testing::DocParts parts;
        parts.sounds = R"(<group name="lector" url="lector/pl/" en:url="lector/en/">
                            <sound name="demo"/><sound name="broken" url="nofile.mp3"/></group>)";
        model.config = tovina::testing::readConfig(parts);
        // A second controller besides the inherited one. The clip comes from this one, so tests of
        // this class must use lector; the slots of controller stay empty.
        lector = std::make_shared<LectorController>(GameDispatcher::getInstance(), model);
        model.lectorController = lector;
        sounds = std::make_shared<SoundController>(GameDispatcher::getInstance(), model);
        model.soundController = sounds;
        clip = lector->getLectorClip();
        stage().addChild(clip);
    }

    // The point lies on the caption, so the clip must first be on a frame that has a text there.
    void tap() {
        stage().pointerDown(10, 10);
        stage().pointerUp(10, 10);
    }
    // Reads the addresses of started sounds from the trace log, in order. Records of other
    // operations are skipped, so a sound that failed to start doesn't appear.
    std::vector<std::string> played() const {
        std::vector<std::string> out;
        for (auto& r : log.of("sound"))
            if (r.fields.value("op", "") == "play") out.push_back(r.fields.value("url", ""));
        return out;
    }
    // False also when the current frame has no bubble at all.
    bool bubblePlaying() const { return clip->dymek_mc && clip->dymek_mc->isPlaying(); }

    GameModel& model;
    std::shared_ptr<LectorController> lector;
    std::shared_ptr<SoundController> sounds;
    std::shared_ptr<LectorClipCore> clip;
};

// Follows the full round: the tap sends a request, the sound controller plays the file for the
// current language, and the bubble runs until the sound ends. The end also rewinds the bubble to
// frame 1.
TEST_F(NarrationTest, TapReadsTheNarrationAgainInTheCurrentLanguage) {
    for (const char* locale : {"pl", "en"}) {
        SCOPED_TRACE(locale);
        setLanguage(locale);
        // Drops the previous language's records, so played() can be compared with a single
        // address.
        log.records.clear();
        lector->initLectorClip(clip, "demo");
        tap();
        // No time has passed yet: the bubble starts with the tap itself.
        EXPECT_TRUE(bubblePlaying());
        runtime.advance(100);
        EXPECT_EQ(played(),
                  (std::vector<std::string>{std::string("assets/sound/lector/") + locale + "/demo.mp3"}));
        EXPECT_TRUE(bubblePlaying());
        runtime.advance(400);  // the narration has ended
        EXPECT_FALSE(bubblePlaying());
        EXPECT_EQ(clip->dymek_mc->currentFrame(), 1);
        EXPECT_TRUE(sounds->soundsPlaying().empty());
    }
}

// The switch is turned off after the clip is set up, so the clip can still be tapped and it is the
// request that must come to nothing. Waiting 500 ms rules out a late start as well.
TEST_F(NarrationTest, TapWhileNarrationIsOffChangesNothing) {
    lector->initLectorClip(clip, "demo");
    model.config->useLector = false;
    tap();
    runtime.advance(500);
    EXPECT_TRUE(played().empty());
    EXPECT_FALSE(bubblePlaying());
    EXPECT_TRUE(sounds->soundsPlaying().empty());
}

// Covers two failures: "unknown" has no entry in the configuration, while "broken" has an entry
// whose file doesn't exist. In both, the bubble must not be left running without a sound.
TEST_F(NarrationTest, ANarrationThatCannotPlayStopsTheBubble) {
    lector->initLectorClip(clip, "demo");
    for (const char* name : {"unknown", "broken"}) {
        SCOPED_TRACE(name);
        // Set directly, because initLectorClip would look for a frame of that name; this way the
        // clip stays on "sdemo" with its bubble visible.
        clip->currentLectorName = name;
        tap();
        runtime.advance(100);
        EXPECT_FALSE(bubblePlaying());
        EXPECT_TRUE(played().empty());
        EXPECT_TRUE(sounds->soundsPlaying().empty());
    }
}

// Narrations due in the background start at the return in the order they came due; one
// cancelled or gone meanwhile never starts, and a start may cancel one still waiting.
using DelayedNarrationTest = kit_test::KitTest;

// The due times, not the order of the start calls, decide: second is started before first but is
// due at 300 against 200, so first runs first. It cancels cancelledByFirst, which was due at 400
// and waiting in the same queue, so the return must notice changes made by the callbacks it runs.
TEST_F(DelayedNarrationTest, DueInTheBackgroundTheyStartAtTheReturnInOrder) {
    std::vector<std::string> started;
    auto first = std::make_unique<DelayedNarration>();
    DelayedNarration second, cancelled, cancelledByFirst, late;
    auto gone = std::make_unique<DelayedNarration>();
    DelayedNarration::toBackground();
    second.start(300, [&] { started.push_back("second"); });
    first->start(200, [&] {
        started.push_back("first");
        cancelledByFirst.cancel();
    });
    cancelled.start(100, [&] { started.push_back("cancelled"); });
    cancelledByFirst.start(400, [&] { started.push_back("cancelledByFirst"); });
    gone->start(100, [&] { started.push_back("gone"); });
    late.start(2000, [&] { started.push_back("late"); });
    // Passes every due time except the 2000 of late. In the background nothing runs, and those
    // already due still report that they are pending.
    runtime.advance(1000);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(second.pending() && cancelled.pending() && late.pending());
    cancelled.cancel();
    // Destroying the object while it waits must take it out of the queue; its callback would
    // otherwise run for an object that is gone.
    gone.reset();
    DelayedNarration::toForeground();
    EXPECT_EQ(started, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(first->pending() || second.pending() || cancelledByFirst.pending());
    EXPECT_TRUE(late.pending()) << "not due yet: it keeps its time";
    // Completes the 2000 ms counted from the start call, so the return to the foreground didn't
    // restart the delay.
    runtime.advance(1000);
    EXPECT_EQ(started.back(), "late");
    // A second return finds an empty queue; nothing that has started runs again.
    DelayedNarration::toForeground();
    EXPECT_EQ(started.size(), 3u);
}

// Both are due by 300 ms. At the return first runs and starts restarted anew, which replaces the
// callback "old" and its expired time. The new delay counts from the return: 300 + 500 = 800 ms,
// so nothing happens at 799.
TEST_F(DelayedNarrationTest, OneRestartedByAStartAtTheReturnKeepsItsNewDelay) {
    std::vector<std::string> started;
    DelayedNarration first, restarted;
    DelayedNarration::toBackground();
    first.start(100, [&] {
        started.push_back("first");
        restarted.start(500, [&] { started.push_back("restarted"); });
    });
    restarted.start(200, [&] { started.push_back("old"); });
    runtime.advance(300);
    DelayedNarration::toForeground();
    EXPECT_EQ(started, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(restarted.pending());
    runtime.advance(499);
    EXPECT_EQ(started.size(), 1u);
    runtime.advance(1);
    EXPECT_EQ(started, (std::vector<std::string>{"first", "restarted"}));
}

}  // namespace
