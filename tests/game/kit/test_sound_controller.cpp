// The sound engine: the play-request scan and its answers, stops, fades, mutes, music while
// music is off, narration while narration is off, and a seeded property test of request sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/control/sound/LectorController.h"
#include "game/control/sound/SoundController.h"
#include "game/control/sound/SoundElement.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameSoundEvent.h"
#include "game/foundation/config_docs.h"
#include "game/kit/kit_fixture.h"
#include "game/model/GameModel.h"
#include "game/model/LanguageModel.h"
#include "runtime/services/helpers.h"

namespace {

using namespace tovina;
using kit_test::KitTest;

constexpr double kLength = 400;       // ms, the short files
constexpr double kLongLength = 3000;  // ms, the files that must outlast fades

constexpr const char* kSounds = R"(
<group name="default" url="" multi="true">
  <sound name="przycisk" multi="true" volume="0.5"/>
  <sound name="plain" multi="false"/>
  <sound name="switch" multi="false" switchable="true" tween="true" tweenTime="0.5"/>
  <sound name="swnofade" multi="false" switchable="true"/>
  <sound name="multi" url="v1.mp3, v2.mp3"/>
  <sound name="pair" multi="false" url="a.mp3,b.mp3" en:url="en_a.mp3"/>
  <sound name="fade" multi="false" tween="true" tweenTime="0.5"/>
  <sound name="loop" repeat="true"/>
  <sound name="missing" url="nofile.mp3"/>
</group>
<group name="music" url="music/" repeat="true" tween="true" tweenTime="1">
  <sound name="m1"/>
  <sound name="m2"/>
</group>
<group name="lector" url="lector/pl/" en:url="lector/en/">
  <sound name="01"/>
  <sound name="broken" url="nofile.mp3"/>
</group>
<group name="fx" url="fx/" tween="true" tweenTime="0.2">
  <sound name="ping" tween="false"/>
  <sound name="pong"/>
</group>
<group name="tovina" group="characters" url="tovina/">
  <sound name="1"/>
  <sound name="quiet" volume="0.1"/>
</group>
<group name="mis" group="characters" url="mis/" multi="true">
  <sound name="1"/>
  <sound name="2"/>
</group>
<group name="zolw" group="characters" url="zolw/">
  <sound name="1"/>
</group>
<group name="characters" url="chars/">
  <sound name="c"/>
</group>
<group name="ambient" url="ambient/" linkedTo="tovina;mis" multi="true">
  <sound name="bg" repeat="true"/>
</group>
)";

constexpr const char* kFiles[] = {
    "plain.mp3",
    "przycisk.mp3",
    "swnofade.mp3",
    "v1.mp3",
    "v2.mp3",
    "a.mp3",
    "b.mp3",
    "en_a.mp3",
    "loop.mp3",
    "fx/ping.mp3",
    "lector/pl/01.mp3",
    "lector/en/01.mp3",
    "tovina/quiet.mp3",
    "mis/1.mp3",
    "mis/2.mp3",
    "zolw/1.mp3",
};
constexpr const char* kLongFiles[] = {
    "switch.mp3",  "fade.mp3",     "music/m1.mp3", "music/m2.mp3",
    "fx/pong.mp3", "tovina/1.mp3", "chars/c.mp3",  "ambient/bg.mp3",
};

class SoundTest : public KitTest {
  protected:
    SoundTest() : model(GameModel::getInstance()), bus(GameDispatcher::getInstance()) {
        SoundElement::classState().defaultStartTime = 0;
        platform.audio = rt::makeRecordingAudio(files->str());
        tovina::testing::DocParts parts;
        parts.sounds = kSounds;
        model.config = tovina::testing::readConfig(parts);
        lector = std::make_shared<LectorController>(bus, model);
        model.lectorController = lector;
        clip = lector->getLectorClip(LectorController::SCREEN);
        clip->dymek_mc = rt::make<rt::MovieClip>();
        controller = std::make_shared<SoundController>(bus, model);
        model.soundController = controller;
    }

    // The sound files, written once for the suite.
    static void SetUpTestSuite() {
        files = new kit_test::ScratchDir;
        for (const char* f : kFiles) svc_test::writeWav(files->path() / "assets/sound" / f, kLength);
        for (const char* f : kLongFiles) svc_test::writeWav(files->path() / "assets/sound" / f, kLongLength);
    }
    static void TearDownTestSuite() {
        delete files;
        files = nullptr;
    }
    static inline kit_test::ScratchDir* files = nullptr;

