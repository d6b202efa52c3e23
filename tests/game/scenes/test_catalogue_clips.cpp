// The catalogue's clips as the generated pack holds them, on the virtual clock: talk clips play the
// segment of the variant the sound engine reports in either language and at either rate and come
// back to rest; cues fire at their frames in order; toggles play their list's entries; step clips
// cycle; a hold loops; layers let taps through to the clips they hold; a tap during a running
// segment or step changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/scenes/catalogue_fixture.h"
#include "game/view/buttons/ClickAndHold.h"
#include "game/view/buttons/TwoFrameButton.h"
#include "support/pack.h"

namespace catalogue_test {
namespace {

namespace fs = std::filesystem;
using tovina::Catalogue;
using tovina::GameSoundEvent;
using Names = std::vector<std::string>;

class PackClipsTest : public CatalogueTest {
  protected:
    void SetUp() override {
        const std::string root = pack_test::packRoot();
        ASSERT_TRUE(pack_test::packIsBuilt());
        std::string error;
        ASSERT_TRUE(space.loadFile(root, "assets/all_demo.tvm", &error)) << error;
        holder = rt::make<rt::Sprite>();
        stage().addChild(holder);
    }

    // The clip of that class as the artwork places it, on the display.
    template <class T = tovina::MultiFPSMovieClip>
    std::shared_ptr<T> put(const std::string& className, const std::string& instanceName = "",
                           rt::Point at = {100, 100}) {
        auto clip = space.instantiateAs<T>(className, instanceName.empty() ? className : instanceName);
        EXPECT_TRUE(clip) << className;
        if (!clip) return nullptr;
        clip->setX(at.x);
        clip->setY(at.y);
        holder->addChild(clip);
        return clip;
    }
    // The play requests since the last clear, as "group/name".
    Names plays() const {
        Names out;
        for (const auto& r : sound.requests)
            if (r.type == GameSoundEvent::PLAY_SOUND) out.push_back(r.group + "/" + r.name);
        return out;
    }
    Names requests() const {
        Names out;
        for (const auto& r : sound.requests)
            out.push_back((r.type == GameSoundEvent::PLAY_SOUND ? "play " : "stop ") + r.group + "/" +
                          r.name);
        return out;
    }

