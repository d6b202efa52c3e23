// The screen controller: building a screen one child per frame, exclusions, parallax layers,
// the run of a screen and its notices, the snapshot, stars, music and narration, extra assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/com/zubri/utils/SnapShot.h"
#include "game/control/AccController.h"
#include "game/control/ExternalClipController.h"
#include "game/control/FrameController.h"
#include "game/control/FrameTicker.h"
#include "game/control/MovieClipController.h"
#include "game/control/ScreenController.h"
#include "game/control/sound/DelayedNarration.h"
#include "game/control/sound/LectorController.h"
#include "game/control/sound/SoundController.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/events/GameSoundEvent.h"
#include "game/events/ScreenEvent.h"
#include "game/events/StarEvent.h"
#include "game/foundation/config_docs.h"
#include "game/kit/kit_fixture.h"
#include "game/model/GameModel.h"
#include "game/model/ScreenSize.h"
#include "game/model/StarsParam.h"
#include "game/params/ScreenState.h"
#include "game/params/UpdateParams.h"
#include "game/shell/controllers.h"
#include "game/view/ExternalClip.h"
#include "game/view/PerspectiveObject.h"
#include "game/view/ProgramClasses.h"
#include "game/view/ScreenCore.h"
#include "game/view/components/LectorClipCore.h"
#include "game/view/components/NavigationStarsBar.h"
#include "runtime/core/movie_clip.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/loading.h"
#include "runtime/movie/movie_format.h"
#include "runtime/render/image.h"
#include "runtime/services/helpers.h"

namespace {

using namespace tovina;

// A screen class that reports its hooks.
class HookScreen : public ScreenCore {
  public:
    // Must equal the class attribute of ScreenFive in the movie text below. The class is
    // registered under this name, and that is how the symbol finds it.
    static constexpr const char* CLASS_NAME = "ScreenControllerTest_HookScreen";
    // Shared by all instances, because the controller makes the screen and a test has no object to
    // attach to beforehand. It must be cleared before whatever it captures is destroyed.
    static inline std::function<void(const std::string&, HookScreen&)> onHook;

    // The child is looked up while it is still inside the screen object. The pointer stays good
    // after the controller has moved the child to its own container.
    HookScreen() { anim = child<rt::MovieClip>("anim"); }

    void start() override { hook("start"); }
    void freeze() override { hook("freeze"); }
    void restore() override { hook("restore"); }
    // Reports first and cleans up second, so a test sees the screen in its last state before the
    // base class empties it. The base call has to stay, since it ends what the screen holds in its
    // subscription set.
    void dispose() override {
        hook("dispose");
        ScreenCore::dispose();
    }
    // The base class members used here are not open to a test; these wrappers expose them without
    // changing what they do.
    rt::DisplayObjectContainer* parentNow() const { return screenParent(); }
    void sendInited() { inited(); }
    rt::Subscriptions& subs() { return _subs; }

    std::shared_ptr<rt::MovieClip> anim;

  private:
    void hook(const std::string& name) {
        if (onHook) onHook(name, *this);
    }
};

// Screen roots: a class with five children (two of them layers, one a group), an artwork-only
// root, one child, none, and one with three asset placeholders. The star bar has three slots.
constexpr const char* kMovie = R"(<?xml version="1.0" encoding="UTF-8"?>
<movie version="1">
  <symbol name="Box" kind="shape"><rect width="40" height="40" color="#3366CC"/></symbol>
  <symbol name="Layer" kind="sprite"><place symbol="Box" name="box"/></symbol>
  <symbol name="Group" kind="sprite">
    <place symbol="Box" name="a"/><place symbol="Box" name="b" x="50"/><place symbol="Box" name="c" x="100"/>
  </symbol>
  <symbol name="Anim" kind="clip" frames="10"/>
  <symbol name="Ex" class="ExternalClip" kind="sprite"/>
  <symbol name="ScreenFive" class="ScreenControllerTest_HookScreen" kind="clip" frames="4">
    <place symbol="Box" name="bg"/>
    <place symbol="Layer" name="warstwa_1" x="100"/>
    <place symbol="Group" name="grupa" y="100"/>
    <place symbol="Anim" name="anim"/>
    <place symbol="Layer" name="warstwa_2" x="200"/>
  </symbol>
  <symbol name="ScreenArt" kind="clip" frames="3">
    <place symbol="Box" name="bg"/>
    <place symbol="Layer" name="warstwa_1"/>
  </symbol>
  <symbol name="ScreenOne" class="ScreenCore" kind="clip"><place symbol="Box" name="bg"/></symbol>
  <symbol name="ScreenNone" class="ScreenCore" kind="clip"/>
  <symbol name="ScreenAssets" class="ScreenCore" kind="clip">
    <place symbol="Ex" name="ex_kot"/>
    <place symbol="Ex" name="ex_foto" x="300"/>
    <place symbol="Ex" name="ex_brak"/>
  </symbol>
  <symbol name="Slot" kind="clip" frames="6">
    <label name="found" frame="6"/>
    <action frame="1" do="stop"/>
  </symbol>
  <symbol name="StarsBar" class="StarsBar" kind="clip">
    <place symbol="Slot" name="s0"/><place symbol="Slot" name="s1" x="40"/><place symbol="Slot" name="s2" x="80"/>
  </symbol>
</movie>
)";

// An extra asset: a movie whose root is a small sprite.
constexpr const char* kAssetMovie = R"(<?xml version="1.0" encoding="UTF-8"?>
<movie version="1" root="Kot">
  <symbol name="Kot" kind="sprite"><place symbol="KotBox" name="box"/></symbol>
  <symbol name="KotBox" kind="shape"><rect width="30" height="30"/></symbol>
</movie>
)";

// File names follow from the group url and the sound name: music/ and muzyka_1 give
// music/muzyka_1.mp3. The screens also ask for narrations such as "03" that are not listed here;
// the tests see those requests on the bus, not as playback.
constexpr const char* kSounds = R"(
<group name="default" url="" multi="true"><sound name="star"/></group>
<group name="music" url="music/" repeat="true"><sound name="muzyka_1"/><sound name="muzyka_2"/></group>
<group name="lector" url="lector/"><sound name="01"/><sound name="demo"/></group>
<group name="tovina" group="characters" url="tovina/"><sound name="1"/></group>
)";

// Slots: 0 five children (hooks), 1 artwork only, 2 extra assets, 3 one child, 4 none, 5 empty,
// 6 one child, 7 (the demo screen) one child.
constexpr int kSlots = 8;