    // A bus play request; returns its answer.
    int request(const std::string& name, const std::string& group = "default", bool bubbles = false) {
        GameSoundEvent e(GameSoundEvent::PLAY_SOUND, name, group, bubbles);
        bus.dispatchEvent(e);
        return e.receivedSoundID;
    }
    void send(const char* type, const std::string& group, const std::string& name = "") {
        GameSoundEvent e(type, name, group);
        bus.dispatchEvent(e);
    }

    std::vector<kit_test::TraceRecord> sounds(const std::string& op) const {
        std::vector<kit_test::TraceRecord> out;
        for (auto& r : log.of("sound"))
            if (r.fields.value("op", "") == op) out.push_back(r);
        return out;
    }
    std::vector<std::string> urls(const std::string& op) const {
        std::vector<std::string> out;
        for (auto& r : sounds(op)) out.push_back(r.fields.value("url", ""));
        return out;
    }
    // The playing list as "group/name".
    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        for (auto& el : controller->soundsPlaying()) out.push_back(el->groupName() + "/" + el->name());
        return out;
    }
    bool bubblePlaying() const { return clip->dymek_mc->isPlaying(); }

    GameModel& model;
    GameDispatcher& bus;
    std::shared_ptr<LectorController> lector;
    std::shared_ptr<LectorClipCore> clip;
    std::shared_ptr<SoundController> controller;
};

std::string sound(const std::string& f) { return "assets/sound/" + f; }

// ---- the answer and the match ----------------------------------------------------------------

