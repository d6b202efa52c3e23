// The cutscene, its insect and the intro on the generated stand-in pack and the edition's own
// configuration: what the flows wait on is there and works end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "game/params/UpdateParams.h"
#include "game/shell/controllers.h"
#include "game/view/ProgramClasses.h"
#include "game/view/components/Cutscene.h"
#include "game/view/components/CutsceneInsect.h"
#include "game/view/components/ZubriIntro.h"
#include "game/vobjects/AccelerometerVO.h"
#include "game/vobjects/ConfigVO.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/loading.h"
#include "runtime/movie/movie_format.h"
#include "runtime/tween/motion_player.h"
#include "support/pack.h"

namespace {

namespace fs = std::filesystem;
using namespace tovina;

// Runs the cutscene, its insect and the intro clip against the built pack and the embedded
// configuration, frame by frame on the fixture's runtime clock. SetUp sets the shared singletons,
// loads the demo movie into the fixture's class space and records sound requests as text. A test
// then puts a component on the stage, waits with runUntil for a notice or a state, and checks what
// is there. Models and event bus are shared instances, so size, language, frame rates and
// configuration are set afresh before a test body runs.
class CutscenePackTest : public kit_test::KitTest {
  protected:
    void SetUp() override {
        root = pack_test::packRoot();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a pack that is not
        // built is reported here and not later as missing clips.
        ASSERT_TRUE(pack_test::packIsBuilt());
        platform.assetRoot = root;
        platform.audio = rt::makeRecordingAudio(root);
        ProgramClasses::registerAll();
        ScreenSize::classState().width = 1366;
        ScreenSize::classState().height = 768;
        // Comes after both width and height are assigned, so that it works from the final pair.
        ScreenSize::update();
        LanguageModel::getInstance().language = LanguageModel::LANGUAGE_PL;
        FPSParams::classState().min = 24;
        FPSParams::classState().max = 30;

        std::string error;
        auto document = ConfigVO::parseDocument(EmbeddedConfig::text(), &error);
        // A configuration that cannot be parsed gives a null document, and the reason left in
        // error goes into the failure message.
        ASSERT_TRUE(document) << error;
        model.config = std::make_shared<ConfigVO>();
        model.config->screenCount = GameModel::SCREEN_SLOTS;
        model.config->init(document->root());

        // The queue and the flag its callback writes are locals, so the load has to finish inside
        // SetUp. One runDue after start must be enough, as the assertion follows directly.
        rt::LoadQueue queue(&space);
        bool complete = false;
        queue.onComplete = [&] { complete = true; };
        queue.addMovie("all_demo", std::string("assets/all_demo.") + rt::kMovieExtension);
        queue.start();
        runtime.runDue();
        ASSERT_TRUE(complete);

        shell_test::wireControllers(model, bus, stage());
        // A request is kept as type, name and group with single spaces between, for example
        // "GSE.playSound 0c insects". The texts given to has() must match that form exactly.
        for (const char* type : {GameSoundEvent::PLAY_SOUND, GameSoundEvent::STOP_SOUND})
            bus.addEventListener(type, [this](rt::Event& e) {
                // The cast has no run-time check and relies on these two event types being sent as
                // GameSoundEvent.
                auto& se = static_cast<GameSoundEvent&>(e);
                requests.push_back(se.type() + " " + se.name + " " + se.group);
            });
    }

    // Steps one frame at a time until done() holds, and gives up after ms of runtime time, not
    // wall-clock time. The condition is tested before the limit, so one that already holds costs
    // no frame and one met by the last frame still counts.
    template <class F>
    bool runUntil(F done, double ms = 15000) {
        const double end = runtime.now() + ms;
        while (!done()) {
            if (runtime.now() >= end) return false;
            runtime.runFrames(1);
        }
        return true;
    }
    // Searches everything recorded since SetUp, so it tells neither when a request came nor how
    // often.
    bool has(const std::string& request) const {
        return std::find(requests.begin(), requests.end(), request) != requests.end();
    }