// Gives each slot the same music and a narration named after its number, "00" to "07". Tests
// change the parsed records for whatever else they need.
std::string screensXml() {
    std::string s;
    for (int i = 0; i < kSlots; ++i)
        s += "<screen id=\"" + std::to_string(i) + "\" musicName=\"muzyka_1\" lectorName=\"0" +
             std::to_string(i) + "\"><cutscene handsID=\"0\"/></screen>";
    return s;
}

class ScreenControllerTest : public kit_test::KitTest {
  protected:
    // Builds the surroundings in the order they depend on each other: classes are registered
    // before the movie is added, the movie before class references are taken from it, and the
    // configuration and screen list before the controllers are wired. The screen controller is
    // made last.
    ScreenControllerTest() : model(GameModel::getInstance()), bus(GameDispatcher::getInstance()) {
        ProgramClasses::registerAll();
        ProgramClasses::add<HookScreen>(HookScreen::CLASS_NAME);
        std::string error;
        auto movie = rt::parseMovie(kMovie, "screens.tvm", &error);
        EXPECT_TRUE(movie) << error;
        if (movie) space.add(std::move(*movie), assets.str());

        // WAV data under names ending in .mp3. Each file has to exist for the matching sound entry
        // to be loaded.
        for (const char* f : {"star.mp3", "music/muzyka_1.mp3", "music/muzyka_2.mp3", "lector/01.mp3",
                              "lector/demo.mp3", "tovina/1.mp3"})
            svc_test::writeWav(assets.path() / "assets/sound" / f, 400);

        tovina::testing::DocParts parts;
        parts.screens = screensXml();
        parts.sounds = kSounds;
        model.config = tovina::testing::readConfig(parts, kSlots);
        std::vector<ClassRef> list(kSlots);
        const char* classes[kSlots] = {"ScreenFive", "ScreenArt", "ScreenAssets", "ScreenOne",
                                       "ScreenNone", nullptr,     "ScreenOne",    "ScreenOne"};
        // A null name leaves its reference empty; slot 5 is the deliberate gap.
        for (int i = 0; i < kSlots; ++i)
            if (classes[i]) list[std::size_t(i)] = GameModel::classByName(classes[i]);
        model.setScreensList(list);

        shell_test::wireControllers(model, bus, stage());

        stage().addChild(layer);
        stage().addChild(barLayer);
        controller = std::make_shared<ScreenController>(bus);

        // The controller reports its progress through these notices. A notice without a record is
        // stored as "?" so that it can't be mistaken for a state.
        bus.addEventListener(ScreenEvent::STATE_CHANGED, [this](rt::Event& e) {
            auto& se = static_cast<ScreenEvent&>(e);
            notices.push_back(se.vo ? se.vo->state() : "?");
        });
        // Notes the request together with its time and does not wait for a sound to start, so the
        // timing tests are independent of the audio files.
        bus.addEventListener(GameSoundEvent::PLAY_SOUND, [this](rt::Event& e) {
            auto& se = static_cast<GameSoundEvent&>(e);
            if (se.group == SoundController::LECTOR) narrations.push_back({se.name, runtime.now()});
        });
        // Hooks go into the same list as the state notices, which lets a test compare the order
        // between the two.
        HookScreen::onHook = [this](const std::string& name, HookScreen&) { notices.push_back(name); };
    }
    // The hook is static and captures this fixture; left in place it would point to a destroyed
    // object in the next test.
    ~ScreenControllerTest() override { HookScreen::onHook = nullptr; }

    // Returns the live record of the configuration. A change made before the build is what the
    // controller reads.
    std::shared_ptr<ScreenVO> record(int index) const { return model.config->screens[std::size_t(index)]; }

    // As the shell does it: the screen becomes current, then the controller builds it.
    void build(int index) {
        // The index has to be set first, since currentScreen is read from it in the call to init.
        // StarsParam needs the same index because stars are kept per screen. The ready callback is
        // set before init and not reset by it, but the counter is not cleared: a test that builds
        // a second screen sets it to 0 itself.
        model.config->setScreenIndex(index);
        StarsParam::classState().currentID = index;
        controller->onScreenReady = [this] {
            ++ready;
            readyFrame = runtime.frameCount();
        };
        controller->init(model.config->currentScreen, layer, barLayer, 0);
    }
    // Runs frames until the ready notice (at most `limit`); the number of frames it took.
    int framesUntilReady(int limit = 40) {
        // Returns -1 when the limit runs out, and 0 when the screen was ready before the call. A
        // forgotten reset of the counter therefore shows up as a failure in buildReady, which
        // requires more than 0.
        const auto start = runtime.frameCount();
        for (int i = 0; i < limit && !ready; ++i) runtime.stepFrame();
        return ready ? int(runtime.frameCount() - start) : -1;
    }
    void buildReady(int index) {
        build(index);
        // Lets work that is already due finish before frames are counted, which matters for a
        // screen that waits for its assets.
        runtime.runDue();
        ASSERT_GT(framesUntilReady(), 0);
    }
    std::vector<std::string> names(const rt::DisplayObjectContainer& box) const {
        std::vector<std::string> out;
        // Leaves the narrator clip out of the list, since the controller adds it and it does not
        // come from the screen's symbol.
        for (auto& c : box.children())
            if (c != controller->lector()) out.push_back(c->name());
        return out;
    }
    // Null unless the slot uses the hook class. The plain pointer is good just as long as the
    // controller holds the screen.
    HookScreen* hooks() const { return dynamic_cast<HookScreen*>(controller->screen().get()); }
    // Counts start requests in the log by the end of the address, so the folder in front does not
    // matter. Stops and other operations are not counted.
    int played(const std::string& file) const {
        int n = 0;
        for (auto& r : log.of("sound"))
            if (r.fields.value("op", "") == "play" && r.fields.value("url", "").ends_with(file)) ++n;
        return n;
    }
    bool musicPlaying(const std::string& name) const {
        // A track that is fading out is still in the list but marked as leaving; it counts as
        // stopped here.
        for (auto& el : model.soundController->soundsPlaying())
            if (el->groupName() == SoundController::MUSIC && el->name() == name && !el->leaving) return true;
        return false;
    }

    struct Narration {
        std::string name;
        double at;
    };

