// The cutscene, its insect and the intro on the generated stand-in pack and the edition's own
// configuration: what the flows wait on is there and works end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/events/GameSoundEvent.h"
#include "game/kit/kit_fixture.h"
#include "game/model/EmbeddedConfig.h"
#include "game/model/GameModel.h"
#include "game/model/LanguageModel.h"
#include "game/model/ScreenSize.h"
#include "game/params/FPSParams.h"
#include "game/shell/controllers.h"
#include "game/view/ProgramClasses.h"
#include "game/view/components/Cutscene.h"
#include "game/view/components/CutsceneInsect.h"
#include "game/view/components/ZubriIntro.h"
#include "game/vobjects/ConfigVO.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/loading.h"
#include "runtime/movie/movie_format.h"
#include "runtime/tween/motion_player.h"
#include "support/pack.h"

namespace {

namespace fs = std::filesystem;
using namespace tovina;

class CutscenePackTest : public kit_test::KitTest {
  protected:
    void SetUp() override {
        root = pack_test::packRoot();
        ASSERT_TRUE(pack_test::packIsBuilt());
        platform.assetRoot = root;
        platform.audio = rt::makeRecordingAudio(root);
        ProgramClasses::registerAll();
        ScreenSize::classState().width = 1366;
        ScreenSize::classState().height = 768;
        ScreenSize::update();
        LanguageModel::getInstance().language = LanguageModel::LANGUAGE_PL;
        FPSParams::classState().min = 24;
        FPSParams::classState().max = 30;

        std::string error;
        auto document = ConfigVO::parseDocument(EmbeddedConfig::text(), &error);
        ASSERT_TRUE(document) << error;
        model.config = std::make_shared<ConfigVO>();
        model.config->screenCount = GameModel::SCREEN_SLOTS;
        model.config->init(document->root());

        rt::LoadQueue queue(&space);
        bool complete = false;
        queue.onComplete = [&] { complete = true; };
        queue.addMovie("all_demo", std::string("assets/all_demo.") + rt::kMovieExtension);
        queue.start();
        runtime.runDue();
        ASSERT_TRUE(complete);

        shell_test::wireControllers(model, bus, stage());
        for (const char* type : {GameSoundEvent::PLAY_SOUND, GameSoundEvent::STOP_SOUND})
            bus.addEventListener(type, [this](rt::Event& e) {
                auto& se = static_cast<GameSoundEvent&>(e);
                requests.push_back(se.type() + " " + se.name + " " + se.group);
            });
    }

    template <class F>
    bool runUntil(F done, double ms = 15000) {
        const double end = runtime.now() + ms;
        while (!done()) {
            if (runtime.now() >= end) return false;
            runtime.runFrames(1);
        }
        return true;
    }
    bool has(const std::string& request) const {
        return std::find(requests.begin(), requests.end(), request) != requests.end();
    }

    std::string root;
    GameModel& model = GameModel::getInstance();
    GameDispatcher& bus = GameDispatcher::getInstance();
    rt::ClassSpace space;
    std::vector<std::string> requests;
};

TEST_F(CutscenePackTest, TheFirstCutsceneRunsFromOpeningToHiddenWithItsInsectAndHands) {
    auto cutscene = rt::make<Cutscene>(bus);
    stage().addChild(cutscene);
    std::vector<std::string> notices;
    for (const char* type :
         {GameEvent::CUTSCENE_READY, GameEvent::CUTSCENE_WAITING_FOR_GC, GameEvent::CUTSCENE_HIDDEN})
        cutscene->addEventListener(type, [&](rt::Event& e) { notices.push_back(e.type()); });

    model.config->setScreenIndex(0);
    cutscene->init(Cutscene::NEXT);
    ASSERT_TRUE(runUntil([&] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector<std::string>{GameEvent::CUTSCENE_READY});
    ASSERT_TRUE(cutscene->picture());
    ASSERT_TRUE(cutscene->curtain());
    ASSERT_TRUE(cutscene->lectorClip());

    ASSERT_TRUE(runUntil(
        [&] { return cutscene->insect() && cutscene->insect()->state() == CutsceneInsect::State::Moving; }));
    auto insect = cutscene->insect();
    EXPECT_EQ(insect->insectName(), "insekt_01_mucha_30");
    ASSERT_TRUE(insect->player());
    EXPECT_EQ(insect->player()->motion().duration, 282);
    runtime.runFrames(30);
    // The motions are drawn in the curtain's coordinates: the insect stays on the picture.
    const rt::Rect curtain = cutscene->curtain()->getBounds(cutscene.get());
    const rt::Rect box = insect->container()->getBounds(cutscene.get());
    EXPECT_GE(box.x, curtain.x);
    EXPECT_LE(box.right(), curtain.right());
    EXPECT_GE(box.y, curtain.y);
    EXPECT_LE(box.bottom(), curtain.bottom());

    const rt::Rect onStage = insect->container()->getBounds(&stage());
    const double x = onStage.x + onStage.width / 2, y = onStage.y + onStage.height / 2;
    stage().pointerDown(x, y);
    stage().pointerUp(x, y);
    EXPECT_TRUE(has("GSE.playSound 0c insects"));
    EXPECT_TRUE(has("GSE.stopSound 0c insects"));
    EXPECT_FALSE(has("GSE.playSound przycisk_cutscenka default"));

    ASSERT_TRUE(runUntil([&] { return has("GSE.playSound c00 lector"); }));
    cutscene->hide();
    ASSERT_TRUE(runUntil([&] { return notices.size() == 2; }));
    EXPECT_EQ(notices.back(), GameEvent::CUTSCENE_WAITING_FOR_GC);
    ASSERT_TRUE(cutscene->hands());
    EXPECT_TRUE(has("GSE.playSound rece_zacisk default"));
    cutscene->tweenOut();
    ASSERT_TRUE(runUntil([&] { return notices.size() == 3; }));
    EXPECT_EQ(notices.back(), GameEvent::CUTSCENE_HIDDEN);
    cutscene->dispose();
}

TEST_F(CutscenePackTest, TheIntroHoldsAt108AndFinishesAtItsLastFrame) {
    auto intro = rt::make<ZubriIntro>(model);
    stage().addChild(intro);
    EXPECT_TRUE(intro->introClip());  // the still of the pack
    std::vector<std::string> notices;
    for (const char* type : {GameEvent::INTRO_STOPPED, GameEvent::INTRO_FINISHED})
        intro->addEventListener(type, [&](rt::Event& e) { notices.push_back(e.type()); });
    intro->show();
    ASSERT_TRUE(runUntil([&] { return !notices.empty(); }));
    ASSERT_TRUE(intro->intro());
    EXPECT_EQ(intro->intro()->currentFrame(), 108);
    intro->play();
    ASSERT_TRUE(runUntil([&] { return notices.size() == 2; }));
    EXPECT_EQ(notices.back(), GameEvent::INTRO_FINISHED);
    EXPECT_EQ(intro->intro()->currentFrame(), intro->intro()->totalFrames());
    intro->destroy();
}

}  // namespace