TEST_F(SoundTest, FileVariantsPlayInTurnAndReplayAfterCompletion) {
    // Each request after the previous one has completed: a fresh load with the next variant.
    std::vector<int> answers;
    for (int i = 0; i < 3; ++i) {
        answers.push_back(request("pair"));
        runtime.advance(kLength + 50);
    }
    EXPECT_EQ(answers, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(urls("play"), (std::vector<std::string>{sound("a.mp3"), sound("b.mp3"), sound("a.mp3")}));
    EXPECT_TRUE(controller->soundsPlaying().empty());

    // No file list: name + ".mp3", always variant 0.
    EXPECT_EQ(request("plain"), 0);
    runtime.advance(kLength + 50);
    EXPECT_EQ(request("plain"), 0);
    EXPECT_EQ(urls("load").back(), sound("plain.mp3"));

    // A language change restarts the turn in the new language's list.
    EXPECT_EQ(request("pair"), 1);  // b.mp3
    runtime.advance(kLength + 50);
    LanguageModel::getInstance().language = LanguageModel::LANGUAGE_EN;
    EXPECT_EQ(request("pair"), 0);
    EXPECT_EQ(urls("load").back(), sound("en_a.mp3"));
}

TEST_F(SoundTest, KeptSoundReplaysAfterCompletionAndThenLeaves) {
    auto el = controller->playSound("ping", false, "fx");
    ASSERT_TRUE(el);
    runtime.advance(kLength + 50);
    EXPECT_FALSE(el->playing);
    EXPECT_EQ(listed(), (std::vector<std::string>{"fx/ping"}));  // ended and kept

    // The same element plays again, now under the controller's completion handling.
    EXPECT_EQ(controller->playSound("ping", false, "fx"), el);
    EXPECT_TRUE(el->playing);
    EXPECT_EQ(urls("load").size(), 1u);
    EXPECT_EQ(urls("play").size(), 2u);
    runtime.advance(kLength + 50);
    EXPECT_TRUE(controller->soundsPlaying().empty());
    EXPECT_TRUE(el->destroyed());
    EXPECT_EQ(el->soundVO->name, "ping");  // the record stays readable
}

TEST_F(SoundTest, SecondRequestWhilePlaying) {
    struct Case {
        const char* name;
        int secondAnswer;
        std::vector<std::string> afterSecond;  // the list right after the second request
        std::size_t plays;                     // play records after the second request has loaded
    };
    const Case cases[] = {
        // Neither multi nor switchable: plays on, answer -1, nothing new.
        {"plain", -1, {"default/plain"}, 1},
        // Switchable without fade: stopped at once, answer its variant, nothing new.
        {"swnofade", 0, {}, 1},
        // Multi: a second instance with the next variant.
        {"multi", 1, {"default/multi", "default/multi"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.records.clear();
        EXPECT_EQ(request(c.name), 0);
        runtime.runDue();
        ASSERT_EQ(sounds("play").size(), 1u);
        EXPECT_EQ(request(c.name), c.secondAnswer);
        EXPECT_EQ(listed(), c.afterSecond);
        runtime.runDue();
        EXPECT_EQ(sounds("play").size(), c.plays);
        runtime.advance(kLength + 50);
        EXPECT_TRUE(controller->soundsPlaying().empty());
    }
    EXPECT_EQ(urls("play"), (std::vector<std::string>{sound("v1.mp3"), sound("v2.mp3")}));
}

TEST_F(SoundTest, AFadingMultiMatchMakesWayAtOnce) {
    request("multi");
    runtime.runDue();
    auto first = controller->soundsPlaying().at(0);
    send(GameSoundEvent::MUTE_GROUP, "default");
    ASSERT_TRUE(first->isTweening);
    EXPECT_EQ(request("multi"), 1);
    EXPECT_TRUE(first->destroyed());
    ASSERT_EQ(controller->soundsPlaying().size(), 1u);
    EXPECT_NE(controller->soundsPlaying()[0], first);
}

TEST_F(SoundTest, SwitchableStopFadesAndNothingNewStarts) {
    EXPECT_EQ(request("switch"), 0);
    runtime.runDue();
    auto el = controller->soundsPlaying().at(0);
    EXPECT_EQ(request("switch"), 0);
    EXPECT_TRUE(el->isTweening);
    EXPECT_EQ(controller->soundsPlaying().size(), 1u);  // fading out
    runtime.advance(250);
    ASSERT_TRUE(el->channel);
    EXPECT_NEAR(el->channel->volume(), 0.5, 0.05);
    runtime.advance(260);
    EXPECT_TRUE(controller->soundsPlaying().empty());
    EXPECT_EQ(urls("load").size(), 1u);
    auto vols = sounds("volume");
    ASSERT_FALSE(vols.empty());
    EXPECT_DOUBLE_EQ(vols.back().fields["volume"].get<double>(), 0.0);
    for (std::size_t i = 1; i < vols.size(); ++i)
        EXPECT_LE(vols[i].fields["volume"].get<double>(), vols[i - 1].fields["volume"].get<double>());
    // After it has left, a request starts it afresh.
    EXPECT_EQ(request("switch"), 0);
    EXPECT_EQ(urls("load").size(), 2u);
}

TEST_F(SoundTest, AMatchStillLoadingIsLeftAlone) {
    EXPECT_EQ(request("plain"), 0);
    EXPECT_EQ(request("plain"), 0);  // still loading: not playing, so no -1
    EXPECT_EQ(controller->soundsPlaying().size(), 1u);
    runtime.runDue();
    EXPECT_EQ(sounds("play").size(), 1u);
    EXPECT_EQ(request("plain"), -1);
}

TEST_F(SoundTest, UnplayableRequestsKeepTheAnswerAtZero) {
    EXPECT_EQ(request("nosuch"), 0);
    EXPECT_EQ(request("plain", "nogroup"), 0);
    EXPECT_EQ(request(""), 0);
    EXPECT_TRUE(sounds("load").empty());
    // A file that fails to load leaves the list, silently.
    EXPECT_EQ(request("missing"), 0);
    EXPECT_EQ(controller->soundsPlaying().size(), 1u);
    runtime.runDue();
    EXPECT_EQ(sounds("fail").size(), 1u);
    EXPECT_TRUE(controller->soundsPlaying().empty());
}

TEST_F(SoundTest, BubblingRequestsAreConsumed) {
    int later = 0;
    rt::Subscription heard = bus.listen(GameSoundEvent::PLAY_SOUND, [&](rt::Event&) { ++later; });
    request("przycisk", "default", false);
    EXPECT_EQ(later, 1);
    request("przycisk", "default", true);
    EXPECT_EQ(later, 1);
}

// ---- groups, ducking, links ------------------------------------------------------------------

TEST_F(SoundTest, NonMultiGroupStopsItsSoundsFirst) {
    controller->playSound("m1", false, "music");
    runtime.runDue();
    auto m1 = controller->soundsPlaying().at(0);
    // A new music fades the old one out (group tween flag) and then it leaves.
    controller->playSound("m2", false, "music");
    EXPECT_TRUE(m1->isTweening);
    EXPECT_EQ(listed(), (std::vector<std::string>{"music/m1", "music/m2"}));
    runtime.advance(1010);
    EXPECT_EQ(listed(), (std::vector<std::string>{"music/m2"}));
    // An empty name in the non-multi group stops the music and plays nothing.
    EXPECT_FALSE(controller->playSound("", false, "music"));
    runtime.advance(1010);
    EXPECT_TRUE(controller->soundsPlaying().empty());
    EXPECT_EQ(urls("load").size(), 2u);
}

TEST_F(SoundTest, CharacterRequestsDuckDownToTheFloor) {
    auto volumeOf = [](const SoundElement::Ptr& el) { return el->channel ? el->channel->volume() : -1.0; };
    auto t = controller->playSound("1", true, "tovina");
    auto q = controller->loadSound("quiet", true, "tovina");
    runtime.runDue();
    EXPECT_DOUBLE_EQ(volumeOf(q), 0.1);
    // A plain request ducks nothing.
    request("przycisk");
    EXPECT_DOUBLE_EQ(*t->transform, 1.0);
    // First character request: x0.33; the quiet one is raised to the floor.
    request("1", "mis");
    EXPECT_NEAR(*t->transform, 0.33, 1e-9);
    EXPECT_NEAR(volumeOf(t), 0.33, 1e-9);
    EXPECT_DOUBLE_EQ(volumeOf(q), 0.25);
    runtime.runDue();
    auto m = controller->soundsPlaying().back();
    ASSERT_EQ(m->groupName(), "mis");
    // Second: the floor, not lower; the match itself is ducked; elements after it are not.
    request("1", "zolw");  // zolw loads after mis
    runtime.runDue();
    auto z = controller->soundsPlaying().back();
    request("1", "mis");  // the match: mis/1 is multi, so a new instance starts
    EXPECT_DOUBLE_EQ(*t->transform, 0.25);
    EXPECT_DOUBLE_EQ(volumeOf(t), 0.25);
    EXPECT_DOUBLE_EQ(*m->transform, 0.25);  // 0.33 x 0.33 -> floor
    EXPECT_DOUBLE_EQ(*z->transform, 1.0);   // after the match
}

TEST_F(SoundTest, LinkedGroupsAreStoppedByTheGroupsTheyList) {
    controller->playSound("bg", false, "ambient");
    runtime.runDue();
    request("przycisk");
    request("c", "characters");
    EXPECT_EQ(listed().front(), "ambient/bg");
    request("1", "tovina");
    EXPECT_EQ(listed(), (std::vector<std::string>{"default/przycisk", "characters/c", "tovina/1"}));
    EXPECT_EQ(urls("stop"), (std::vector<std::string>{sound("ambient/bg.mp3")}));
}

// ---- stops -----------------------------------------------------------------------------------

TEST_F(SoundTest, StopSoundUsesTheSoundsFlagAndStopGroupTheGroups) {
    // fx: group tween on (0.2 s); ping's own flag off, pong's inherited on.
    struct Case {
        const char* what;
        bool group;
        const char* name;
        bool fades;
    };
    const Case cases[] = {
        {"stop ping", false, "ping", false},
        {"stop pong", false, "pong", true},
        {"group ping", true, "ping", true},
        {"group pong", true, "pong", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto el = controller->playSound(c.name, true, "fx");
        runtime.runDue();
        if (c.group) {
            send(GameSoundEvent::STOP_GROUP, "fx");
        } else {
            EXPECT_TRUE(controller->stopSound(c.name, "fx"));
        }
        EXPECT_EQ(controller->soundsPlaying().empty(), !c.fades);
        EXPECT_EQ(el->isTweening, c.fades);
        runtime.advance(210);
        EXPECT_TRUE(controller->soundsPlaying().empty());
        EXPECT_TRUE(el->destroyed());
    }
    // Without such an element (or with an empty group) nothing matches.
    controller->playSound("ping", true, "fx");
    EXPECT_FALSE(controller->stopSound("ping", ""));
    EXPECT_FALSE(controller->stopSound("pong", "fx"));
}

TEST_F(SoundTest, StopGroupWalksNewestFirstOverSeveralGroups) {
    controller->playSound("m1", false, "music");
    controller->playSound("przycisk");
    controller->playSound("1", true, "tovina");
    controller->playSound("1", true, "mis");
    runtime.runDue();
    log.records.clear();
    controller->stopGroup({"default", "mis", "tovina"});
    EXPECT_EQ(urls("stop"),
              (std::vector<std::string>{sound("mis/1.mp3"), sound("tovina/1.mp3"), sound("przycisk.mp3")}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"music/m1"}));
}

TEST_F(SoundTest, StopWithFadeOfALoadingSoundRemovesItAtOnce) {
    request("fade");
    EXPECT_TRUE(controller->stopSound("fade"));
    EXPECT_TRUE(controller->soundsPlaying().empty());
    runtime.advance(kLength + 50);
    EXPECT_TRUE(sounds("play").empty());
}

TEST_F(SoundTest, LoopingSoundsNeverComplete) {
    auto el = controller->playSound("loop");
    runtime.advance(5 * kLength);
    EXPECT_TRUE(el->playing);
    EXPECT_TRUE(sounds("complete").empty());
    EXPECT_EQ(sounds("play").at(0).fields["loops"], rt::LOOP_FOREVER);
    EXPECT_TRUE(controller->stopSound("loop"));
    EXPECT_TRUE(controller->soundsPlaying().empty());
}

TEST_F(SoundTest, ElementsHandedOutStayValidAfterTheyLeave) {
    auto el = controller->playSound("plain");
    runtime.runDue();
    controller->stopGroup("default");
    ASSERT_TRUE(el->destroyed());
    el->play();
    el->tween(SoundElement::TWEEN_IN);
    el->changeVolumeBy(0.5);
    el->stop();
    el->load(el->soundVO);
    el->destroy();
    EXPECT_FALSE(el->playing);
    EXPECT_FALSE(el->channel);
    EXPECT_EQ(el->toString(), "{ SE: group: default, name: plain }");
    runtime.advance(kLength);
    EXPECT_EQ(sounds("play").size(), 1u);
}

// ---- mutes, music, narration -----------------------------------------------------------------

TEST_F(SoundTest, MuteAndUnmuteFadePlayingSoundsOnly) {
    // Nothing playing: no effect, a later sound is audible.
    send(GameSoundEvent::MUTE_GROUP, "fx");
    auto el = controller->playSound("pong", false, "fx");
    runtime.runDue();
    EXPECT_DOUBLE_EQ(el->channel->volume(), 1.0);
    // Mute fades over the sound's tweenTime and the element stays, playing.
    send(GameSoundEvent::MUTE_GROUP, "fx");
    runtime.advance(210);
    EXPECT_DOUBLE_EQ(el->channel->volume(), 0.0);
    EXPECT_TRUE(el->playing);
    EXPECT_EQ(controller->soundsPlaying().size(), 1u);
    send(GameSoundEvent::UNMUTE_GROUP, "fx");
    runtime.advance(210);
    EXPECT_DOUBLE_EQ(el->channel->volume(), 1.0);
    // An empty group is "default"; a group name is never a group class.
    auto p = controller->playSound("loop");
    auto t = controller->playSound("1", true, "tovina");
    runtime.runDue();
    send(GameSoundEvent::MUTE_GROUP, "");
    send(GameSoundEvent::MUTE_GROUP, "characters");
    runtime.advance(1600);
    EXPECT_DOUBLE_EQ(p->channel->volume(), 0.0);
    EXPECT_DOUBLE_EQ(t->channel->volume(), 1.0);
}

TEST_F(SoundTest, MuteDuringAStopFadeNeverRevivesTheElement) {
    for (const char* type : {GameSoundEvent::MUTE_GROUP, GameSoundEvent::UNMUTE_GROUP}) {
        SCOPED_TRACE(type);
        auto el = controller->playSound("pong", true, "fx");
        runtime.runDue();
        EXPECT_TRUE(controller->stopSound("pong", "fx"));
        runtime.advance(100);
        send(type, "fx");
        runtime.advance(110);
        EXPECT_TRUE(controller->soundsPlaying().empty());
        EXPECT_TRUE(el->destroyed());
        send(GameSoundEvent::UNMUTE_GROUP, "fx");
        runtime.advance(300);
        EXPECT_TRUE(controller->soundsPlaying().empty());
    }
}

TEST_F(SoundTest, ASoundLoadingAtAMuteStaysSilent) {
    // As at deactivation: the load completes while muted and plays at 0 until an unmute.
    request("loop");
    send(GameSoundEvent::MUTE_GROUP, "default");
    runtime.runDue();
    auto el = controller->soundsPlaying().at(0);
    EXPECT_EQ(sounds("play").at(0).fields["volume"], 0.0);
    EXPECT_DOUBLE_EQ(*el->transform, 1.0);
    send(GameSoundEvent::UNMUTE_GROUP, "default");
    runtime.advance(1500);
    EXPECT_DOUBLE_EQ(el->channel->volume(), 1.0);
    // A load started after the mute plays normally.
    runtime.advance(kLength);
    send(GameSoundEvent::MUTE_GROUP, "default");
    request("przycisk");
    runtime.runDue();
    EXPECT_EQ(sounds("play").back().fields["volume"], 0.5);
}

TEST_F(SoundTest, MusicOffLoadsAtVolumeZero) {
    model.config->useMusic = false;
    auto el = controller->playSound("m1", false, "music");
    runtime.runDue();
    EXPECT_EQ(sounds("play").at(0).fields["volume"], 0.0);
    EXPECT_EQ(el->soundVO->params.startVolume, -1);
    // Switching music on fades the playing music to its volume.
    model.config->useMusic = true;
    send(GameSoundEvent::UNMUTE_GROUP, "music");
    runtime.advance(1000);
    EXPECT_DOUBLE_EQ(el->channel->volume(), 1.0);
    // A later load with music on starts at the normal volume.
    controller->playSound("m2", false, "music");
    runtime.runDue();
    EXPECT_EQ(sounds("play").back().fields["volume"], 1.0);
}

TEST_F(SoundTest, NarrationHandOver) {
    // Narration off: the bus request is dropped; nothing stops, nothing plays, no answer.
    controller->playSound("01", true, "lector");
    runtime.runDue();
    ASSERT_TRUE(bubblePlaying());
    controller->stopSound("01", "lector");
    EXPECT_FALSE(bubblePlaying());
    controller->playSound("01", true, "lector");
    runtime.runDue();
    model.config->useLector = false;
    lector->stopClip();
    log.records.clear();
    EXPECT_EQ(request("01", "lector"), 0);
    EXPECT_TRUE(log.of("sound").empty());
    EXPECT_FALSE(bubblePlaying());
    EXPECT_EQ(listed(), (std::vector<std::string>{"lector/01"}));

    // Narration on: the bubble plays while the narration sounds and stops at its completion.
    model.config->useLector = true;
    controller->stopGroup("lector");
    EXPECT_EQ(request("01", "lector"), 0);
    EXPECT_TRUE(bubblePlaying());
    runtime.advance(kLength + 50);
    EXPECT_FALSE(bubblePlaying());
    EXPECT_TRUE(controller->soundsPlaying().empty());

    // A stop request in "lector" stops the bubble even when no narration plays.
    lector->playClip();
    send(GameSoundEvent::STOP_SOUND, "lector", "01");
    EXPECT_FALSE(bubblePlaying());
    // A narration that is not configured, or whose file fails to load, stops the bubble.
    EXPECT_EQ(request("99", "lector"), 0);
    EXPECT_FALSE(bubblePlaying());
    EXPECT_EQ(request("broken", "lector"), 0);
    EXPECT_TRUE(bubblePlaying());
    runtime.runDue();
    EXPECT_FALSE(bubblePlaying());
    EXPECT_TRUE(controller->soundsPlaying().empty());
    // A failed load elsewhere leaves the narration alone.
    request("01", "lector");
    request("missing");
    runtime.runDue();
    EXPECT_TRUE(bubblePlaying());
    EXPECT_EQ(listed(), (std::vector<std::string>{"lector/01"}));
}

TEST_F(SoundTest, ToStringListsThePlayingElements) {
    EXPECT_EQ(controller->toString(), "[ SOUND CONTROLLER ]\n\tplaying: \n");
    controller->playSound("plain");
    controller->playSound("1", true, "tovina");
    EXPECT_EQ(controller->toString(),
              "[ SOUND CONTROLLER ]\n\tplaying: { SE: group: default, name: plain },"
              "{ SE: group: tovina, name: 1 }\n");
}

TEST_F(SoundTest, DefaultStartTimeIsTheOffsetOfAZeroStart) {
    SoundElement::classState().defaultStartTime = 0.3;
    auto el = controller->playSound("plain");
    runtime.runDue();
    runtime.advance(kLength - 300 + 10);
    EXPECT_TRUE(controller->soundsPlaying().empty());
    SoundElement::classState().defaultStartTime = 0;
}

// ---- property test ---------------------------------------------------------------------------

// Random request sequences: no crash; a stopped element leaves the list (at once without a fade,
// by the end of its fade otherwise) and never comes back; listed elements are never destroyed.
TEST_F(SoundTest, RandomRequestSequencesLeaveNoStoppedElementBehind) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"plain", "default"}, {"switch", "default"}, {"swnofade", "default"}, {"multi", "default"},
        {"pair", "default"},  {"fade", "default"},   {"loop", "default"},     {"missing", "default"},
        {"m1", "music"},      {"m2", "music"},       {"01", "lector"},        {"broken", "lector"},
        {"ping", "fx"},       {"pong", "fx"},        {"1", "tovina"},         {"quiet", "tovina"},
        {"1", "mis"},         {"2", "mis"},          {"1", "zolw"},           {"c", "characters"},
        {"bg", "ambient"},    {"", "music"},         {"nosuch", "default"},   {"x", "nogroup"},
        {"przycisk", ""},
    };
    const std::vector<std::string> groups = {"default", "music",      "lector",  "fx", "tovina", "mis",
                                             "zolw",    "characters", "ambient", "",   "nogroup"};
    const double maxFadeMs = 1000;  // the longest tweenTime of the document

    for (unsigned seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
        std::vector<std::weak_ptr<SoundElement>> gone;  // elements that have left the list
        std::vector<SoundElement::Ptr> before;
        double lastRequest = runtime.now();

        auto check = [&]() {
            const auto& now = controller->soundsPlaying();
            for (const auto& el : now) ASSERT_FALSE(el->destroyed());
            for (const auto& el : before)
                if (std::find(now.begin(), now.end(), el) == now.end()) gone.push_back(el);
            for (const auto& w : gone) {
                auto el = w.lock();
                if (!el) continue;
                ASSERT_TRUE(std::find(now.begin(), now.end(), el) == now.end()) << "an element came back";
                ASSERT_TRUE(el->destroyed());
            }
            // A stop's fade only restarts on a request; past the longest fade nothing is leaving.
            if (runtime.now() - lastRequest > maxFadeMs + 1) {
                for (const auto& el : now) ASSERT_FALSE(el->leaving) << el->toString();
            }
            before = now;
        };

        for (int step = 0; step < 150; ++step) {
            const auto& [name, group] = names[pick(names.size())];
            const std::string& g = groups[pick(groups.size())];
            switch (pick(11)) {
                case 0:
                case 1:
                case 2:
                    request(name, group, pick(2) == 0);
                    break;
                case 3:
                    controller->playSound(name, pick(2) == 0, group);
                    break;
                case 4: {
                    // The element a stop request stops: gone at once without a fade.
                    SoundElement::Ptr target;
                    for (const auto& el : controller->soundsPlaying())
                        if (el->groupName() == group && el->name() == name) {
                            target = el;
                            break;
                        }
                    bool fades = target && target->soundVO->params.tween;
                    EXPECT_EQ(controller->stopSound(name, group), bool(target));
                    if (target && !fades) {
                        const auto& now = controller->soundsPlaying();
                        ASSERT_TRUE(std::find(now.begin(), now.end(), target) == now.end());
                    }
                    break;
                }
                case 5:
                    controller->stopGroup(g);
                    break;
                case 6:
                    send(GameSoundEvent::MUTE_GROUP, g);
                    break;
                case 7:
                    send(GameSoundEvent::UNMUTE_GROUP, g);
                    break;
                case 8:
                    if (pick(2))
                        model.config->useMusic = !model.config->useMusic;
                    else
                        model.config->useLector = !model.config->useLector;
                    break;
                default: {
                    check();
                    runtime.advance(static_cast<double>(pick(1200)));
                    check();
                    continue;
                }
            }
            lastRequest = runtime.now();
            check();
            runtime.runDue();
            check();
        }
        // Left alone, every stop's fade has ended; then a stop of everything empties the list.
        runtime.advance(maxFadeMs + 50);
        check();
        std::vector<std::string> all(groups.begin(), groups.end());
        controller->stopGroup(all);
        lastRequest = runtime.now();
        runtime.advance(maxFadeMs + 50);
        check();
        EXPECT_TRUE(controller->soundsPlaying().empty()) << controller->toString();
        if (HasFatalFailure()) return;
    }
}

}  // namespace