    GameModel& model;
    GameDispatcher& bus;
    rt::ClassSpace space;
    std::shared_ptr<rt::Sprite> layer = rt::make<rt::Sprite>();
    std::shared_ptr<rt::Sprite> barLayer = rt::make<rt::Sprite>();
    std::shared_ptr<ScreenController> controller;
    int ready = 0;
    std::uint64_t readyFrame = 0;
    std::vector<std::string> notices;  // state notices and screen hooks, in order
    std::vector<Narration> narrations;
};

// ---- building ----------------------------------------------------------------------------------

TEST_F(ScreenControllerTest, ChildrenMoveOnePerFrameAndTheScreenIsReadyTheFrameAfter) {
    struct Case {
        int slot;
        std::vector<std::string> children;
        // For slot 0 the five children take five frames and the ready notice comes in the sixth. A
        // screen without children still needs two frames, as does a screen with one.
        int readyAfter;  // frames after init
    };
    const Case cases[] = {
        {0, {"bg", "warstwa_1", "grupa", "anim", "warstwa_2"}, 6},
        {3, {"bg"}, 2},
        {4, {}, 2},  // no children: straight to the last step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        controller->dispose();
        ready = 0;
        // Without a narration name no narrator clip is added, so the child count of the container
        // is that of the screen's own children.
        record(c.slot)->lectorName.clear();
        build(c.slot);
        auto& box = *controller->screenContainer();
        ASSERT_EQ(layer->getChildIndex(&box), 0);
        EXPECT_EQ(controller->childs(), c.children.size());
        auto screen = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(controller->screen());
        ASSERT_TRUE(screen);
        // One child changes sides per frame: for slot 0 the first frame leaves 1 in the container
        // and 4 in the screen object, the fifth leaves 5 and 0.
        for (std::size_t f = 1; f <= c.children.size(); ++f) {
            runtime.stepFrame();
            EXPECT_EQ(box.numChildren(), int(f));
            EXPECT_EQ(screen->numChildren(), int(c.children.size() - f));
            EXPECT_EQ(ready, 0);
            EXPECT_FALSE(controller->starsBar());  // never while children still move
        }
        EXPECT_EQ(framesUntilReady(), c.readyAfter - int(c.children.size()));
        EXPECT_EQ(names(box), c.children);  // in their order
        EXPECT_TRUE(controller->starsBar());
        EXPECT_FALSE(screen->stage());  // the screen object itself never shows
        // Extra frames show that the notice is not sent a second time. The callback itself is
        // dropped after its use, so it must be set again for the next build.
        runtime.runFrames(5);
        EXPECT_EQ(ready, 1);
        EXPECT_FALSE(controller->onScreenReady);
    }
}

// The screen object is a source of children and a receiver of hooks; what is on the display is the
// container. It is therefore stopped and takes no input, and its screen parent is the story layer.
TEST_F(ScreenControllerTest, TheScreenObjectIsStoppedInputOffAndLivesInTheStoryLayer) {
    buildReady(0);
    auto* screen = hooks();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->isPlaying());
    EXPECT_FALSE(screen->mouseEnabled());
    EXPECT_EQ(screen->parentNow(), layer.get());
    // Fields that name children still reach them on the display.
    ASSERT_TRUE(screen->anim);
    EXPECT_EQ(screen->anim->parent(), controller->screenContainer().get());
}

TEST_F(ScreenControllerTest, AnArtworkOnlyRootIsBuiltWithoutHooks) {
    buildReady(1);
    // The root is an object but not a ScreenCore, so there are two accessors and the second is
    // empty. The state notices come all the same, without any hook between them.
    EXPECT_TRUE(controller->screen());
    EXPECT_FALSE(controller->screenCore());
    EXPECT_EQ(names(*controller->screenContainer()), (std::vector<std::string>{"bg", "warstwa_1"}));
    controller->start();
    controller->freeze();
    controller->restore();
    controller->dispose();
    // Disposal freezes an active screen before it releases it, which accounts for the fourth
    // notice.
    EXPECT_EQ(notices,
              (std::vector<std::string>{ScreenState::ACTIVE, ScreenState::FROZEN, ScreenState::ACTIVE,
                                        ScreenState::FROZEN, ScreenState::NULL_}));
}

TEST_F(ScreenControllerTest, AnEmptySlotIsNeverConstructedAndTheFlowGoesOn) {
    build(5);
    EXPECT_FALSE(controller->screen());
    // Takes the same two frames as a screen without children, so the shell is told the screen is
    // ready and is not left waiting.
    EXPECT_EQ(framesUntilReady(), 2);
    EXPECT_EQ(controller->screenContainer()->parent(), layer.get());
    bool traced = false;
    for (auto& r : log.of("trace")) traced |= r.fields.value("msg", "").find("slot 5") != std::string::npos;
    EXPECT_TRUE(traced);
    controller->start();
    controller->setSnapshot();  // nothing to draw
    EXPECT_FALSE(controller->snapshot());
    controller->dispose();
    EXPECT_EQ(record(5)->state(), ScreenState::NULL_);
}

TEST_F(ScreenControllerTest, InitWithoutAContainerBuildsNothing) {
    model.config->setScreenIndex(3);
    controller->onScreenReady = [this] { ++ready; };
    // Calls init directly with a null layer, which build can't do. Nothing may be touched: no
    // ready notice, no state written, just the trace message.
    controller->init(model.config->currentScreen, nullptr, barLayer, 0);
    runtime.runFrames(5);
    EXPECT_EQ(ready, 0);
    EXPECT_FALSE(controller->screen());
    EXPECT_EQ(layer->numChildren(), 0);
    EXPECT_TRUE(notices.empty());
    bool traced = false;
    for (auto& r : log.of("trace")) traced |= r.fields.value("msg", "") == ScreenController::NO_CONTAINER;
    EXPECT_TRUE(traced);
}

TEST_F(ScreenControllerTest, ADisplayIndexOfMinusOnePutsTheScreenOnTop) {
    // With one sprite already in the layer, the highest index after adding the container is 1.
    layer->addChild(rt::make<rt::Sprite>());
    model.config->setScreenIndex(3);
    controller->init(model.config->currentScreen, layer, barLayer, -1);
    EXPECT_EQ(layer->getChildIndex(controller->screenContainer().get()), 1);
}