    std::string root;
    GameModel& model = GameModel::getInstance();
    GameDispatcher& bus = GameDispatcher::getInstance();
    // Receives the classes of the loaded movie. As a member it outlives SetUp, so the tests can
    // still build clips from it.
    rt::ClassSpace space;
    std::vector<std::string> requests;
};

TEST_F(CutscenePackTest, TheFirstCutsceneRunsFromOpeningToHiddenWithItsInsectAndHands) {
    auto cutscene = rt::make<Cutscene>(bus);
    stage().addChild(cutscene);
    // Notices are collected in order of arrival; the test waits on the length of this list and
    // then checks its last entry.
    std::vector<std::string> notices;
    for (const char* type :
         {GameEvent::CUTSCENE_READY, GameEvent::CUTSCENE_WAITING_FOR_GC, GameEvent::CUTSCENE_HIDDEN})
        cutscene->addEventListener(type, [&](rt::Event& e) { notices.push_back(e.type()); });

    model.config->setScreenIndex(0);
    cutscene->init(Cutscene::NEXT);
    ASSERT_TRUE(runUntil([&] { return !notices.empty(); }));
    // Comparing the whole list also shows that neither of the two later notices came early.
    EXPECT_EQ(notices, std::vector<std::string>{GameEvent::CUTSCENE_READY});
    ASSERT_TRUE(cutscene->picture());
    ASSERT_TRUE(cutscene->curtain());
    ASSERT_TRUE(cutscene->lectorClip());

    // The insect is not required at the ready notice, so the null check has to come before its
    // state is read.
    ASSERT_TRUE(runUntil(
        [&] { return cutscene->insect() && cutscene->insect()->state() == CutsceneInsect::State::Moving; }));
    auto insect = cutscene->insect();
    EXPECT_EQ(insect->insectName(), "insekt_01_mucha_30");
    ASSERT_TRUE(insect->player());
    EXPECT_EQ(insect->player()->motion().duration, 282);
    // Lets the insect travel for a while, so that the bounds are taken along its path and not at
    // its start.
    runtime.runFrames(30);
    // The motions are drawn in the curtain's coordinates: the insect stays on the picture.
    const rt::Rect curtain = cutscene->curtain()->getBounds(cutscene.get());
    // Measured relative to the cutscene, like the curtain above, so that the edges can be compared
    // directly.
    const rt::Rect box = insect->container()->getBounds(cutscene.get());
    EXPECT_GE(box.x, curtain.x);
    EXPECT_LE(box.right(), curtain.right());
    EXPECT_GE(box.y, curtain.y);
    EXPECT_LE(box.bottom(), curtain.bottom());

    // Pointer input is given in stage coordinates, so the box is measured again relative to the
    // stage before its centre is pressed.
    const rt::Rect onStage = insect->container()->getBounds(&stage());
    const double x = onStage.x + onStage.width / 2, y = onStage.y + onStage.height / 2;
    stage().pointerDown(x, y);
    stage().pointerUp(x, y);
    EXPECT_TRUE(has("GSE.playSound 0c insects"));
    EXPECT_TRUE(has("GSE.stopSound 0c insects"));
    // The press belongs to the insect alone: the sound in the default group must not be requested
    // as well.
    EXPECT_FALSE(has("GSE.playSound przycisk_cutscenka default"));

    ASSERT_TRUE(runUntil([&] { return has("GSE.playSound c00 lector"); }));
    // Leaving takes two steps. hide() leads to the waiting notice with the hands present, and the
    // hidden notice is awaited only after the caller has called tweenOut().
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

// Every record's picture, in both languages, on a 1024 by 768 and on a wide screen, fills the
// curtain's window at either end of the cutscene's parallax shift: no strip of the stage shows.
TEST_F(CutscenePackTest, EveryPictureCoversTheCurtainsWindowAtBothEndsOfTheShift) {
    std::ifstream in(pack_test::sourceRoot() + "/assets/pack/all_demo.json");
    const nlohmann::json table = nlohmann::json::parse(in);
    rt::Rect window;
    for (const nlohmann::json& s : table.at("symbols"))
        if (s.value("name", "") == "CutsceneKurtyna__frame") {
            // The second rectangle of the first fill is the opening, stored as x, y, width and
            // height.
            const auto r = s.at("fills").at(0).at("rects").at(1).get<std::vector<double>>();
            window = {r[0], r[1], r[2], r[3]};  // the hole of the frame's even-odd fill
        }
    // The window keeps zero width if the symbol was not found, which would make the coverage
    // checks below meaningless.
    ASSERT_GT(window.width, 0);
    for (const int width : {1024, 1366}) {
        ScreenSize::classState().width = width;
        ScreenSize::update();
        for (std::size_t record = 0; record < model.config->screens.size(); ++record)
            for (auto& lang : {LanguageModel::LANGUAGE_PL, LanguageModel::LANGUAGE_EN}) {
                const std::string where = std::to_string(width) + " wide, cutscene " +
                                          std::to_string(record) + " (" + lang->locale + ")";
                LanguageModel::getInstance().language = lang;
                model.config->setScreenIndex(static_cast<int>(record));
                auto cutscene = rt::make<Cutscene>(bus);
                stage().addChild(cutscene);
                cutscene->init(Cutscene::NEXT);
                // The shorter limit of 2000 ms keeps a record without a picture from using up the
                // default wait.
                ASSERT_TRUE(runUntil([&] { return cutscene->picture() != nullptr; }, 2000)) << where;
                ASSERT_TRUE(cutscene->curtain()) << where;
                // The window is given relative to the curtain; adding the curtain's position puts
                // it in the cutscene's coordinates, where the picture is measured too.
                const rt::Rect hole = {cutscene->curtain()->x() + window.x,
                                       cutscene->curtain()->y() + window.y, window.width, window.height};
                auto vo = std::dynamic_pointer_cast<AccelerometerVO>(
                    cutscene->getUpdateVO(UpdateParams::ACCELEROMETER));
                ASSERT_TRUE(vo);
                // Only the horizontal ends are tried; y stays 0. The same object is moved and
                // handed to update() directly, so no frame has to pass between the two checks.
                for (const double end : {-vo->shiftMax.x, vo->shiftMax.x}) {
                    vo->point = {end, 0};
                    cutscene->update(UpdateParams::ACCELEROMETER, vo);
                    const rt::Rect p = cutscene->picture()->getBounds(cutscene.get());
                    // Touching edges pass: a picture that ends exactly at the window's border
                    // still covers it.
                    EXPECT_TRUE(p.x <= hole.x && p.right() >= hole.right() && p.y <= hole.y &&
                                p.bottom() >= hole.bottom())
                        << where << ", shift " << end << ": the picture (" << p.x << ", " << p.y << ", "
                        << p.width << " x " << p.height << ") leaves part of the window (" << hole.x << ", "
                        << hole.y << ", " << hole.width << " x " << hole.height << ") open";
                }
                vo->point = {0, 0};
                // Clears the stage before the next combination of width, record and language
                // builds its own cutscene.
                cutscene->dispose();
                stage().removeChild(cutscene);
            }
    }
    // The language model is shared, so the language chosen in SetUp is put back.
    LanguageModel::getInstance().language = LanguageModel::LANGUAGE_PL;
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
    // The first notice must come with the clip standing at frame 108; play() then carries it on to
    // the end.
    EXPECT_EQ(intro->intro()->currentFrame(), 108);
    intro->play();
    ASSERT_TRUE(runUntil([&] { return notices.size() == 2; }));
    EXPECT_EQ(notices.back(), GameEvent::INTRO_FINISHED);
    // Frames count from 1, so the last frame's number equals the total.
    EXPECT_EQ(intro->intro()->currentFrame(), intro->intro()->totalFrames());
    intro->destroy();
}

}  // namespace
