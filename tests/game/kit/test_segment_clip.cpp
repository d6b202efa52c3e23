// Segment clips: the default segment per language and frame rate, playFrame's lookup chain,
// repeat's three behaviours, joining and leaving the display, sound effects, destroy; language
// clips and clips stopped with the screen.
#include <gtest/gtest.h>

#include "game/control/MovieClipController.h"
#include "game/kit/clip_kit.h"
#include "game/view/MultiFPSMovieClip.h"
#include "game/view/MultilanguageClip.h"
#include "game/view/StoppableClip.h"

namespace kit_test {
namespace {

using tovina::FPSParams;
using tovina::GameEvent;
using tovina::GameSoundEvent;
using L = rt::FrameLabel;

// Exposes the frame-script operations and fields that subclasses and frame scripts use.
class Segments : public tovina::MultiFPSMovieClip {
  public:
    using MultiFPSMovieClip::backAlwaysToDefault;
    using MultiFPSMovieClip::frameID;
    using MultiFPSMovieClip::repeat;
    using MultiFPSMovieClip::s;
};

// Fixture for the clip tests that follow. Clips are built by hand from frame labels, and time
// moves only through `frames(n)`, so an expected frame is the starting frame plus n unless a
// script or a wrap moves the playhead.
class SegmentClipTest : public ClipKitTest {
  protected:
    // `before` is handed to `build` to prepare the clip, for instance to add frame scripts. Fields
    // such as `autoplay` are set by the tests afterwards, but before the clip joins the stage,
    // because joining acts on them.
    std::shared_ptr<Segments> segments(std::vector<L> labels, int frames = 40,
                                       const std::function<void(Segments&)>& before = {}) {
        return build<Segments>(timeline(frames, std::move(labels)), before);
    }
    // Frame scripts that end segments with `repeat`.
    static void repeatAt(Segments& c, std::initializer_list<int> at) {
        // The scripts capture the clip by reference. The clip holds its own scripts, so capturing
        // a shared pointer here would make it own itself and never be freed.
        for (int f : at) c.addFrameScript(f, [&c] { c.repeat(); });
    }
};

// One row of the lookup table. `fps` goes to the shared `FPSParams` maximum and `variant` to the
// clip's `frameID`; `labels` is the whole timeline labelling, in order.
struct LookupCase {
    const char* what;
    const char* locale;
    int fps;
    int variant;
    std::vector<L> labels;
    int rest;   // the default segment's frame
    int plays;  // where playFrame starts
};

// For a variant above 0 the order is own label, the other language's label, then the default
// segment. Polish 2 goes to `fps30_2` at 10, else `en_fps30_2` at 20, else `fps30` at 2. The
// default itself does not cross languages: in English without `en_fps30` it is frame 1, and only
// variant 0 then starts at `fps30`.
TEST_F(SegmentClipTest, PlayFrameFollowsTheLookupChain) {
    const std::vector<LookupCase> cases = {
        {"Polish 0 plays the default", "pl", 30, 0, {{"fps30", 5}}, 5, 5},
        {"Polish 0 without fps30 rests on and plays frame 1", "pl", 30, 0, {{"en_fps30", 3}}, 1, 1},
        {"Polish 2 takes its own label",
         "pl",
         30,
         2,
         {{"fps30", 2}, {"fps30_2", 10}, {"en_fps30_2", 20}},
         2,
         10},
        {"Polish 2 falls back to the English label", "pl", 30, 2, {{"fps30", 2}, {"en_fps30_2", 20}}, 2, 20},
        {"Polish 2 without either plays the default", "pl", 30, 2, {{"fps30", 2}}, 2, 2},
        {"English 0 takes en_fps30", "en", 30, 0, {{"fps30", 2}, {"en_fps30", 6}}, 6, 6},
        {"English 0 without en_fps30 rests on 1 and plays fps30", "en", 30, 0, {{"fps30", 2}}, 1, 2},
        {"English 1 takes its own label",
         "en",
         30,
         1,
         {{"en_fps30", 6}, {"en_fps30_1", 12}, {"fps30_1", 18}},
         6,
         12},
        {"English 1 falls back to the Polish label", "en", 30, 1, {{"en_fps30", 6}, {"fps30_1", 18}}, 6, 18},
        {"English 1 without either plays the default", "en", 30, 1, {{"en_fps30", 6}}, 6, 6},
        {"English default never falls back to Polish fps30", "en", 30, 1, {{"fps30", 2}}, 1, 1},
        {"60 fps labels", "pl", 60, 1, {{"fps30", 2}, {"fps30_1", 4}, {"fps60", 6}, {"fps60_1", 8}}, 6, 8},
        {"the first label of a name wins",
         "pl",
         30,
         1,
         {{"fps30", 2}, {"fps30_1", 9}, {"fps30_1", 15}},
         2,
         9},
        {"no labels at all", "en", 30, 3, {}, 1, 1},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Locale and rate are set before the clip is built and joined, so its default segment
        // comes from this row and not from the previous one.
        setLanguage(c.locale, false);
        FPSParams::classState().max = c.fps;
        auto clip = segments(c.labels);
        // With autoplay on, joining would start the clip; the rest frame could not be checked and
        // `playFrame` would refuse because a segment is already playing.
        clip->autoplay = false;
        stage().addChild(clip);
        EXPECT_EQ(clip->currentFrame(), c.rest);
        EXPECT_FALSE(clip->isPlaying());
        clip->frameID = c.variant;
        EXPECT_TRUE(clip->playFrame());
        EXPECT_EQ(clip->currentFrame(), c.plays);
        // `isPlaying()` tells whether the timeline runs, `playing` is the clip's own flag for a
        // segment in progress. They are separate states, so both are checked.
        EXPECT_TRUE(clip->isPlaying());
        EXPECT_TRUE(clip->playing);
        stage().removeChild(clip);
    }
}

TEST_F(SegmentClipTest, PlayFrameRefusesWhilePlayingOrWhenTheSoundContinues) {
    auto clip = segments({{"fps30", 1}, {"fps30_1", 10}, {"fps30_2", 20}});
    clip->autoplay = false;
    stage().addChild(clip);

    // A variant of -1 is the answer a sound request gives when the sound is already playing on.
    // `playFrame` must then return false and leave both the playhead and the flags as they were.
    clip->frameID = -1;
    EXPECT_FALSE(clip->playFrame());
    EXPECT_FALSE(clip->playing);
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(clip->currentFrame(), 1);

    clip->frameID = 1;
    ASSERT_TRUE(clip->playFrame());
    // From frame 10, two frames lead to 12, still inside `fps30_1`, which ends before 20. The new
    // `frameID` must not redirect the running segment.
    frames(2);
    clip->frameID = 2;
    EXPECT_FALSE(clip->playFrame());
    EXPECT_EQ(clip->currentFrame(), 12);
    EXPECT_EQ(clip->currentSegment()->name, "fps30_1");
}

// The three switches that decide what `repeat` does, and the state expected right after it has
// run. `rewind` only shows its effect when the clip neither autoplays nor goes back to the
// default.
struct RepeatCase {
    const char* what;
    bool autoplay, backToDefault, rewind;
    int frameAfter;
    bool running, playing;
};

TEST_F(SegmentClipTest, RepeatLoopsRestsOrStays) {
    // Segments: default 1..9, variant 1 10..20; each ends with repeat.
    const std::vector<RepeatCase> cases = {
        {"autoplay loops its segment", true, false, true, 1, true, true},
        {"back to the default segment", false, true, true, 1, false, false},
        {"rewinds to the current segment", false, false, true, 10, false, false},
        {"stays on the last frame without rewind", false, false, false, 20, false, false},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto clip = segments({{"fps30", 1}, {"fps30_1", 10}}, 20);
        // Each segment needs its own `repeat` on its last frame; without the one on 9 the default
        // would run on into the variant at 10.
        repeatAt(*clip, {9, 20});
        clip->autoplay = c.autoplay;
        clip->backAlwaysToDefault = c.backToDefault;
        clip->rewindOnRepeat = c.rewind;
        stage().addChild(clip);
        if (c.autoplay) {
            // Joining puts the clip on frame 1, so eight frames reach 9, where the script sends it
            // back to 1 within the same step.
            frames(8);  // frame 9: repeat
        } else {
            clip->frameID = 1;
            ASSERT_TRUE(clip->playFrame());
            // `playFrame` starts at 10, so ten frames reach 20. From there the outcome is 1, 10 or
            // 20, depending on the switches.
            frames(10);  // frame 20: repeat
        }
        EXPECT_EQ(clip->currentFrame(), c.frameAfter);
        EXPECT_EQ(clip->isPlaying(), c.running);
        EXPECT_EQ(clip->playing, c.playing);
        stage().removeChild(clip);
    }
}

TEST_F(SegmentClipTest, LanguageChangeMidSegmentMovesNothingUntilTheNextRest) {
    // Polish segments fill 1 to 20 and English ones 21 to 40, so the frame number alone tells
    // which language the clip is in.
    auto clip = segments({{"fps30", 1}, {"fps30_1", 5}, {"en_fps30", 21}, {"en_fps30_1", 25}});
    repeatAt(*clip, {20, 40});
    clip->autoplay = false;
    stage().addChild(clip);
    clip->frameID = 1;
    ASSERT_TRUE(clip->playFrame());
    frames(3);
    ASSERT_EQ(clip->currentFrame(), 8);

    // The change replaces the default segment at once but leaves the playhead on 8. The new
    // default is used only when the clip next rests, here through `stopPlaying`, which goes to 21.
    setLanguage("en");
    EXPECT_EQ(clip->currentFrame(), 8);
    EXPECT_TRUE(clip->isPlaying());
    EXPECT_TRUE(clip->playing);
    EXPECT_EQ(clip->defaultSegment()->name, "en_fps30");

    clip->stopPlaying();
    EXPECT_EQ(clip->currentFrame(), 21);
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_FALSE(clip->playing);
}

TEST_F(SegmentClipTest, LoopingClipLoopsFromTheNewLanguagesDefault) {
    auto clip = segments({{"fps30", 1}, {"en_fps30", 11}}, 20);
    repeatAt(*clip, {10, 20});
    stage().addChild(clip);
    frames(4);
    setLanguage("en");
    EXPECT_EQ(clip->currentFrame(), 5);
    // `repeat` looks up the default when it runs, not when the loop began: frame 10 leads to 11
    // instead of 1, and from then on the loop is 11 to 20.
    frames(5);  // frame 10: repeat
    EXPECT_EQ(clip->currentFrame(), 11);
    EXPECT_TRUE(clip->isPlaying());
    frames(9);  // frame 20: repeat
    EXPECT_EQ(clip->currentFrame(), 11);
}

TEST_F(SegmentClipTest, FpsChangeOnTheBusRecomputesTheDefault) {
    auto clip = segments({{"fps30", 3}, {"fps60", 7}});
    clip->autoplay = false;
    stage().addChild(clip);
    EXPECT_EQ(clip->currentFrame(), 3);
    FPSParams::classState().max = 60;
    GameEvent fps(GameEvent::FPS_CHANGED);
    // Storing the new maximum does not reach the clip by itself; the event makes it look up its
    // default again, moving it from frame 3 to 7.
    bus().dispatchEvent(fps);
    EXPECT_EQ(clip->defaultSegment()->frame, 7);
    EXPECT_EQ(clip->currentFrame(), 3);  // the playhead does not move
    clip->stopPlaying();
    EXPECT_EQ(clip->currentFrame(), 7);
}

// One row for a clip built while the rate is unknown. `stageRate` is the display's rate, and
// `expectMax` is the shared maximum after the clip has joined.
struct StageRateCase {
    const char* what;
    double stageRate;
    int configuredBeforeJoin;  // -1: still unknown
    int expectMax;
    int expectRest;
};

TEST_F(SegmentClipTest, ClipMadeBeforeTheConfigurationTakesTheRateWhenItJoins) {
    const std::vector<StageRateCase> cases = {
        {"45 fps display gives 30", 45, -1, 30, 3},
        {"60 fps display gives 60", 60, -1, 60, 7},
        {"30 fps display gives 30", 30, -1, 30, 3},
        {"a configured rate wins over the deactivation rate", 1, 60, 60, 7},
    };
    for (const StageRateCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Joining writes the rate it finds into the shared maximum, so each row must reset it to
        // -1. While it is unknown the clip has no default segment.
        FPSParams::classState().max = -1;
        auto clip = segments({{"fps30", 3}, {"fps60", 7}});
        clip->autoplay = false;
        EXPECT_TRUE(clip->takeFpsFromStage);
        EXPECT_FALSE(clip->defaultSegment().has_value());
        stage().setFrameRate(c.stageRate);
        // In the last row the maximum is already 60 when the clip joins, so the display's rate of
        // 1 is not used and the clip rests at 7, not 3.
        FPSParams::classState().max = c.configuredBeforeJoin;
        stage().addChild(clip);
        EXPECT_EQ(FPSParams::classState().max, c.expectMax);
        EXPECT_EQ(clip->currentFrame(), c.expectRest);
        EXPECT_TRUE(clip->takeFpsFromStage);
        stage().removeChild(clip);
    }
}

// Leaving the display does not pause a clip, but joining again always starts over. The looping
// clip goes 3, 8, then 10 while away, and back to 3. The resting one was left in the middle of a
// variant and comes back stopped at 3 with `playing` cleared.
TEST_F(SegmentClipTest, RejoiningRestartsAtTheDefaultSegment) {
    auto looping = segments({{"fps30", 3}}, 20);
    stage().addChild(looping);
    frames(5);
    ASSERT_EQ(looping->currentFrame(), 8);
    stage().removeChild(looping);
    frames(2);  // it plays on off the display
    EXPECT_EQ(looping->currentFrame(), 10);
    stage().addChild(looping);
    EXPECT_EQ(looping->currentFrame(), 3);
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_TRUE(looping->playing);

    auto resting = segments({{"fps30", 3}, {"fps30_1", 10}}, 20);
    resting->autoplay = false;
    stage().addChild(resting);
    resting->frameID = 1;
    ASSERT_TRUE(resting->playFrame());
    stage().removeChild(resting);
    stage().addChild(resting);
    EXPECT_EQ(resting->currentFrame(), 3);
    EXPECT_FALSE(resting->isPlaying());
    EXPECT_FALSE(resting->playing);
}

TEST_F(SegmentClipTest, BusSubscriptionsLastOnlyWhileOnTheDisplay) {
    auto clip = segments({{"fps30", 3}, {"fps60", 7}});
    // Building alone subscribes to nothing; joining does.
    EXPECT_FALSE(bus().hasEventListener(GameEvent::FPS_CHANGED));
    stage().addChild(clip);
    EXPECT_TRUE(bus().hasEventListener(GameEvent::FPS_CHANGED));
    EXPECT_TRUE(bus().hasEventListener(GameEvent::LANGUAGE_CHANGED));

    stage().removeChild(clip);
    EXPECT_FALSE(bus().hasEventListener(GameEvent::FPS_CHANGED));
    EXPECT_FALSE(bus().hasEventListener(GameEvent::LANGUAGE_CHANGED));
    FPSParams::classState().max = 60;
    GameEvent fps(GameEvent::FPS_CHANGED);
    bus().dispatchEvent(fps);
    // Had the removed clip still been listening, the maximum of 60 would have moved its default to
    // frame 7.
    EXPECT_EQ(clip->defaultSegment()->frame, 3);

    // Registration never keeps a clip alive.
    stage().addChild(clip);
    stage().removeChild(clip);
    // After the removal the local pointer should be the last owner, so any strong reference left
    // by the stage or the bus would keep `weak` from expiring.
    std::weak_ptr<Segments> weak = clip;
    clip.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(SegmentClipTest, SoundEffectsAreFireAndForget) {
    auto clip = segments({{"fps30", 1}});
    stage().addChild(clip);
    // The answer 3 differs from the initial `frameID` of 0, so the last check would notice if `s`
    // stored it.
    sound.answer("plusk", {3});
    clip->s("");
    EXPECT_TRUE(sound.requests.empty());
    clip->s("plusk");
    ASSERT_EQ(sound.requests.size(), 1u);
    EXPECT_EQ(sound.requests[0].type, GameSoundEvent::PLAY_SOUND);
    EXPECT_EQ(sound.requests[0].name, "plusk");
    EXPECT_EQ(sound.requests[0].group, "default");
    EXPECT_FALSE(sound.requests[0].bubbles);
    EXPECT_EQ(clip->frameID, 0);  // the answer is not read
}

TEST_F(SegmentClipTest, DestroyedClipRunsNoFrameScriptAndIgnoresTheBusAndTheDisplay) {
    // Frame 3 makes a sound so that a script run leaves a trace in the recorded requests.
    auto clip = segments({{"fps30", 1}}, 10, [](Segments& c) {
        c.addFrameScript(3, [&c] { c.s("tick"); });
        c.addFrameScript(10, [&c] { c.repeat(); });
    });
    stage().addChild(clip);
    frames(2);
    ASSERT_EQ(sound.played(), std::vector<std::string>{"tick"});

    clip->destroy();
    // Twenty frames on a ten-frame timeline pass frame 3 again, so a surviving script would add a
    // second "tick".
    frames(20);
    EXPECT_EQ(sound.played().size(), 1u);
    EXPECT_TRUE(clip->isPlaying());  // destroy neither moves nor stops the clip
    EXPECT_FALSE(bus().hasEventListener(GameEvent::LANGUAGE_CHANGED));
    EXPECT_FALSE(clip->defaultSegment().has_value());
    EXPECT_FALSE(clip->playFrame());

    // The clip stands on 3 while its old default was 1, so a restart on joining would show as a
    // change of frame.
    int at = clip->currentFrame();
    stage().removeChild(clip);
    stage().addChild(clip);
    EXPECT_EQ(clip->currentFrame(), at);
    EXPECT_FALSE(bus().hasEventListener(GameEvent::FPS_CHANGED));
}

TEST_F(SegmentClipTest, LanguageClipShowsTheFrameOfTheLocale) {
    setLanguage("en", false);
    // One labelled frame per locale; the clip must hold still on it, since a running timeline
    // would alternate between the languages.
    auto clip = build<tovina::MultilanguageClip>(timeline(2, {{"pl", 1}, {"en", 2}}));
    stage().addChild(clip);
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_FALSE(clip->isPlaying());
    setLanguage("pl");
    EXPECT_EQ(clip->currentFrame(), 1);

    stage().removeChild(clip);
    // Off the display the clip no longer hears the change and keeps the Polish frame 1.
    setLanguage("en");
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_FALSE(bus().hasEventListener(GameEvent::LANGUAGE_CHANGED));
}

TEST_F(SegmentClipTest, StoppableClipIsStoppedAndPlayedWithTheScreen) {
    // The flag is class-wide and must be set before the build: the clip is never put on the stage
    // here, yet it is already stopped and counted by the controller once built.
    tovina::MovieClipController::classState().stopAtAdd = true;
    auto clip = build<tovina::StoppableClip>(timeline(10));
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(tovina::MovieClipController::count(), 1);
    tovina::MovieClipController::play();
    EXPECT_TRUE(clip->isPlaying());
    tovina::MovieClipController::stop();
    EXPECT_FALSE(clip->isPlaying());
}

}  // namespace
}  // namespace kit_test