TEST_F(ScreenControllerTest, ANewInitReleasesTheScreenStillHeld) {
    build(0);
    // Two of the five children have been moved, so the release meets a screen that is half in its
    // container and half in its own object.
    runtime.runFrames(2);  // still moving
    auto old = record(0);
    build(3);
    EXPECT_EQ(old->state(), ScreenState::NULL_);
    // The old screen goes through the full release, freeze included, although it was never
    // started. Its remaining frame steps must not run on, or the ready counter would pass 1.
    EXPECT_EQ(notices,
              (std::vector<std::string>{ScreenState::FROZEN, "freeze", "dispose", ScreenState::NULL_}));
    EXPECT_EQ(framesUntilReady(), 2);
    EXPECT_EQ(ready, 1);  // only the new screen's
    EXPECT_EQ(names(*controller->screenContainer()), std::vector<std::string>{"bg"});
}

// ---- exclusions and layers -----------------------------------------------------------------

TEST_F(ScreenControllerTest, ExclusionsRemoveLeavesAndDescendIntoNestedEntries) {
    // An entry without entries of its own removes the child it names. An entry with some keeps the
    // child and applies them one level down: grupa stays and loses a. The names zz and missing
    // match nothing and are passed over.
    record(0)->exclude = {{"grupa", {{"a", {}}, {"zz", {}}}}, {"anim", {}}, {"missing", {}}};
    record(0)->lectorName.clear();
    buildReady(0);
    auto& box = *controller->screenContainer();
    EXPECT_EQ(names(box), (std::vector<std::string>{"bg", "warstwa_1", "grupa", "warstwa_2"}));
    auto grupa = box.child<rt::DisplayObjectContainer>("grupa");
    ASSERT_TRUE(grupa);
    EXPECT_EQ(names(*grupa), (std::vector<std::string>{"b", "c"}));
    // The removed child is still held by the screen's field, so it is hidden and stopped as well
    // as taken out; otherwise it would go on playing unseen.
    auto anim = hooks()->anim;
    EXPECT_FALSE(anim->parent());
    EXPECT_FALSE(anim->visible());
    EXPECT_FALSE(anim->isPlaying());
    // Five children less the removed anim. The one taken out of grupa does not count, as the
    // number covers the top level.
    EXPECT_EQ(controller->childs(), 4u);
}

TEST_F(ScreenControllerTest, LayerFactors) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> layers;  // child name, factor
        std::vector<std::pair<std::string, double>> made;
    };
    // The default factor is the position in the list divided by its length. With three entries
    // that is 1/3, 2/3 and 1, and an entry whose child is missing keeps its place in the sum, so
    // warstwa_1 gets 2/3. In the last case warstwa_2 is second of two and gets 1.
    const Case cases[] = {
        {"defaults, the first without a child",
         {{"none", "default"}, {"warstwa_1", "default"}, {"warstwa_2", "default"}},
         {{"warstwa_1", 2.0 / 3}, {"warstwa_2", 1.0}}},
        {"numbers, zero and below skipped",
         {{"warstwa_1", "0.25"}, {"warstwa_2", "0"}, {"grupa", "-1"}},
         {{"warstwa_1", 0.25}}},
        {"a shape is no layer; a malformed number takes the default",
         {{"bg", "0.5"}, {"warstwa_2", "abc"}},
         {{"warstwa_2", 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller->dispose();
        ready = 0;
        auto vo = record(0);
        vo->layers.clear();
        for (auto& [name, factor] : c.layers) {
            auto l = std::make_shared<AccelerometerLayerVO>();
            l->clipName = name;
            l->factor = factor;
            vo->layers.push_back(l);
        }
        // The record is filled by hand, so its count has to be set to match the list.
        vo->layersCount = int(vo->layers.size());
        build(0);
        const auto& made = controller->layers();
        ASSERT_EQ(made.size(), c.made.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i]->reference->name(), c.made[i].first);
            EXPECT_DOUBLE_EQ(made[i]->mnoznik(), c.made[i].second);
        }
        // The build replaces the configured count with the number of layers really made: three
        // entries with one usable child leave 1.
        EXPECT_EQ(model.config->currentScreen->layersCount, int(c.made.size()));
    }
}

TEST_F(ScreenControllerTest, ParallaxMovesTheLayersOnlyWhileTheScreenIsActive) {
    // Two layers with the default factor get 1/2 and 1. A tilt of 10 moves them by 5 and 10 in the
    // opposite direction, from 100 to 95 and from 200 to 190.
    auto vo = record(0);
    for (const char* name : {"warstwa_1", "warstwa_2"}) {
        auto l = std::make_shared<AccelerometerLayerVO>();
        l->clipName = name;
        vo->layers.push_back(l);
    }
    buildReady(0);
    auto acc = std::make_shared<AccelerometerVO>();
    acc->point = {10, 4};
    auto w1 = controller->screenContainer()->getChildByName("warstwa_1");
    auto w2 = controller->screenContainer()->getChildByName("warstwa_2");

    controller->update(UpdateParams::ACCELEROMETER, acc);  // not started yet
    EXPECT_DOUBLE_EQ(w1->x(), 100);
    controller->start();
    // The record carries the same tilt, so the layers must stay still because of the update kind
    // and not for lack of data.
    controller->update(UpdateParams::FRAME, acc);
    EXPECT_DOUBLE_EQ(w1->x(), 100);
    controller->update(UpdateParams::ACCELEROMETER, acc);
    EXPECT_DOUBLE_EQ(w1->x(), 95);  // against the tilt, by the factor
    EXPECT_DOUBLE_EQ(w2->x(), 190);
    controller->freeze();
    // A new tilt while frozen would show if the layers still followed; they keep their last place.
    acc->point = {20, 0};
    controller->update(UpdateParams::ACCELEROMETER, acc);
    EXPECT_DOUBLE_EQ(w2->x(), 190);

    EXPECT_EQ(controller->getUpdateVO(UpdateParams::ACCELEROMETER), model.config->accelerometer);
    EXPECT_FALSE(controller->getUpdateVO(UpdateParams::FRAME));

    // Disposal also sets the shared accelerometer point back to 0, so the next screen does not
    // begin with the tilt of this one.
    model.config->accelerometer->point.x = 33;
    controller->dispose();
    EXPECT_TRUE(controller->layers().empty());
    EXPECT_DOUBLE_EQ(model.config->accelerometer->point.x, 0);
    controller->restore();
    controller->update(UpdateParams::ACCELEROMETER, acc);  // released: nothing to move
}