    std::shared_ptr<rt::Sprite> holder;
};

TEST_F(PackClipsTest, ATalkClipPlaysTheSegmentOfTheReportedVariantAndReturnsToRest) {
    struct Case {
        const char* className;
        const char* lang;
        int rate, variant;
        int start, end;  // the segment that plays
        int rest;        // the default segment of that language and rate
        const char* tapSound;
    };
    // s00_zolw_mowi holds four blocks of three (Polish 30, 60, English 30, 60); the day talk clip
    // s3_Tovinadzienna one segment per language and rate, variant 0 only; s07d_mis talks in "demo".
    const Case cases[] = {
        {"s00_zolw_mowi", "pl", 30, 0, 1, 145, 1, "zolw/00"},
        {"s00_zolw_mowi", "pl", 30, 1, 146, 248, 1, "zolw/00"},
        {"s00_zolw_mowi", "pl", 60, 2, 926, 1294, 434, "zolw/00"},
        {"s00_zolw_mowi", "en", 30, 0, 1295, 1429, 1295, "zolw/00"},
        {"s00_zolw_mowi", "en", 60, 1, 2019, 2279, 1749, "zolw/00"},
        {"s00_zolw_mowi", "en", 60, 2, 2280, 2655, 1749, "zolw/00"},
        {"s3_tarkotek_n", "en", 30, 2, 1247, 1329, 941, "kot/03"},
        {"s3_Tovinadzienna", "pl", 60, 0, 134, 391, 134, "tovina/03d"},
        {"s3_Tovinadzienna", "pl", 30, 1, 1, 133, 1, "tovina/03d"},      // no variant 1: the default
        {"s3_Tovinadzienna", "en", 30, 2, 392, 576, 392, "tovina/03d"},  // nor 2 in English
        {"s07d_mis", "en", 60, 0, 645, 1051, 645, "demo/mis"},
        {"s4_skowyt", "pl", 60, 1, 1122, 1412, 587, "skowyt/04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + c.lang + " " + std::to_string(c.rate) + " variant " +
                     std::to_string(c.variant));
        tovina::FPSParams::classState().max = c.rate;
        setLanguage(c.lang, false);
        sound.clear();
        auto clip = put(c.className);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->currentFrame(), c.rest);
        EXPECT_FALSE(clip->isPlaying());
        const std::string tapSound = c.tapSound;
        sound.answer(tapSound.substr(tapSound.find('/') + 1), {c.variant});
        tapOn(*clip);
        EXPECT_EQ(plays(), Names{c.tapSound});
        EXPECT_EQ(clip->currentFrame(), c.start);
        EXPECT_TRUE(clip->playing);
        frames(c.end - c.start - 1);
        EXPECT_EQ(clip->currentFrame(), c.end - 1);
        EXPECT_TRUE(clip->isPlaying());
        frames(1);  // the segment's repeat
        EXPECT_EQ(clip->currentFrame(), c.rest);
        EXPECT_FALSE(clip->isPlaying());
        EXPECT_FALSE(clip->playing);
        EXPECT_EQ(plays().size(), 1u);  // registering again on the way requests nothing
        holder->removeChild(clip);
    }
}

TEST_F(PackClipsTest, CuesFireAtTheirFramesInOrderAndOnlyInTheSegmentThatPlays) {
    struct Cue {
        int after;  // frames after the tap
        const char* name;
    };
    struct Case {
        const char* className;
        int rate;
        std::vector<Cue> cues;
        int length;  // frames until the repeat brings it back to rest
    };
    const Case cases[] = {
        {"s0_neony",
         30,
         {{1, "00_w_ksiezycu_skacze_2"},
          {22, "00_w_ksiezycu_wajha"},
          {23, "00_w_ksiezycu_zapalajace_sie_lampki"}},
         98},
        {"s0_neony",
         60,
         {{1, "00_w_ksiezycu_skacze_2"},
          {42, "00_w_ksiezycu_wajha"},
          {52, "00_w_ksiezycu_zapalajace_sie_lampki"}},
         208},
        // Two on one frame, in the order the row gives them.
        {"s04_krolik",
         30,
         {{1, "03_skacze_na_poduszce_2"},
          {1, "04_krolik"},
          {22, "03_skacze_na_poduszce_2"},
          {44, "03_skacze_na_poduszce_2"}},
         52},
        {"s00_sowka", 60, {{1, "00_sowa_3"}}, 65},
        {"s03_swietliki", 30, {}, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " at " + std::to_string(c.rate));
        tovina::FPSParams::classState().max = c.rate;
        setLanguage("pl", false);
        auto clip = put(c.className);
        ASSERT_TRUE(clip);
        const int rest = clip->currentFrame();
        sound.clear();
        tapOn(*clip);
        std::vector<std::pair<int, std::string>> heard;
        for (int f = 1; f <= c.length; ++f) {
            const std::size_t before = sound.requests.size();
            frames(1);
            for (std::size_t k = before; k < sound.requests.size(); ++k)
                heard.emplace_back(f, sound.requests[k].name);
        }
        std::vector<std::pair<int, std::string>> want;
        for (const Cue& q : c.cues) want.emplace_back(q.after, q.name);
        EXPECT_EQ(heard, want);
        for (const auto& r : sound.requests) EXPECT_EQ(r.group, "default");
        EXPECT_EQ(clip->currentFrame(), rest);
        EXPECT_FALSE(clip->isPlaying());
        holder->removeChild(clip);
    }

    // The treadmill: switch-on, 23 footsteps and the throw-off in the first segment; in the second
    // 20 footsteps, with the throw-off one frame before the last footstep.
    tovina::FPSParams::classState().max = 60;
    auto runner = put("s03_btn_bieznia");
    sound.clear();
    tapOn(*runner);
    frames(573 - 195);
    const Names names = sound.names(GameSoundEvent::PLAY_SOUND);
    ASSERT_EQ(names.size(), 22u);
    EXPECT_EQ(names.front(), "03_dzien_biegacz_wyrzucony_wlacza_maszyne_2");
    EXPECT_EQ(names[20], "03_dzien_biegacz_wyrzucony_2");
    EXPECT_EQ(names[21], "03_dzien_kaleka_idzie_1");
    EXPECT_FALSE(runner->isPlaying());
}

TEST_F(PackClipsTest, TogglesPlayTheEntryOfTheStateTheySwitchTo) {
    struct Case {
        const char* className;
        std::vector<Names> perTap;  // the requests of each tap
    };
    const Case cases[] = {
        // Silent to state 1, which stops the bats; the bats again on state 2.
        {"s00_plan_zamek",
         {{"play default/00_nietoperze"}, {"stop default/00_nietoperze"}, {"play default/00_nietoperze"}}},
        {"s06_btn_mapa",
         {{"stop default/06_mapa", "play default/06_mapa"},
          {"stop default/06_mapa", "play default/06_mapa"}}},
        {"s01_mrowisko",
         {{"stop default/00_kryjowka_szczura_zatyczka", "play default/01_mrowki"},
          {"stop default/01_mrowki", "play default/00_kryjowka_szczura_zatyczka"}}},
        {"s05_borsuk",
         {{"stop default/01_dzwi_zamykanie", "play default/01_dzwi_otwieranie"},
          {"stop default/01_dzwi_otwieranie", "play default/01_dzwi_zamykanie"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        auto toggle = put<tovina::TwoFrameButton>(c.className);
        ASSERT_TRUE(toggle);
        EXPECT_EQ(toggle->state(), 1u);
        EXPECT_EQ(toggle->currentFrame(), 1);
        for (std::size_t k = 0; k < c.perTap.size(); ++k) {
            sound.clear();
            tapOn(*toggle);
            EXPECT_EQ(requests(), c.perTap[k]) << "tap " << k + 1;
            EXPECT_EQ(toggle->state(), k % 2 == 0 ? 2u : 1u);
            EXPECT_EQ(toggle->currentFrame(), int(toggle->state()));
        }
        holder->removeChild(toggle);
    }
}

TEST_F(PackClipsTest, StepClipsCycleThroughTheirStepsAndIgnoreTapsWhileAStepRuns) {
    struct Step {
        Names sounds;  // requested by the tap and the step's frames
        int restsOn;   // the frame the step ends on
    };
    struct Case {
        const char* className;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // One-frame steps with a list: each tap the next entry, then the first again.
        {"s02_duch",
         {{{"05_booo"}, 2},
          {{"05_zdejmuje_przescieradlo"}, 3},
          {{"00_kryjowka_szczura_zatyczka"}, 1},
          {{"05_booo"}, 2}}},
        {"s01_skarb",
         {{{"00_kryjowka_szczura_zatyczka"}, 2},
          {{"01_skrzyneczka_otwieranie_2"}, 3},
          {{"01_skrzyneczka_zamykanie"}, 1},
          {{"00_kryjowka_szczura_zatyczka"}, 2}}},
        // No list: the steps' own frames sound; the last step runs on into frame 1.
        {"s07d_wiewiorka",
         {{{"07_wiewiorka_skacze"}, 16},
          {{"07_wiewiorka_skacze"}, 36},
          {{"07_wiewiorka_skacze"}, 51},
          {{"07_wiewiorka_skacze"}, 74},
          {{"07_wiewiorka_skacze"}, 93},
          {{"07_wiewiorka_skacze"}, 1},
          {{"07_wiewiorka_skacze"}, 16}}},
        {"s03_mis_lol", {{{"00_kryjowka_szczura_zatyczka"}, 2}, {{"03_dzien_otwiera_buzie_4"}, 3}, {{}, 1}}},
        {"s2_zajac",
         {{{"02_grzyb_podrzuca_sztange", "02_zajac_za_grzybem"}, 23},
          {{"02_grzyb_podrzuca_sztange", "02_zajac_za_grzybem"}, 47},
          {{"02_grzyb_podrzuca_sztange", "02_zajac_za_grzybem"}, 70},
          {{"02_grzyb_podrzuca_sztange", "02_zajac_za_grzybem"}, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        auto clip = put(c.className);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->currentFrame(), 1);
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            SCOPED_TRACE("step " + std::to_string(k + 1));
            sound.clear();
            tapOn(*clip);
            frames(1);
            if (clip->isPlaying()) {
                // Tapped while the step runs: nothing.
                const std::size_t requested = sound.requests.size();
                const int at = clip->currentFrame();
                tapOn(*clip);
                EXPECT_EQ(sound.requests.size(), requested);
                EXPECT_EQ(clip->currentFrame(), at);
            }
            for (int f = 0; f < 200 && clip->isPlaying(); ++f) frames(1);
            EXPECT_FALSE(clip->isPlaying());
            EXPECT_EQ(clip->currentFrame(), c.steps[k].restsOn);
            EXPECT_EQ(sound.played(), c.steps[k].sounds);
        }
        holder->removeChild(clip);
    }

    // The squirrel starts itself whenever its night frame places it afresh: it runs its silent
    // opening step to frame 21, ignoring taps, then a tap plays its chimney step.
    auto layer = put<rt::MovieClip>("s03_warstwa_03", "warstwa_03", {0, 0});
    ASSERT_TRUE(layer);
    layer->gotoAndStop(2);
    layer->gotoAndStop(1);
    auto squirrel = std::dynamic_pointer_cast<rt::MovieClip>(layer->getChildByName("s03_wiewior"));
    ASSERT_TRUE(squirrel);
    EXPECT_TRUE(squirrel->isPlaying());
    sound.clear();
    frames(5);
    tapOn(*squirrel);
    frames(30);
    EXPECT_EQ(squirrel->currentFrame(), 21);
    EXPECT_FALSE(squirrel->isPlaying());
    EXPECT_TRUE(sound.requests.empty());
    tapOn(*squirrel);
    frames(40);
    EXPECT_EQ(squirrel->currentFrame(), 56);
    EXPECT_EQ(sound.played(), Names{"03_noc_komin_2"});
}

TEST_F(PackClipsTest, ATapDuringARunningSegmentChangesNothing) {
    for (const char* className : {"s01_oloweczek", "s01_btn_malarz", "s00_misiek_rez", "s2a_chrabaszcz_2"}) {
        SCOPED_TRACE(className);
        auto clip = put(className);
        ASSERT_TRUE(clip);
        sound.clear();
        tapOn(*clip);
        frames(10);
        const std::size_t requested = sound.requests.size();
        const int at = clip->currentFrame();
        tapOn(*clip);
        EXPECT_EQ(sound.requests.size(), requested);
        EXPECT_EQ(clip->currentFrame(), at);
        frames(1);
        EXPECT_EQ(clip->currentFrame(), at + 1);
        holder->removeChild(clip);
    }
}

TEST_F(PackClipsTest, TheRayLoopsWhileHeldAndStopsOnRelease) {
    auto ray = put<tovina::ClickAndHold>("s05_skowyt_reka");
    ASSERT_TRUE(ray);
    const rt::Point c = centreOf(*ray);
    press(c.x, c.y);
    EXPECT_EQ(sound.played(), Names{"05_promien_skowyta_3"});
    EXPECT_EQ(ray->currentFrame(), 1);
    frames(81);  // frame 82: the repeat goes on from the frame after the label
    EXPECT_EQ(ray->currentFrame(), 2);
    EXPECT_TRUE(ray->isPlaying());
    frames(100);
    EXPECT_EQ(sound.played().size(), 1u);
    release(c.x, c.y);
    EXPECT_EQ(ray->currentFrame(), 1);
    EXPECT_FALSE(ray->isPlaying());
    EXPECT_EQ(sound.stopped(), Names{"05_promien_skowyta_3"});
}

TEST_F(PackClipsTest, LayersLetTapsThroughToTheClipsTheyHold) {
    // The lantern inside the title screen's slope layer answers, though the layer takes no input.
    auto slope = put<rt::MovieClip>("s00_plan_skarpa", "warstwa_09");
    ASSERT_TRUE(slope);
    EXPECT_FALSE(slope->mouseEnabled());
    auto lantern = std::dynamic_pointer_cast<tovina::TwoFrameButton>(slope->getChildByName("latarnia_btn"));
    ASSERT_TRUE(lantern);
    tapOn(*lantern);
    EXPECT_EQ(lantern->state(), 2u);
    EXPECT_EQ(sound.played(), Names{"00_gaszenie_swiatla_lampy"});
    // The slope's own drawing passes a tap through.
    EXPECT_EQ(stage().pick({900, 700}), &stage());

    // Nothing inside the vampires' idol reacts.
    auto idol = put<rt::MovieClip>("s00_idol_wamp");
    ASSERT_TRUE(idol);
    auto bat = idol->getChildByName("nietoperz");
    ASSERT_TRUE(bat);
    EXPECT_EQ(stage().pick(centreOf(*bat)), &stage());

    // The curtain holds the bear of screen 20 as ukryc_mis, which answers.
    auto curtain = put<rt::MovieClip>("kurtyna_10", "kurtyna", {-500, 0});
    ASSERT_TRUE(curtain);
    auto bear = std::dynamic_pointer_cast<tovina::MultiFPSMovieClip>(curtain->getChildByName("ukryc_mis"));
    ASSERT_TRUE(bear);
    sound.clear();
    tapOn(*bear);
    frames(12);
    EXPECT_EQ(sound.played(), Names{"20_lew"});
}

TEST_F(PackClipsTest, TheCatsEyesLoopByThemselvesAndFollowTheFrameRate) {
    auto eyes = put("s2_kot_oczy");
    ASSERT_TRUE(eyes);
    EXPECT_TRUE(eyes->isPlaying());
    EXPECT_EQ(eyes->currentFrame(), 1);
    frames(73);
    EXPECT_EQ(eyes->currentFrame(), 1);  // frame 74 looped it
    EXPECT_TRUE(eyes->isPlaying());
    tovina::FPSParams::classState().max = 60;
    tovina::GameEvent fps(tovina::GameEvent::FPS_CHANGED);
    bus().dispatchEvent(fps);
    frames(73);
    EXPECT_EQ(eyes->currentFrame(), 75);  // from the next repeat on, the 60 fps segment
    frames(206 - 75);
    EXPECT_EQ(eyes->currentFrame(), 75);
    EXPECT_TRUE(eyes->isPlaying());
}

}  // namespace
}  // namespace catalogue_test