TEST_F(ScreenControllerTest, TheParallaxControllerDrivesTheScreenOnlyWhenTheRecordAsks) {
    auto& acc = *model.accController;
    // Looks for this controller by address among the registered updaters, since the parallax
    // controller works with whatever is registered there.
    auto registered = [&] {
        for (auto* u : acc.updaters())
            if (u == controller.get()) return true;
        return false;
    };
    // The flag is read when the accelerometer is started and not at the build: the same screen is
    // refused first and accepted once the record has changed.
    record(3)->useAccelerometer = false;
    buildReady(3);
    controller->start();
    controller->startAccelerometer();
    EXPECT_FALSE(registered());

    record(3)->useAccelerometer = true;
    controller->startAccelerometer();
    EXPECT_TRUE(registered());
    GameEvent stop(GameEvent::ACC_STOP_CURRENT_SCREEN);
    bus.dispatchEvent(stop);
    EXPECT_FALSE(registered());
    // The bus event took the controller off the list without freezing the screen; restore alone is
    // enough to put it back.
    controller->restore();  // restore starts it again
    EXPECT_TRUE(registered());
    controller->freeze();
    EXPECT_FALSE(registered());
}

// ---- the run of a screen -------------------------------------------------------------------

TEST_F(ScreenControllerTest, HooksAndStateNoticesInOrder) {
    buildReady(0);
    EXPECT_TRUE(notices.empty());  // building writes no state
    auto clip = rt::make<rt::MovieClip>();
    // A clip registered here stands for animations outside the screen's own children. Freeze stops
    // it, restore plays it, and the disposal of the screen empties the register.
    MovieClipController::add(*clip);

    controller->start();
    controller->freeze();
    EXPECT_FALSE(clip->isPlaying());
    controller->restore();
    EXPECT_TRUE(clip->isPlaying());
    EXPECT_EQ(record(0)->prevState(), ScreenState::FROZEN);
    // The bars mark where one call ends and the next begins, so notices can be matched to their
    // cause.
    notices.push_back("|");
    controller->setSnapshot();
    notices.push_back("|");
    controller->dispose();
    // The snapshot freezes the screen, and the disposal inside it freezes again, hence the
    // repeated pair. That disposal ends with the hook but without the null state, which is written
    // by the later call to dispose.
    EXPECT_EQ(notices,
              (std::vector<std::string>{ScreenState::ACTIVE, "start", ScreenState::FROZEN, "freeze",
                                        ScreenState::ACTIVE, "restore", "|", ScreenState::FROZEN, "freeze",
                                        ScreenState::FROZEN, "freeze", "dispose", "|", ScreenState::NULL_}));
    EXPECT_EQ(MovieClipController::count(), 0);
}

TEST_F(ScreenControllerTest, TheScreenIsDisposedAfterItsContainerWasEmptied) {
    buildReady(0);
    auto clip = rt::make<rt::MovieClip>();
    MovieClipController::add(*clip);
    bool checked = false;
    // Replaces the fixture's hook, so the checks run in the middle of the disposal. The container
    // is already empty and off its layer and the clips are gone, but the state is still frozen and
    // the screen can still reach its parent.
    HookScreen::onHook = [&](const std::string& name, HookScreen& screen) {
        if (name != "dispose") return;
        checked = true;
        EXPECT_EQ(controller->screenContainer()->numChildren(), 0);
        EXPECT_FALSE(controller->screenContainer()->parent());
        EXPECT_EQ(MovieClipController::count(), 0);
        EXPECT_EQ(record(0)->state(), ScreenState::FROZEN);
        EXPECT_EQ(screen.parentNow(), layer.get());
    };
    controller->dispose();
    // Without this the test would pass if the hook had never been called.
    EXPECT_TRUE(checked);
    EXPECT_FALSE(controller->screen());
    EXPECT_FALSE(controller->screenParent());
}

TEST_F(ScreenControllerTest, DisposeWithNothingHeldStillNotifies) {
    // Selecting a screen in the model does not give the controller a record; that happens in init.
    // Before it there is nothing to notify about.
    model.config->setScreenIndex(2);
    controller->dispose();
    EXPECT_TRUE(notices.empty());  // no record yet
    buildReady(3);
    controller->dispose();
    notices.clear();
    // The record is kept after the release, so a second call writes the null state again and the
    // previous state becomes null too.
    controller->dispose();
    EXPECT_EQ(notices, std::vector<std::string>{ScreenState::NULL_});
    EXPECT_EQ(record(3)->prevState(), ScreenState::NULL_);
}

TEST_F(ScreenControllerTest, TheSnapshotStandsWhereTheScreenWas) {
    // Width and height are shared state, and the derived values such as position follow only after
    // update.
    ScreenSize::classState().width = 1366;
    ScreenSize::classState().height = 768;
    ScreenSize::update();
    const double px = ScreenSize::position().x;
    ASSERT_GT(px, 0);
    record(0)->lectorName.clear();
    buildReady(0);
    auto container = controller->screenContainer();
    controller->setSnapshot();

    auto snap = controller->snapshot();
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->parent(), layer.get());
    EXPECT_EQ(layer->getChildIndex(snap.get()), layer->numChildren() - 1);
    // The picture covers the whole screen area, which begins px to the left of the story layer's
    // origin.
    EXPECT_DOUBLE_EQ(snap->x(), -px);
    ASSERT_TRUE(snap->bitmapData());
    EXPECT_EQ(snap->bitmapData()->width(), int(ScreenSize::scaledWidth()));
    EXPECT_EQ(snap->bitmapData()->height(), int(ScreenSize::scaledHeight()));
    EXPECT_EQ(snap->quality(), "low");
    // The screen's origin is drawn `px` pixels in: the background box covers (px, 0)-(px+40, 40).
    EXPECT_NE(snap->bitmapData()->getPixel32(int(px) + 20, 20) >> 24, 0u);
    // Shifting by 24 leaves the alpha byte. This point lies 10 pixels left of the background box,
    // where nothing was drawn, so it must be transparent.
    EXPECT_EQ(snap->bitmapData()->getPixel32(int(px) - 10, 20) >> 24, 0u);

    EXPECT_FALSE(controller->screen());
    EXPECT_FALSE(container->parent());
    EXPECT_EQ(controller->screenParent(), layer);  // the layer is kept for the snapshot
    EXPECT_TRUE(controller->snapshotMatrix());

    // The snapshot outlives the screen and keeps its layer; this second call is what takes it off
    // and lets go of the matrix.
    controller->dispose();
    EXPECT_FALSE(controller->snapshot());
    EXPECT_FALSE(controller->snapshotMatrix());
    EXPECT_EQ(layer->numChildren(), 0);
}

TEST_F(ScreenControllerTest, ASnapshotWithoutDisposalOnlyTakesTheScreenOff) {
    buildReady(3);
    // An explicit size replaces the scaled screen size. With false as the last argument the screen
    // object is kept, although its container leaves the layer and the record is frozen.
    controller->setSnapshot(100, 50, false);
    ASSERT_TRUE(controller->snapshot());
    EXPECT_EQ(controller->snapshot()->bitmapData()->width(), 100);
    EXPECT_EQ(controller->snapshot()->bitmapData()->height(), 50);
    EXPECT_TRUE(controller->screen());
    EXPECT_FALSE(controller->screenContainer()->parent());
    EXPECT_EQ(record(3)->state(), ScreenState::FROZEN);
}

TEST_F(ScreenControllerTest, SetSnapshotWithoutAScreenOnlyFreezes) {
    model.config->setScreenIndex(3);
    controller->init(model.config->currentScreen, layer, barLayer, 0);
    // After init and dispose the controller has a record but no screen, which is the case wanted
    // here: the state is written and no picture is made.
    controller->dispose();
    notices.clear();
    controller->setSnapshot();
    EXPECT_EQ(notices, std::vector<std::string>{ScreenState::FROZEN});
    EXPECT_FALSE(controller->snapshot());
    EXPECT_EQ(layer->numChildren(), 0);
}

// ---- stars ---------------------------------------------------------------------------------

TEST_F(ScreenControllerTest, AStarIsRecordedOnceWithItsSoundAndTheBarAnimation) {
    buildReady(3);
    auto bar = controller->starsBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->parent(), barLayer.get());
    EXPECT_DOUBLE_EQ(bar->y(), ScreenController::STARS_BAR_Y);
    ASSERT_TRUE(bar->slot(0));

    // The star's number and the slot in the bar are separate things: star 1 is recorded at index
    // 1, while the bar fills from the left and plays slot 0.
    StarEvent first(StarEvent::STAR_SELECTED, 1);
    bus.dispatchEvent(first);
    EXPECT_EQ(StarsParam::starsFound(), 1);
    EXPECT_EQ((*StarsParam::stars())[1], 1);
    runtime.runDue();
    EXPECT_EQ(played("star.mp3"), 1);
    EXPECT_TRUE(bar->slot(0)->isPlaying());
    // Frame 1 of a slot has a stop action, so the animation has to begin after it, at frame 2.
    EXPECT_EQ(bar->slot(0)->currentFrame(), 2);

    // Puts the slot back by hand, so that a second animation would be noticed. The repeated star
    // must leave count, sound and bar alone.
    bar->slot(0)->gotoAndStop(1);
    StarEvent again(StarEvent::STAR_SELECTED, 1);
    bus.dispatchEvent(again);
    runtime.runDue();
    EXPECT_EQ(played("star.mp3"), 1);
    EXPECT_FALSE(bar->slot(0)->isPlaying());
    EXPECT_EQ(StarsParam::classState().totalStarsFound, 1);

    // A new star while the bar is not in its layer still sounds.
    barLayer->removeChild(bar);
    StarEvent other(StarEvent::STAR_SELECTED, 2);
    bus.dispatchEvent(other);
    runtime.runDue();
    EXPECT_EQ(played("star.mp3"), 2);
    EXPECT_FALSE(bar->slot(1)->isPlaying());
}

TEST_F(ScreenControllerTest, TheStarBarShowsOnlyWhenTheRecordAsks) {
    struct Case {
        int stars;
        bool showStarsBar;
        bool shown;
    };
    // Both conditions are needed: a flag that is set with no stars shows nothing, nor do two stars
    // with the flag cleared.
    for (const Case& c : {Case{3, true, true}, Case{0, true, false}, Case{2, false, false}}) {
        SCOPED_TRACE(c.stars);
        // Builds a screen with a bar first, so the test also shows that its release empties the
        // bar layer before the next screen arrives.
        buildReady(3);  // the previous screen's bar stays until its release
        controller->dispose();
        EXPECT_EQ(barLayer->numChildren(), 0);
        ready = 0;
        record(6)->stars = c.stars;
        record(6)->showStarsBar = c.showStarsBar;
        buildReady(6);
        EXPECT_EQ(bool(controller->starsBar()), c.shown);
        EXPECT_EQ(barLayer->numChildren(), c.shown ? 1 : 0);
        controller->dispose();
        ready = 0;
    }
}

TEST_F(ScreenControllerTest, ResetShowsTheProgressAgain) {
    buildReady(3);
    StarEvent e(StarEvent::STAR_SELECTED, 0);
    bus.dispatchEvent(e);
    // Reset redraws the bar from the recorded progress and does not change that progress. A found
    // star puts the slot at its "found" label at once; after the record has been cleared the same
    // call takes it back to frame 1.
    controller->reset();
    EXPECT_EQ(controller->starsBar()->slot(0)->currentFrameLabel(), "found");
    StarsParam::reset();
    controller->reset();
    EXPECT_EQ(controller->starsBar()->slot(0)->currentFrame(), 1);
}

// ---- music and narration -------------------------------------------------------------------

TEST_F(ScreenControllerTest, MusicOfTheRecordAndAnEmptyNameStopsIt) {
    buildReady(3);
    controller->playMusic();
    runtime.advance(10);
    EXPECT_TRUE(musicPlaying("muzyka_1"));
    controller->dispose();
    // An empty name is a request for silence and not a request to leave the music alone: the track
    // of the previous screen ends.
    record(6)->musicName.clear();
    ready = 0;
    buildReady(6);
    controller->playMusic();
    runtime.advance(10);
    EXPECT_FALSE(musicPlaying("muzyka_1"));
}

TEST_F(ScreenControllerTest, FreezeStopsTheCharacterGroups) {
    buildReady(3);
    controller->start();
    // The sound is started in the group tovina, whose group attribute is "characters" in the sound
    // list. Freezing the screen must stop it, while nothing here asks the sound controller
    // directly.
    model.soundController->playSound("1", true, "tovina");
    runtime.advance(10);
    ASSERT_EQ(model.soundController->soundsPlaying().size(), 1u);
    controller->freeze();
    runtime.advance(10);
    EXPECT_TRUE(model.soundController->soundsPlaying().empty());
}

TEST_F(ScreenControllerTest, NarrationTiming) {
    struct Step {
        // Times are absolute within a case and must ascend, as the loop advances by the remaining
        // difference.
        double at;  // ms after the build
        std::function<void(ScreenController&)> act;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<double> starts;  // ms after the build
    };
    auto delayed = [](ScreenController& c) { c.playLector(nullptr, true); };
    auto now = [](ScreenController& c) { c.playLector(); };
    // The shell's deactivation and activation, with the screen frozen in between.
    auto away = [](ScreenController& c) {
        // The order matters: the pending narration is told of the background before the screen is
        // frozen, and on the way back the screen is restored before the narration may speak.
        DelayedNarration::toBackground();
        c.freeze();
    };
    auto back = [](ScreenController& c) {
        c.restore();
        DelayedNarration::toForeground();
    };
    // The delay is 750 ms. A second delayed call replaces the first: calls at 0 and 500 give one
    // start at 1250. Freezing alone does not stop the wait. One that falls due while the
    // application is away is held until the return, at 2000 in the table, while a return at 400
    // changes nothing and it starts at 750. Releasing the screen cancels it in either case.
    const Case cases[] = {
        {"delayed", {{0, delayed}}, {750}},
        {"at once", {{100, now}}, {100}},
        {"two delayed calls 500 ms apart", {{0, delayed}, {500, delayed}}, {1250}},
        {"kept through a freeze", {{0, delayed}, {300, [](ScreenController& c) { c.freeze(); }}}, {750}},
        {"cancelled by the release", {{0, delayed}, {300, [](ScreenController& c) { c.dispose(); }}}, {}},
        {"due in the background: at the return", {{0, delayed}, {300, away}, {2000, back}}, {2000}},
        {"back before it is due: on time", {{0, delayed}, {100, away}, {400, back}}, {750}},
        {"released while it waits",
         {{0, delayed}, {300, away}, {1000, [](ScreenController& c) { c.dispose(); }}, {2000, back}},
         {}},
        {"a delayed call after a freeze",
         {{0, [](ScreenController& c) { c.freeze(); }}, {10, delayed}},
         {760}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller->dispose();
        ready = 0;
        buildReady(3);
        controller->start();
        // Drops requests made while building and starting, so that the count below belongs to the
        // steps alone.
        narrations.clear();
        const double t0 = runtime.now();
        for (const Step& s : c.steps) {
            runtime.advance(t0 + s.at - runtime.now());
            s.act(*controller);
        }
        // Runs 1000 ms past the latest expected start, which brings out a narration that should
        // have been cancelled or is played twice.
        runtime.advance(t0 + 3000 - runtime.now());
        ASSERT_EQ(narrations.size(), c.starts.size());
        for (std::size_t i = 0; i < narrations.size(); ++i) {
            EXPECT_EQ(narrations[i].name, "03");
            EXPECT_DOUBLE_EQ(narrations[i].at - t0, c.starts[i]);
        }
    }
}

TEST_F(ScreenControllerTest, NarrationNames) {
    // The bus event plays at once; the demo screen narrates "demo"; no name plays nothing.
    buildReady(7);
    // The configuration text gives this slot "07"; the last screen's record nevertheless reads
    // "demo" once the configuration has been read.
    EXPECT_EQ(record(7)->lectorName, "demo");
    GameEvent play(GameEvent::PLAY_LECTOR);
    bus.dispatchEvent(play);
    ASSERT_EQ(narrations.size(), 1u);
    EXPECT_EQ(narrations[0].name, "demo");

    controller->dispose();
    record(6)->lectorName.clear();
    ready = 0;
    buildReady(6);
    // Neither the delayed nor the immediate form sends a request for an empty name, even after the
    // delay has passed.
    controller->playLector(nullptr, true);
    controller->playLector();
    runtime.advance(1000);
    EXPECT_EQ(narrations.size(), 1u);
}

TEST_F(ScreenControllerTest, TheNarratorClipGoesOnTopAtTheLeftEdge) {
    ScreenSize::classState().width = 1366;
    ScreenSize::classState().height = 768;
    ScreenSize::update();
    build(0);
    // The narrator clip exists as soon as init returns, before any child has been moved. The later
    // index check shows that it still ends above children that were added after it.
    auto lector = controller->lector();
    ASSERT_TRUE(lector);
    EXPECT_EQ(model.lectorController->screenClip(), lector);
    EXPECT_DOUBLE_EQ(lector->x(), ScreenSize::marginX() - ScreenSize::position().x);
    EXPECT_EQ(lector->currentLectorName, "00");
    ASSERT_GT(framesUntilReady(), 0);
    auto& box = *controller->screenContainer();
    EXPECT_EQ(box.getChildIndex(lector.get()), box.numChildren() - 1);

    // Emptying the name first makes the effect of the language event visible, since it writes the
    // same name again.
    lector->currentLectorName.clear();
    GameEvent lang(GameEvent::LANGUAGE_CHANGED);
    bus.dispatchEvent(lang);
    EXPECT_EQ(lector->currentLectorName, "00");

    controller->dispose();
    EXPECT_FALSE(controller->lector());
    // The clip is held by the test too, so releasing the pointer is not enough: the controller
    // must dispose of it and also take it out of the narration controller.
    EXPECT_TRUE(lector->disposed());
    EXPECT_FALSE(model.lectorController->screenClip());
}

TEST_F(ScreenControllerTest, NoNarratorClipWithoutAutoPlay) {
    record(3)->lectorAutoPlay = false;
    buildReady(3);
    EXPECT_FALSE(controller->lector());
    EXPECT_EQ(names(*controller->screenContainer()), std::vector<std::string>{"bg"});
    // The names helper leaves out the narrator clip, so the plain child count is needed to show
    // that none was added.
    EXPECT_EQ(controller->screenContainer()->numChildren(), 1);
}

// ---- extra assets --------------------------------------------------------------------------

class ExtraAssetsTest : public ScreenControllerTest {
  protected:
    // Writes the two assets on disk before any build. There is no file for "brak", which makes it
    // the failing one.
    ExtraAssetsTest() {
        auto dir = assets.path() / "assets/external/2";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "kot.tvm") << kAssetMovie;
        rt::BitmapData png(8, 8, true, 0xFFCC3300);
        EXPECT_TRUE(rt::savePng(png, (dir / "foto.png").string()));
        auto vo = record(2);
        // The two lists run in parallel: the first name goes with the first parameters, so "kot"
        // with "2/" and "tvm" is loaded from assets/external/2/kot.tvm.
        vo->toload = {"kot", "foto", "brak"};
        vo->toloadParams = {{"2/", "tvm", "", ""}, {"2/", "png", "", ""}, {"", "png", "", ""}};
        vo->lectorName.clear();
    }
};

TEST_F(ExtraAssetsTest, PlaceholdersTakeTheirAssetsAndAFailedOneStaysEmpty) {
    build(2);
    EXPECT_FALSE(controller->screen());  // made once the queue has completed
    ASSERT_TRUE(controller->assetsQueue());
    // Lets the loads finish. The screen object is made after that, so its placeholders find their
    // content when they are constructed.
    runtime.runDue();
    ASSERT_TRUE(controller->screen());
    EXPECT_TRUE(controller->assetsQueue()->failed("brak"));
    // Three placeholders move in three frames and the notice follows in the fourth. The failed
    // asset adds no delay.
    ASSERT_EQ(framesUntilReady(), 4);

    auto& box = *controller->screenContainer();
    auto kot = box.child<ExternalClip>("ex_kot");
    auto foto = box.child<ExternalClip>("ex_foto");
    auto brak = box.child<ExternalClip>("ex_brak");
    ASSERT_TRUE(kot && foto && brak);
    for (auto* clip : {kot.get(), foto.get(), brak.get()}) {
        EXPECT_FALSE(clip->mouseEnabled());
        EXPECT_FALSE(clip->mouseChildren());
    }
    ASSERT_EQ(kot->numChildren(), 1);
    auto content = std::dynamic_pointer_cast<rt::InteractiveObject>(kot->getChildAt(0));
    ASSERT_TRUE(content);
    // A loaded movie is placed in its clip directly, while a picture sits one level deeper in a
    // container of its own.
    EXPECT_EQ(content, controller->assetsQueue()->content("kot"));
    EXPECT_FALSE(content->mouseEnabled());
    ASSERT_EQ(foto->numChildren(), 1);
    auto wrapper = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(foto->getChildAt(0));
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->getChildAt(0), controller->assetsQueue()->content("foto"));
    EXPECT_EQ(brak->numChildren(), 0);

    controller->dispose();
    EXPECT_FALSE(controller->assetsQueue());
    // The content is still held here; disposal must have detached it from its placeholder.
    EXPECT_FALSE(content->parent());
}

TEST_F(ExtraAssetsTest, AssetAddressesTakeThePrefix) {
    // The prefix is shared state and is cleared again as soon as the loads have run, so it does
    // not reach other tests.
    ScreenController::classState().assetsURL = "pre/";
    build(2);
    runtime.runDue();
    ScreenController::classState().assetsURL.clear();
    int failed = 0;
    for (auto& r : log.of("trace"))
        failed += r.fields.value("msg", "").find("pre/assets/external/2/") != std::string::npos;
    // One trace line for each of the three assets. The third has an empty folder in its
    // parameters, yet its address also lies under external/2/, the number of the screen.
    EXPECT_EQ(failed, 3);
    EXPECT_EQ(framesUntilReady(), 4);  // every asset failed: the screen is built all the same
}

TEST_F(ExtraAssetsTest, AReleaseWhileLoadingBuildsNothing) {
    build(2);
    // The queue has not completed yet, so there is no screen object to release. Its completion
    // must not build one afterwards, which is why both time and frames are run on.
    controller->dispose();
    runtime.advance(100);
    runtime.runFrames(10);
    EXPECT_EQ(ready, 0);
    EXPECT_FALSE(controller->screen());
    EXPECT_EQ(layer->numChildren(), 0);
}

TEST_F(ExtraAssetsTest, WithoutAQueueThereIsNoContent) {
    EXPECT_FALSE(controller->getExternalContent("kot"));
    EXPECT_EQ(ExternalClipController::getInstance().screenController(), controller.get());
    // The shared clip controller knows the screen controller without keeping it alive: once this
    // last pointer goes, it reports none, and a clip made afterwards simply stays empty.
    controller.reset();
    EXPECT_FALSE(ExternalClipController::getInstance().screenController());
    auto clip = rt::makeNamed<ExternalClip>("ex_kot");
    EXPECT_EQ(clip->numChildren(), 0);
    // The asset name is what follows the underscore; a clip name without one gives an empty asset
    // name.
    EXPECT_EQ(ExternalClip::assetName("ex_kot"), "kot");
    EXPECT_EQ(ExternalClip::assetName("ex"), "");
}

// ---- the screen base class -----------------------------------------------------------------

TEST(ScreenCoreTest, HooksOfTheBaseClass) {
    rt::Runtime runtime(1024, 768, true);
    AppContext context;
    auto screen = rt::make<HookScreen>();
    // Until it is given a parent, a screen is its own.
    EXPECT_EQ(screen->parentNow(), screen.get());
    int onScreen = 0, onBus = 0;
    screen->addEventListener(ScreenEvent::INIT_COMPLETED, [&](rt::Event& e) {
        ++onScreen;
        EXPECT_FALSE(static_cast<ScreenEvent&>(e).vo);
    });
    GameDispatcher::getInstance().addEventListener(ScreenEvent::INIT_COMPLETED, [&](rt::Event&) { ++onBus; });
    // The notice is sent on the screen object itself and not on the shared bus, and it carries no
    // record.
    screen->sendInited();
    EXPECT_EQ(onScreen, 1);
    EXPECT_EQ(onBus, 0);
    {
        auto parent = rt::make<rt::Sprite>();
        // The screen does not own its parent. When the sprite is destroyed at the end of this
        // block, the screen reports null and not a stale address.
        screen->setScreenParent(parent.get());
        EXPECT_EQ(screen->parentNow(), parent.get());
    }
    EXPECT_FALSE(screen->parentNow());  // that container has gone
    screen->setScreenParent(screen.get());
    // What the screen holds in its set ends with its dispose.
    int heard = 0, queued = 0;
    auto& fc = FrameController::getInstance();
    fc.init(runtime.stage());
    // The bus listener and the queued call are held by the same set, so one disposal has to end
    // both.
    screen->subs().add(GameDispatcher::getInstance().listen("x", [&](rt::Event&) { ++heard; }));
    fc.nextFrame(screen->subs(), [&] { ++queued; });
    // The qualified call skips the reporting override and tests the base class alone.
    screen->ScreenCore::dispose();
    EXPECT_FALSE(screen->parentNow());
    rt::Event e("x");
    GameDispatcher::getInstance().dispatchEvent(e);
    // A frame has to pass, or the queued call would not have had its chance to run and its count
    // of 0 would prove nothing.
    runtime.stepFrame();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(queued, 0);
}

}  // namespace
