// The generated stand-in pack holds what the main road waits on, checked through the real loaders:
// the class space, the loading queue and the single loader, the configuration's own reader, the
// motion document parser and the recording audio backend.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/control/ScreenController.h"
#include "game/events/GameDispatcher.h"
#include "game/model/AppContext.h"
#include "game/model/EmbeddedConfig.h"
#include "game/model/GameModel.h"
#include "game/model/LanguageModel.h"
#include "game/model/ScreenSize.h"
#include "game/model/StarsParam.h"
#include "game/scenes/Catalogue.h"
#include "game/shell/controllers.h"
#include "game/utils/DeviceDetectUtils.h"
#include "game/view/ExternalClip.h"
#include "game/view/ProgramClasses.h"
#include "game/view/ScreenCore.h"
#include "game/view/buttons/TwoFrameButton.h"
#include "game/view/components/Cutscene.h"
#include "game/view/components/CutsceneInsect.h"
#include "game/view/components/LectorClipCore.h"
#include "game/view/components/NavigationContainer.h"
#include "game/view/components/ScreenIndex.h"
#include "game/view/components/Star.h"
#include "game/view/screens/credits/CreditsCore.h"
#include "game/vobjects/ConfigVO.h"
#include "runtime/core/runtime.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/loading.h"
#include "runtime/movie/movie_format.h"
#include "runtime/services/audio.h"
#include "runtime/services/device.h"
#include "runtime/services/platform.h"
#include "runtime/services/storage.h"
#include "runtime/tween/motion.h"
#include "support/pack.h"

namespace {

namespace fs = std::filesystem;
using tovina::ConfigVO;
using tovina::LanguageModel;

using pack_test::packRoot;

std::string movieFile(const std::string& stem) { return stem + "." + rt::kMovieExtension; }

// The screen roots the Android start-up takes by name, by slot (8 to 19 stay empty), and the
// frogs game.
const std::map<int, std::string> kScreenClasses = {
    {0, "GameScreen_00_i2"}, {1, "GameScreen_01_i2"},   {2, "GameScreen_02_i2"},
    {3, "GameScreen_03_i2"}, {4, "GameScreen_04_i2"},   {5, "GameScreen_05_i2"},
    {6, "GameScreen_06_i2"}, {7, "GameScreen_07_i2_d"}, {20, "GameScreen_20_i2_demo"}};
const char* const kFrogsClass = "GameScreen_02a_i2";

// The insects whose motion documents the edition ships, with the length of their first motion at
// 30 and at 60 frames per second.
struct Insect {
    const char* name;
    int frames30, frames60;
};
const Insect kInsects[] = {{"01_mucha", 282, 600}, {"02_mucha2", 205, 409}, {"03_patyczak", 282, 564},
                           {"04_cma", 142, 284},   {"05_zuk", 205, 410},    {"06_slimak", 348, 696},
                           {"07_motyl", 194, 388}};

// The mini-games' tables and their roots; the clips of the first two (banners, characters, cracks,
// the bear) are made by code from the library, as symbols of their own class name.
const std::map<std::string, std::string> kMiniGameRoots = {{"tictactoe.clips", "GameScreen_02b_i2"},
                                                           {"dome.clips", "GameScreen_17_i2"},
                                                           {"showcase.clips", "Showcase"}};
const std::set<std::string> kMadeByCode = {"tictactoe.clips", "dome.clips"};

// The screen root whose artwork places a catalogue row's class: the screen of its table (the
// insects of screen 2's table stand on the frogs game), or a layer row's screen column.
std::string screenRootOf(const tovina::ClipRow& row) {
    if (auto game = kMiniGameRoots.find(row.file); game != kMiniGameRoots.end()) return game->second;
    std::string nn = row.screen;
    if (nn.empty() && row.file.rfind("screen_", 0) == 0) nn = row.file.substr(7, row.file.find('.') - 7);
    if (row.className.rfind("s2a_", 0) == 0 || row.file == "frogs.clips") return kFrogsClass;
    auto it = kScreenClasses.find(nn.empty() ? -1 : std::stoi(nn));
    return it == kScreenClasses.end() ? "" : it->second;
}

class PackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = packRoot();
        ASSERT_TRUE(pack_test::packIsBuilt());
        platform.storage = rt::makeMemoryStorage();
        rt::DeviceOptions device;
        device.facts = *rt::deviceFactsFor("android");
        platform.device = rt::makeDevice(device);
        audio = rt::makeRecordingAudio(root);
        platform.audio = audio;
        platform.assetRoot = root;
        rt::Platform::install(&platform);
        installed = true;
        sink = rt::Trace::addSink([this](const std::string& kind, const nlohmann::json& f) {
            if (kind == "trace") traces.push_back(f.value("msg", ""));
        });
        context = std::make_unique<tovina::AppContext>();
        tovina::DeviceDetectUtils::detect();  // an Android device: the slow namespace is in force

        std::string error;
        document = tovina::ConfigVO::parseDocument(tovina::EmbeddedConfig::text(), &error);
        ASSERT_TRUE(document) << error;
        config = std::make_shared<ConfigVO>();
        config->screenCount = 21;
        config->init(document->root());
        for (auto& t : traces) ASSERT_EQ(t.find("CONFIG:"), std::string::npos) << t;

        rt::LoadQueue q(&space);
        bool complete = false;
        q.onComplete = [&] { complete = true; };
        q.onError = [&](const std::string& n, const std::string& e) { ADD_FAILURE() << n << ": " << e; };
        q.addMovie("all_demo", "assets/" + movieFile("all_demo"));
        q.start();
        runtime.runDue();
        ASSERT_TRUE(complete);
    }
    void TearDown() override {
        context.reset();
        if (sink) rt::Trace::removeSink(sink);
        if (installed) rt::Platform::install(nullptr);
    }

    const rt::SymbolData& symbol(const std::string& name) {
        static const rt::SymbolData none;
        const rt::SymbolData* s = space.symbol(name);
        EXPECT_TRUE(s) << "no symbol \"" << name << "\" in all_demo";
        return s ? *s : none;
    }
    const rt::Timeline& timeline(const std::string& name) {
        static const rt::Timeline none;
        const rt::SymbolData& s = symbol(name);
        return s.timeline ? *s.timeline : none;
    }
    // The placement of a child of that name on frame 1 (nullptr when none).
    const rt::Placement* childAtFrameOne(const std::string& owner, const std::string& name) {
        for (const rt::Placement& p : timeline(owner).placements)
            if (p.name == name && p.firstFrame == 1) return &p;
        return nullptr;
    }
    // Walks the placements under `owner`, on every frame, depth first.
    void walk(const std::string& owner, const std::function<void(const rt::Placement&)>& visit,
              std::set<std::string>* seen = nullptr) {
        std::set<std::string> own;
        if (!seen) seen = &own;
        if (!seen->insert(owner).second) return;
        const rt::SymbolData* s = space.symbol(owner);
        if (!s || !s->timeline) return;
        for (const rt::Placement& p : s->timeline->placements) {
            visit(p);
            walk(p.symbol, visit, seen);
        }
        seen->erase(owner);
    }
    std::string classOf(const std::string& symbolName) {
        const rt::SymbolData* s = space.symbol(symbolName);
        return s ? s->className : "";
    }
    bool hasLabel(const std::string& owner, const std::string& label) {
        for (const rt::FrameLabel& l : timeline(owner).labels)
            if (l.name == label) return true;
        return false;
    }

    // Loads one file the way the flows do and reports whether it came.
    std::shared_ptr<rt::DisplayObject> loadMovie(const std::string& rel, std::string* error = nullptr) {
        rt::Loader loader(&space);
        bool done = false, failed = false;
        loader.onComplete = [&] { done = true; };
        loader.onError = [&](const std::string& e) {
            failed = true;
            if (error) *error = e;
        };
        loader.loadMovie(rel);
        runtime.runDue();
        if (!done || failed) return nullptr;
        return loader.content();
    }
    bool loadImage(const std::string& rel, int* width = nullptr,
                   std::shared_ptr<rt::BitmapData>* pixels = nullptr) {
        rt::LoadQueue q(&space);
        bool complete = false;
        q.onComplete = [&] { complete = true; };
        q.addImage("picture", rel);
        q.start();
        runtime.runDue();
        if (!complete || !q.loaded("picture")) return false;
        if (width) *width = q.bitmapData("picture")->width();
        if (pixels) *pixels = q.bitmapData("picture");
        return true;
    }
    // Every file the sound may play in both languages, through the configuration's own records.
    std::vector<std::string> soundFiles(const std::string& group, const std::string& name) {
        std::vector<std::string> out;
        auto vo = config->getSoundVO(group, name);
        if (!vo) return out;
        auto& lm = LanguageModel::getInstance();
        for (auto& lang : {LanguageModel::LANGUAGE_PL, LanguageModel::LANGUAGE_EN}) {
            lm.language = lang;
            std::size_t variants = 1;
            for (auto& list : vo->urls)
                if (list) variants = std::max(variants, list->size());
            for (std::size_t i = 0; i < variants; ++i)
                out.push_back(config->soundFolderURL + vo->nextFullURL());
        }
        lm.language = LanguageModel::LANGUAGE_PL;
        return out;
    }
    double soundLength(const std::string& url) {
        auto s = audio->load(url);
        runtime.runDue();
        return s->loaded() ? s->length() : 0;
    }
    std::vector<std::string> narrations() {
        std::vector<std::string> out{"demo"};  // screen 7 of the short edition reads "demo"
        for (auto& s : config->screens) {
            if (!s->lectorName.empty()) out.push_back(s->lectorName);
            if (s->cutscene && !s->cutscene->lectorName.empty()) out.push_back(s->cutscene->lectorName);
        }
        return out;
    }

    // Builds each screen of the edition as the shell does (the screen controller over the class
    // space, with the record's extra assets) and hands it over once it is ready.
    void forEachBuiltScreen(const std::function<void(int slot, tovina::ScreenController&)>& check) {
        using namespace tovina;
        ProgramClasses::registerAll();
        ScreenSize::update();
        GameModel& model = GameModel::getInstance();
        GameDispatcher& bus = GameDispatcher::getInstance();
        model.config = config;
        std::vector<ClassRef> list(21);
        for (auto& [slot, name] : kScreenClasses) list[std::size_t(slot)] = GameModel::classByName(name);
        model.setScreensList(list);
        rt::Stage& stage = runtime.stage();
        shell_test::wireControllers(model, bus, stage);
        {
            auto layer = rt::make<rt::Sprite>(), bar = rt::make<rt::Sprite>();
            stage.addChild(layer);
            stage.addChild(bar);
            auto controller = std::make_shared<ScreenController>(bus);
            for (auto& [slot, name] : kScreenClasses) {
                SCOPED_TRACE(name);
                config->setScreenIndex(slot);
                StarsParam::classState().currentID = slot;
                int ready = 0;
                controller->onScreenReady = [&] { ++ready; };
                controller->init(config->currentScreen, layer, bar, 0);
                for (int frame = 0; frame < 120 && !ready; ++frame) {
                    runtime.runDue();
                    runtime.stepFrame();
                }
                EXPECT_EQ(ready, 1);
                if (ready) check(slot, *controller);
                controller->dispose();
            }
            controller.reset();
        }
        model.accController.reset();
        model.lectorController.reset();
        model.soundController.reset();
    }

    rt::Runtime runtime{1024, 768, true};
    std::string root;
    rt::Platform platform;
    std::shared_ptr<rt::Audio> audio;
    bool installed = false;
    int sink = 0;
    std::vector<std::string> traces;
    std::unique_ptr<tovina::AppContext> context;
    rt::ClassSpace space;
    std::unique_ptr<rt::xml::Document> document;
    std::shared_ptr<ConfigVO> config;
};

TEST_F(PackTest, TheClassMovieHoldsEveryScreenRootAndTheLibrarySymbols) {
    for (auto& [slot, name] : kScreenClasses) {
        EXPECT_TRUE(space.hasClass(name)) << "slot " << slot << ": " << name;
        EXPECT_EQ(symbol(name).kind, rt::SymbolKind::Clip) << name;
    }
    EXPECT_TRUE(space.hasClass(kFrogsClass));

    // The symbols the narration, the stars, the cutscene and the start-up make by name.
    for (const char* name : {"LectorClip", "StarsBar", "TheStarButton", "CutsceneKurtyna", "TheCutsceneBlink",
                             "IntroSplash", "FPSEqualizer", "s2_banka_szczur", "s2_banka"})
        EXPECT_TRUE(space.hasClass(name)) << name;
    // The artwork of the navigation bar and the index, at the sizes their code lays out.
    struct Art {
        const char* name;
        double width, height;
    };
    for (const Art& a : {Art{"NextBTN", 96, 96}, Art{"ThumbsBTN", 96, 96}, Art{"MiniBTN", 60, 30},
                         Art{"IndexMarker", 64, 64}, Art{"IndexStars", 80, 39}}) {
        auto made = space.instantiate(a.name);
        ASSERT_TRUE(made) << a.name;
        EXPECT_NEAR(made->width(), a.width, 0.5) << a.name;
        EXPECT_NEAR(made->height(), a.height, 0.5) << a.name;
    }
    EXPECT_EQ(symbol("LectorClip").className, "LectorClip");
    EXPECT_GE(timeline("TheCutsceneBlink").totalFrames, 20);  // its frame 20 removes it

    // The star button idles on frames 1 to 30 and vanishes from "remove" to frame 46.
    const rt::Timeline& button = timeline("TheStarButton");
    EXPECT_EQ(button.totalFrames, 46);
    ASSERT_TRUE(hasLabel("TheStarButton", "remove"));
    for (auto& l : button.labels) {
        if (l.name == "remove") {
            EXPECT_GT(l.frame, 30);
        }
    }

    // The star bar: three slots, each with its rest after the finding animation.
    for (const char* slot : {"s0", "s1", "s2"}) {
        const rt::Placement* p = childAtFrameOne("StarsBar", slot);
        ASSERT_TRUE(p) << slot;
        EXPECT_TRUE(hasLabel(p->symbol, "found")) << slot;
        EXPECT_GE(timeline(p->symbol).totalFrames, 2) << slot;
    }
    // A bubble of screen 2: the rat below the bubble picture.
    ASSERT_TRUE(childAtFrameOne("s2_banka_szczur", "szczur_mc"));
    ASSERT_TRUE(childAtFrameOne("s2_banka_szczur", "banka_mc"));
    EXPECT_LT(childAtFrameOne("s2_banka_szczur", "szczur_mc")->depth,
              childAtFrameOne("s2_banka_szczur", "banka_mc")->depth);
}

// The two-state buttons say what each frame means, with one sign for "on" and one for "off": the
// music and narration buttons on frame 1 (on) and frame 2 (off), the language buttons on frame 2
// (the current language) with the "on" sign.
TEST_F(PackTest, TwoStateButtonsMarkWhatEachFrameMeans) {
    // The text a frame shows that the other frame does not.
    auto markOf = [&](const std::string& button, int frame) {
        std::string mark;
        for (const rt::Placement& p : timeline(button).placements) {
            const bool here = p.firstFrame <= frame && frame <= p.lastFrame;
            const bool there = p.firstFrame <= 3 - frame && 3 - frame <= p.lastFrame;
            if (here && !there && symbol(p.symbol).kind == rt::SymbolKind::Text)
                mark += symbol(p.symbol).text.content;
        }
        return mark;
    };
    const std::string on = markOf("MusicButton", 1), off = markOf("MusicButton", 2);
    EXPECT_FALSE(on.empty()) << "music on shows no mark";
    EXPECT_FALSE(off.empty()) << "music off shows no mark";
    EXPECT_NE(on, off);
    EXPECT_EQ(markOf("LectorButton", 1), on);
    EXPECT_EQ(markOf("LectorButton", 2), off);
    for (const char* language : {"NavLangPl", "NavLangEn"}) {
        EXPECT_EQ(markOf(language, 2), on) << language << ": the current language";
        EXPECT_EQ(markOf(language, 1), "") << language << ": the other language";
    }
}

TEST_F(PackTest, ChildrenThatScreenCodeAndTheConfigurationNameExist) {
    // Paths of instance names from the screen root, as the screen classes reach them.
    struct Case {
        const char* screen;
        std::vector<std::string> path;
    };
    const Case cases[] = {
        {"GameScreen_00_i2", {"warstwa_09", "latarnia_btn"}},
        {"GameScreen_00_i2", {"warstwa_10"}},
        {"GameScreen_01_i2", {"domek", "szczur_mc"}},
        {"GameScreen_01_i2", {"domek", "e_1"}},
        {"GameScreen_01_i2", {"domek", "e_2"}},
        {"GameScreen_01_i2", {"domek", "e_3"}},
        {"GameScreen_01_i2", {"domek", "e_4"}},
        {"GameScreen_02_i2", {"game1_btn"}},
        {"GameScreen_02_i2", {"game2_btn"}},
        {"GameScreen_02_i2", {"warstwa_banki"}},
        {"GameScreen_03_i2", {"bg"}},
        {"GameScreen_03_i2", {"night_btn"}},
        {"GameScreen_03_i2", {"day_btn"}},
        {"GameScreen_07_i2_d", {"warstwa_02", "motyl", "s2"}},
        {"GameScreen_20_i2_demo", {"kurtyna", "ukryc_mis"}},
        {kFrogsClass, {"play_btn"}},
    };
    for (const Case& c : cases) {
        std::string owner = c.screen, where = c.screen;
        for (const std::string& name : c.path) {
            where += "/" + name;
            const rt::Placement* p = childAtFrameOne(owner, name);
            ASSERT_TRUE(p) << where;
            owner = p->symbol;
        }
    }
    for (int k = 1; k <= 8; ++k) EXPECT_TRUE(childAtFrameOne(kFrogsClass, "frog_" + std::to_string(k))) << k;
    for (const char* name :
         {"kurtyna", "chmury", "warstwa_1", "warstwa_3", "warstwa_3b", "warstwa_4", "warstwa_5", "warstwa_6"})
        EXPECT_TRUE(childAtFrameOne("GameScreen_20_i2_demo", name)) << name;

    // Two-frame children: the lighting of the title screen, the disabled look of tic-tac-toe,
    // night and day on screen 3, the rat behind one of four doors.
    EXPECT_EQ(timeline(childAtFrameOne("GameScreen_00_i2", "warstwa_10")->symbol).totalFrames, 2);
    EXPECT_EQ(timeline(childAtFrameOne("GameScreen_02_i2", "game2_btn")->symbol).totalFrames, 2);
    for (const char* layer : {"bg", "warstwa_01", "warstwa_02", "warstwa_03"}) {
        const rt::Placement* p = childAtFrameOne("GameScreen_03_i2", layer);
        ASSERT_TRUE(p) << layer;
        // The layer's class, or the base kind of its catalogue class.
        const tovina::ClipRow* row = tovina::Catalogue::row(classOf(p->symbol));
        EXPECT_EQ(row ? row->baseKind : classOf(p->symbol), "TwoStateLayer_03") << layer;
        EXPECT_EQ(timeline(p->symbol).totalFrames, 2) << layer;
        // By day it shows something else than by night: a placement of one frame only.
        bool changes = false;
        for (const rt::Placement& q : timeline(p->symbol).placements)
            changes = changes || (q.firstFrame <= 1 && q.lastFrame == 1) || q.firstFrame == 2;
        EXPECT_TRUE(changes) << layer << " looks the same by day and by night";
    }
    EXPECT_EQ(
        timeline(childAtFrameOne(childAtFrameOne("GameScreen_01_i2", "domek")->symbol, "szczur_mc")->symbol)
            .totalFrames,
        4);

    // The parallax layers and the excluded elements of every screen record.
    for (auto& [slot, name] : kScreenClasses) {
        auto& vo = config->screens.at(slot);
        for (auto& layer : vo->layers)
            EXPECT_TRUE(childAtFrameOne(name, layer->clipName)) << name << ": layer " << layer->clipName;
        std::function<void(const std::string&, const std::vector<tovina::ScreenVO::ExcludeElement>&)>
            excluded =
                [&](const std::string& owner, const std::vector<tovina::ScreenVO::ExcludeElement>& list) {
                    for (auto& e : list) {
                        const rt::Placement* p = childAtFrameOne(owner, e.name);
                        EXPECT_TRUE(p) << name << ": excluded " << e.name;
                        if (p) excluded(p->symbol, e.children);
                    }
                };
        excluded(name, vo->exclude);
    }
    EXPECT_FALSE(config->screens.at(1)->exclude.empty());  // the slow devices leave out screen 1's leaves
}

TEST_F(PackTest, EveryStarTheConfigurationCountsCanBeFound) {
    // Screen 2's star 0 rides its bubbles and its star 2 is the frogs game's; the classes that give
    // them are the pack's bubble and frogs root. Tic-tac-toe cannot be opened in this edition, so
    // star 1 there is a demo-only star of the artwork.
    EXPECT_EQ(classOf("s2_banka_szczur"), "Banka_02");
    EXPECT_EQ(classOf(kFrogsClass), "Frogs");
    for (auto& [slot, name] : kScreenClasses) {
        std::set<int> ids;
        if (slot == 2) ids = {0, 2};
        walk(name, [&](const rt::Placement& p) {
            if (classOf(p.symbol) != "Star") return;
            // The star's number is the second character of its instance name.
            ASSERT_GE(p.name.size(), 2u) << name;
            ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(p.name[1]))) << name << ": " << p.name;
            const int id = p.name[1] - '0';
            if (slot == 2) {
                EXPECT_EQ(id, 1) << name << ": " << p.name << " stands in for a bubble's or the frogs' star";
                EXPECT_NE(p.name.find("demo"), std::string::npos) << name << ": " << p.name;
            }
            ids.insert(id);
        });
        const int stars = config->screens.at(slot)->stars;
        EXPECT_LE(stars, 3) << name;
        for (int id = 0; id < stars; ++id) EXPECT_TRUE(ids.count(id)) << name << ": star " << id;
        for (int id : ids) EXPECT_LT(id, stars) << name << ": a star beyond the screen's table";
    }

    // The slots without a class, and the bonus screen, say so in the document itself.
    auto records = document->root().child("screens").children("screen");
    ASSERT_EQ(records.size(), 21u);
    for (int i = 8; i <= 20; ++i) {
        auto stars = records[i].attribute("stars");
        ASSERT_TRUE(stars) << "screen " << i;
        EXPECT_EQ(*stars, "0") << "screen " << i;
    }
}

TEST_F(PackTest, ExtraScreenAssetsLoadAndFillTheirPlaceholders) {
    for (auto& [slot, name] : kScreenClasses) {
        auto& vo = config->screens.at(slot);
        std::set<std::string> assets(vo->toload.begin(), vo->toload.end());
        // Each placeholder (its instance name without the first three characters) has its asset.
        walk(name, [&](const rt::Placement& p) {
            if (classOf(p.symbol) != "ExternalClip") return;
            ASSERT_GT(p.name.size(), 3u) << name;
            EXPECT_TRUE(assets.count(p.name.substr(3))) << name << ": " << p.name << " has no asset to show";
        });
        // And every asset the record lists loads as the screen controller loads it.
        rt::LoadQueue q(&space);
        bool complete = false;
        q.onComplete = [&] { complete = true; };
        for (std::size_t i = 0; i < vo->toload.size(); ++i) {
            auto& lp = vo->toloadParams.at(i);
            std::string path = "assets/external/" + lp.url + vo->toload[i] + "." + lp.type;
            if (lp.type == rt::kMovieExtension)
                q.addMovie(vo->toload[i], path);
            else
                q.addImage(vo->toload[i], path);
        }
        q.start();
        runtime.runDue();
        ASSERT_TRUE(complete || vo->toload.empty()) << name;
        for (auto& item : vo->toload) {
            EXPECT_TRUE(q.loaded(item)) << name << ": " << item << ": " << q.error(item);
            EXPECT_TRUE(q.content(item)) << name << ": " << item;
        }
    }
}

// The narrator clip: a frame per narration and language, its text the stand-in of what the
// narrator reads there, in that frame's language, with nothing of the frame's own name in it and
// every placeholder filled in: a screen's narration names its record, a cutscene's also the next.
TEST_F(PackTest, TheNarratorClipHasAFramePerNarrationAndLanguage) {
    const rt::Timeline& clip = timeline("LectorClip");
    std::map<std::string, std::string> textOf;  // by label
    for (const std::string& n : narrations()) {
        std::vector<std::string> texts;
        for (const std::string& label : {"s" + n, "s" + n + "_en"}) {
            int frame = 0;
            for (auto& l : clip.labels)
                if (l.name == label) frame = l.frame;
            ASSERT_GT(frame, 0) << label;
            // Child 0 of the frame is the text.
            const rt::Placement* first = nullptr;
            for (const rt::Placement& p : clip.placements)
                if (p.firstFrame <= frame && frame <= p.lastFrame && (!first || p.depth < first->depth))
                    first = &p;
            ASSERT_TRUE(first) << label;
            EXPECT_EQ(classOf(first->symbol), "LectorText") << label;
            std::string text;
            for (const rt::Placement& p : timeline(first->symbol).placements)
                if (symbol(p.symbol).kind == rt::SymbolKind::Text) text += symbol(p.symbol).text.content;
            EXPECT_FALSE(text.empty()) << label;
            EXPECT_EQ(text.find(label), std::string::npos) << label << ": " << text;
            EXPECT_EQ(text.find('['), std::string::npos) << label << ": " << text;
            EXPECT_EQ(text.find('{'), std::string::npos) << label << ": " << text;
            texts.push_back(text);
            textOf[label] = text;
        }
        EXPECT_NE(texts[0], texts[1]) << n << ": the same text in both languages";
    }

    // The whole numbers in a text.
    auto numbersIn = [](const std::string& text) {
        std::set<int> out;
        for (std::size_t i = 0; i < text.size();) {
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
            out.insert(std::stoi(text.substr(i, end - i)));
            i = end;
        }
        return out;
    };
    // A narration takes the text of its kind unless edition.json gives it one of its own; the first
    // record that names it gives the numbers.
    std::ifstream in(pack_test::sourceRoot() + "/assets/pack/edition.json");
    const nlohmann::json edition = nlohmann::json::parse(in);
    const nlohmann::json own = edition.at("narration").value("names", nlohmann::json::object());
    std::set<std::string> seen;
    bool checked = false;
    for (const auto& s : config->screens) {
        const int id = s->id();
        const std::string cutscene = s->cutscene ? s->cutscene->lectorName : std::string();
        for (const auto& [name, numbers] :
             {std::pair<std::string, std::vector<int>>{s->lectorName, {id}}, {cutscene, {id, id + 1}}}) {
            if (name.empty() || !seen.insert(name).second || own.contains(name)) continue;
            for (const std::string& label : {"s" + name, "s" + name + "_en"}) {
                const std::set<int> found = numbersIn(textOf[label]);
                for (int number : numbers)
                    EXPECT_TRUE(found.count(number))
                        << label << " names no " << number << ": " << textOf[label];
                checked = true;
            }
        }
    }
    EXPECT_TRUE(checked) << "no narration takes the text of its kind";
}

TEST_F(PackTest, EverySoundTheFlowsRequestIsConfiguredAndDecodes) {
    struct Request {
        std::string group, name;
    };
    std::vector<Request> requests = {{"default", "intro"},       {"default", "star"},
                                     {"default", "rece_pokaz"},  {"default", "rece_zacisk"},
                                     {"default", "rece_chowaj"}, {"default", "przycisk_cutscenka"},
                                     {"default", "przycisk"}};
    for (int i = 0; i < 7; ++i) requests.push_back({"insects", std::to_string(i) + "c"});
    // The screens' own: the start button, the title, the bubbles, the frogs game's feedback.
    for (const char* n : {"00_start", "pop", "error", "victory"}) requests.push_back({"default", n});
    requests.push_back({"lector", "00"});
    requests.push_back({"feedbacks", "good"});
    for (const std::string& n : narrations()) requests.push_back({"lector", n});
    for (auto& s : config->screens) {
        if (!s->musicName.empty()) requests.push_back({"music", s->musicName});
        if (s->cutscene && !s->cutscene->musicName.empty())
            requests.push_back({"music", s->cutscene->musicName});
    }
    for (auto& r : requests) EXPECT_TRUE(config->getSoundVO(r.group, r.name)) << r.group << "/" << r.name;

    // Every file of every configured sound, in both languages, decodes to a tone of some length.
    for (auto& [group, g] : config->soundGroups)
        for (auto& s : g->sounds)
            for (const std::string& url : soundFiles(group, s->name))
                EXPECT_GT(soundLength(url), 100) << group << "/" << s->name << ": " << url;

    // The narration is long enough to be heard after its delay; music long enough to loop.
    for (const std::string& url : soundFiles("lector", "01")) EXPECT_GE(soundLength(url), 1000) << url;
    for (const std::string& url : soundFiles("music", "muzyka_01")) EXPECT_GE(soundLength(url), 2000) << url;
    // A frog's note lasts as long as a demonstrated note sings, and loops while a frog is held.
    for (int n = 1; n <= 8; ++n) {
        const std::string name = "frogs_" + std::to_string(n);
        auto vo = config->getSoundVO("frogs", name);
        ASSERT_TRUE(vo) << name;
        EXPECT_GT(vo->params.loops, 0) << name;
        for (const std::string& url : soundFiles("frogs", name)) EXPECT_GE(soundLength(url), 1000) << url;
    }
}

TEST_F(PackTest, CutsceneFilesLoad) {
    const int hands = static_cast<int>(config->handClipURLs.size());
    ASSERT_GT(hands, 0);
    auto& lm = LanguageModel::getInstance();
    for (auto& s : config->screens) {
        ASSERT_TRUE(s->cutscene) << s->id();
        const int h = s->cutscene->handsImageID;
        ASSERT_TRUE(h >= 0 && h < hands) << "screen " << s->id() << ": handsID " << h;
        EXPECT_FALSE(config->handClipURLs[h].empty()) << "screen " << s->id();
        for (auto& lang : {LanguageModel::LANGUAGE_PL, LanguageModel::LANGUAGE_EN}) {
            lm.language = lang;
            std::string url = s->cutscene->imageURL();
            ASSERT_FALSE(url.empty()) << "screen " << s->id();
            EXPECT_TRUE(loadImage(url)) << url;
        }
    }
    lm.language = LanguageModel::LANGUAGE_PL;

    // The hands: frame 1 open, frame 2 gripping.
    for (int id = 0; id < hands; ++id) {
        std::string error;
        auto clip = std::dynamic_pointer_cast<rt::MovieClip>(
            loadMovie("assets/cutscenes/" + config->handClipURLs[id], &error));
        ASSERT_TRUE(clip) << "hands " << id << ": " << error;
        EXPECT_GE(clip->totalFrames(), 2) << "hands " << id;
    }

    // The insects of every cutscene record: a clip (frame 1 moving, frame 2 held) and a motion
    // document per frame rate; the first seven with the lengths the shipped documents have.
    const int records = std::min(static_cast<int>(config->screens.size()), tovina::Cutscene::INSECTS_COUNT);
    for (int i = 0; i < records; ++i) {
        const std::string name = tovina::Cutscene::INSECTS_NAMES[i];
        const Insect* shipped = nullptr;
        for (const Insect& in : kInsects)
            if (name == in.name) shipped = &in;
        for (int rate : {30, 60}) {
            std::string stem = "assets/motion/insekt_" + name + "_" + std::to_string(rate);
            std::string error;
            auto clip = std::dynamic_pointer_cast<rt::MovieClip>(loadMovie(movieFile(stem), &error));
            ASSERT_TRUE(clip) << "cutscene " << i << ": " << stem << ": " << error;
            EXPECT_GE(clip->totalFrames(), 2) << stem;

            rt::TextLoader text(root);
            std::string doc;
            text.onComplete = [&](const std::string& t) { doc = t; };
            text.load(stem + ".xml");
            runtime.runDue();
            ASSERT_TRUE(text.loaded()) << "cutscene " << i << ": " << stem;
            rt::MotionParseResult parsed = rt::parseMotionDocument(doc);
            ASSERT_TRUE(parsed) << stem << ": " << parsed.error;
            ASSERT_FALSE(parsed.document->motions.empty()) << stem;
            if (shipped) {
                EXPECT_EQ(parsed.document->motions.front().duration,
                          rate == 30 ? shipped->frames30 : shipped->frames60)
                    << stem;
            }
        }
    }
}

// Every file that the configuration names, and every file the book's classes name beside it, is in
// the pack, walked the way the book reaches them: each record's cutscene picture in both languages,
// its hands and its insect at both frame rates, each screen's extra assets, every file of every
// sound in both languages, the index pictures, the side covers and the credits' pictures.
TEST_F(PackTest, EveryFileTheConfigurationAndTheClassesNameIsInThePack) {
    std::vector<std::pair<std::string, std::string>> files;  // (who names it, the file)
    auto& lm = LanguageModel::getInstance();
    for (std::size_t i = 0; i < config->screens.size(); ++i) {
        const auto& s = config->screens[i];
        const std::string who = "screen record " + std::to_string(i);
        ASSERT_TRUE(s->cutscene) << who;
        for (auto& lang : {LanguageModel::LANGUAGE_PL, LanguageModel::LANGUAGE_EN}) {
            lm.language = lang;
            files.emplace_back(who + " (" + lang->locale + ")", s->cutscene->imageURL());
        }
        const int h = s->cutscene->handsImageID;
        if (h >= 0 && h < static_cast<int>(config->handClipURLs.size()))
            files.emplace_back(who + " hands", tovina::Cutscene::HANDS_FOLDER + config->handClipURLs[h]);
        if (static_cast<int>(i) < tovina::Cutscene::INSECTS_COUNT)
            for (int rate : {30, 60}) {
                const std::string stem = std::string(tovina::CutsceneInsect::FOLDER) + "insekt_" +
                                         tovina::Cutscene::INSECTS_NAMES[i] + "_" + std::to_string(rate);
                files.emplace_back(who + " insect", movieFile(stem));
                files.emplace_back(who + " insect", stem + ".xml");
            }
        for (std::size_t k = 0; k < s->toload.size(); ++k) {
            auto& lp = s->toloadParams.at(k);
            files.emplace_back(who + " extra asset",
                               "assets/external/" + lp.url + s->toload[k] + "." + lp.type);
        }
    }
    lm.language = LanguageModel::LANGUAGE_PL;
    for (auto& [group, g] : config->soundGroups)
        for (auto& s : g->sounds)
            for (const std::string& url : soundFiles(group, s->name))
                files.emplace_back("sound " + group + "/" + s->name, url);
    for (const char* url :
         {tovina::ScreenIndex::URL_BLOCKED, tovina::ScreenIndex::URL_UNBLOCKED,
          tovina::NavigationContainer::MARGIN_LEFT_URL, tovina::NavigationContainer::MARGIN_RIGHT_URL})
        files.emplace_back("the shell", url);
    auto credits = rt::make<tovina::CreditsCore>();
    for (const char* locale : {LanguageModel::PL, LanguageModel::EN})
        for (const char* device : {"", "_iphone3"})
            files.emplace_back("the credits", credits->url_credits + "_" + locale + device + ".png");
    files.emplace_back("the credits", credits->url_background);
    files.emplace_back("the credits", credits->url_top);

    for (auto& [who, rel] : files) {
        ASSERT_FALSE(rel.empty()) << who << " names no file";
        std::error_code ec;
        EXPECT_TRUE(fs::is_regular_file(fs::path(root) / rel, ec))
            << who << ": " << rel << " is not in the pack";
    }
}

// The index pictures: 1152 by 768, labelled for both languages, and alike but for the bonus tile,
// which shows in colour in both (the bonus screen always opens; only its decorations wait for
// every star) and says in each which of the two it is.
TEST_F(PackTest, TheIndexPicturesServeBothLanguagesAndDifferOnlyInTheOpenBonusTile) {
    using tovina::ScreenIndex;
    // The bonus area in the picture's pixels: its left edge lies 64 pixels left of the design area.
    const rt::Rect bonus = ScreenIndex::BONUS_RECT;
    const int bx = int(bonus.x) + 64, by = int(bonus.y);
    std::shared_ptr<rt::BitmapData> pictures[2];
    const char* urls[2] = {ScreenIndex::URL_BLOCKED, ScreenIndex::URL_UNBLOCKED};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(loadImage(urls[i], nullptr, &pictures[i])) << urls[i];
        EXPECT_EQ(pictures[i]->width(), 1152) << urls[i];
        EXPECT_EQ(pictures[i]->height(), 768) << urls[i];
        // Near the tile's lower left corner, inside its frame and below its label.
        const std::uint32_t px = pictures[i]->getPixel32(bx + 20, by + int(bonus.height) - 15);
        const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
        EXPECT_FALSE(std::abs(r - g) < 16 && std::abs(g - b) < 16)
            << urls[i] << ": the bonus tile is greyed (" << r << ", " << g << ", " << b << ")";
    }
    // The pictures' difference, inside the bonus tile and outside it (a margin left for the
    // picture format's blocks).
    int inside = 0, outside = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1152; ++x) {
            const std::uint32_t a = pictures[0]->getPixel32(x, y), b = pictures[1]->getPixel32(x, y);
            int most = 0;
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            if (most < 24) continue;
            const bool in = x >= bx && x < bx + int(bonus.width) && y >= by && y < by + int(bonus.height);
            const bool near = x >= bx - 16 && x < bx + int(bonus.width) + 16 && y >= by - 16;
            if (in)
                ++inside;
            else if (!near)
                ++outside;
        }
    EXPECT_GT(inside, 50) << "the two bonus tiles say the same";
    EXPECT_EQ(outside, 0) << "the pictures differ outside the bonus tile";

    // One picture serves both languages: each tile's label starts with its screen's number, and
    // what it says in words it says in both languages (a line in each).
    std::ifstream in(pack_test::sourceRoot() + "/assets/pack/pack.json");
    const nlohmann::json pack = nlohmann::json::parse(in);
    std::map<std::string, nlohmann::json> grids;
    for (const nlohmann::json& g : pack.at("grids")) {
        nlohmann::json grid =
            g.contains("like") ? grids.at(g["like"].get<std::string>()) : nlohmann::json::object();
        for (auto& [key, value] : g.items()) grid[key] = value;
        grids[g.at("file").get<std::string>()] = grid;
    }
    auto wordLines = [](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return std::any_of(l.begin(), l.end(),
                               [](unsigned char c) { return c < 0x80 && std::isalpha(c); });
        });
    };
    for (const char* url : urls) {
        const nlohmann::json& grid = grids.at(url);
        const int cells = int(ScreenIndex::POINTS_X.size() - 1) * int(ScreenIndex::POINTS_Y.size() - 1);
        for (int n = 0; n < cells; ++n) {
            auto lines = grid.at("cell").at("lines").get<std::vector<std::string>>();
            for (const nlohmann::json& c : grid.value("cells", nlohmann::json::array()))
                if (c.at("from").get<int>() <= n && n <= c.value("to", c.at("from").get<int>()) &&
                    c.contains("lines"))
                    lines = c["lines"].get<std::vector<std::string>>();
            ASSERT_FALSE(lines.empty()) << url << ": tile " << n;
            for (std::string& l : lines)
                if (l == "{n}") l = std::to_string(n);
            EXPECT_EQ(lines[0], std::to_string(n)) << url << ": tile " << n;
            EXPECT_EQ(wordLines(lines) % 2, 0) << url << ": tile " << n << " speaks one language";
        }
        for (const nlohmann::json& box : grid.value("boxes", nlohmann::json::array())) {
            const auto lines = box.at("lines").get<std::vector<std::string>>();
            ASSERT_FALSE(lines.empty()) << url;
            EXPECT_EQ(lines[0].rfind(std::to_string(tovina::GameModel::BONUS_SCREEN_INDEX), 0), 0u)
                << url << ": the bonus tile reads " << lines[0];
            EXPECT_EQ(wordLines(lines) % 2, 0) << url << ": the bonus tile speaks one language";
        }
    }
}

// The maker's intro, its still and the splash, at their sizes; all they write is the book's name.
TEST_F(PackTest, TheIntroAndTheSplash) {
    std::string error;
    auto intro = std::dynamic_pointer_cast<rt::MovieClip>(loadMovie("assets/" + movieFile("intro"), &error));
    ASSERT_TRUE(intro) << error;
    EXPECT_GE(intro->totalFrames(), 109);  // frame 108 holds; the last frame ends it
    EXPECT_NEAR(intro->width(), 1362, 2);
    EXPECT_NEAR(intro->height(), 768, 2);

    auto splash = loadMovie("assets/" + movieFile("preloader_android"), &error);
    ASSERT_TRUE(splash) << error;
    EXPECT_NEAR(splash->width(), 200, 1);
    EXPECT_NEAR(splash->height(), 220, 1);

    for (const char* movie : {"IntroMovie", "IntroSplash", "preloader_android"}) {
        ASSERT_TRUE(space.symbol(movie)) << movie;
        walk(movie, [&](const rt::Placement& p) {
            const rt::SymbolData* s = space.symbol(p.symbol);
            if (!s || s->kind != rt::SymbolKind::Text) return;
            std::string rest = s->text.content;
            for (std::size_t at; (at = rest.find("tovina")) != std::string::npos;) rest.erase(at, 6);
            EXPECT_TRUE(
                std::none_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isalpha(c); }))
                << movie << ": " << p.name << " writes \"" << s->text.content << "\"";
        });
    }
}

TEST_F(PackTest, SegmentClipsCarryTheDefaultSegmentOfEachLanguageAndRate) {
    // A clip with any segment label rests somewhere in every language and at both rates.
    int clips = 0;
    for (auto& [slot, name] : kScreenClasses) {
        walk(name, [&](const rt::Placement& p) {
            const rt::SymbolData* s = space.symbol(p.symbol);
            if (!s || !s->timeline) return;
            bool segmented = false;
            for (auto& l : s->timeline->labels) segmented |= l.name.rfind("fps", 0) == 0;
            if (!segmented) return;
            ++clips;
            for (const char* label : {"fps30", "fps60", "en_fps30", "en_fps60"})
                EXPECT_TRUE(hasLabel(p.symbol, label)) << p.symbol << ": " << label;
        });
    }
    EXPECT_GT(clips, 0);
}

// The catalogue in the pack: each row's class stands on its screen with a timeline its scripts fit
// (length, segments beginning on the frames after the repeats, the labels the segment lookup asks
// for), every class the story screens place has a row, the layer clips hold their declared children,
// and every sound a row requests is configured in its group.
TEST_F(PackTest, EveryCatalogueClassStandsOnItsScreenWithATimelineItsScriptsFit) {
    using tovina::ClipAction;
    using K = ClipAction::Kind;
    ASSERT_FALSE(tovina::Catalogue::rows().empty());
    for (const tovina::ClipRow* row : tovina::Catalogue::rows()) {
        SCOPED_TRACE(row->where() + ": " + row->className);
        const std::string screen = screenRootOf(*row);
        ASSERT_FALSE(screen.empty());
        std::set<std::string> symbols;
        walk(screen, [&](const rt::Placement& p) {
            if (classOf(p.symbol) == row->className) symbols.insert(p.symbol);
        });
        // The mini-games' clips and the frogs game's victory clip are made by code, by symbol name.
        if (symbols.empty() && (kMadeByCode.count(row->file) || row->className == "FrogsFeedback_02a") &&
            classOf(row->className) == row->className)
            symbols.insert(row->className);
        ASSERT_FALSE(symbols.empty()) << "not placed on " << screen;
        for (const std::string& sym : symbols) {
            const rt::Timeline& t = timeline(sym);
            EXPECT_GE(t.totalFrames,
                      std::max(row->lastScriptedFrame(), row->baseKind == "TwoFrameButton" ? 2 : 1));
            const std::vector<int> ends = row->framesWith(K::Repeat);
            if (ends.empty()) continue;
            // A segment begins on frame 1 and after each repeat, on a frame with a segment label.
            std::vector<int> starts{1};
            for (std::size_t k = 0; k + 1 < ends.size(); ++k) starts.push_back(ends[k] + 1);
            for (int start : starts) {
                bool labelled = false;
                for (const rt::FrameLabel& l : t.labels)
                    labelled |=
                        l.frame == start && (l.name.rfind("fps", 0) == 0 || l.name.rfind("en_fps", 0) == 0);
                EXPECT_TRUE(labelled) << sym << ": no segment label on frame " << start;
            }
            // The default segment of each language and rate; the talk clips' variants 1 and 2.
            std::vector<std::string> wanted;
            const bool variants = ends.size() == 12;
            for (const char* prefix : {"", "en_"})
                for (const char* rate : {"30", "60"})
                    for (const char* v : {"", "_1", "_2"})
                        if (!*v || variants) wanted.push_back(std::string(prefix) + "fps" + rate + v);
            for (const std::string& label : wanted) EXPECT_TRUE(hasLabel(sym, label)) << sym << ": " << label;
        }
        // The declared children, by name and class.
        for (const tovina::ClipChild& c : row->children) {
            const std::string sym = *symbols.begin();
            const rt::Placement* found = nullptr;
            for (const rt::Placement& p : timeline(sym).placements)
                if (p.name == c.name) found = &p;
            ASSERT_TRUE(found) << sym << " holds no " << c.name;
            if (c.className.empty())
                EXPECT_EQ(classOf(found->symbol), "") << c.name << " is a plain clip";
            else
                EXPECT_TRUE(found->symbol == c.className || classOf(found->symbol) == c.className)
                    << c.name << ": " << found->symbol;
        }
        // The sounds it requests, in their groups; a talk sound in a character group, three files.
        for (const tovina::ClipFrameScript& script : row->scripts)
            for (const ClipAction& a : script.actions) {
                std::vector<std::pair<std::string, std::string>> wanted;
                const std::string tapGroup = row->tapSounds ? row->tapSounds->group : "default";
                if (a.kind == K::Sound) wanted.emplace_back("default", a.name);
                if (a.kind == K::Register) wanted.emplace_back(a.group.empty() ? "default" : a.group, a.name);
                if (a.kind == K::SoundName) wanted.emplace_back(tapGroup, a.name);
                if (a.kind == K::SoundList)
                    for (const std::string& n : a.names) wanted.emplace_back(tapGroup, n);
                for (auto& [group, name] : wanted) {
                    if (name.empty()) continue;
                    auto vo = config->getSoundVO(group, name);
                    ASSERT_TRUE(vo) << group << "/" << name;
                    if (group == "default" || group == "frogs") continue;  // no talk sounds
                    EXPECT_EQ(config->soundGroups.at(group)->group, "characters") << group;
                    ASSERT_TRUE(vo->urls.at(0)) << group << "/" << name;
                    EXPECT_EQ(vo->urls.at(0)->size(), 3u) << group << "/" << name;
                }
            }
    }

    // Every class the screens place has a row or a program class.
    tovina::ProgramClasses::registerAll();
    std::map<int, std::string> roots = kScreenClasses;
    roots[-1] = kFrogsClass;
    for (auto& [slot, name] : roots)
        walk(name, [&](const rt::Placement& p) {
            const std::string cls = classOf(p.symbol);
            if (cls.empty() || tovina::Catalogue::row(cls)) return;
            EXPECT_TRUE(rt::ClassSpace::isProgramClass(cls))
                << name << ": " << p.name << " has class " << cls;
        });
}

// On each story screen built as the shell builds it, every catalogue button of the screen stands
// inside the design area, above the navigation bar, and a tap on its centre reaches it; screen 3's
// day clips once its layers show the day, made afresh when they show the night again.
TEST_F(PackTest, EveryCatalogueButtonIsTappableOnItsOwn) {
    using namespace tovina;
    rt::Stage& stage = runtime.stage();
    forEachBuiltScreen([&](int slot, ScreenController& controller) {
        std::set<std::string> seen;
        std::map<std::string, const void*> instances;
        auto check = [&] {
            std::function<void(rt::DisplayObject&)> visit = [&](rt::DisplayObject& o) {
                auto* clip = dynamic_cast<ICatalogueClip*>(&o);
                if (clip && dynamic_cast<CoreButton*>(&o)) {
                    const std::string& cls = clip->catalogueRow().className;
                    seen.insert(cls);
                    instances[cls] = &o;
                    const rt::Rect b = o.getBounds(&stage);
                    EXPECT_GE(b.x, 0) << cls;
                    EXPECT_LE(b.x + b.width, 1024) << cls;
                    EXPECT_GE(b.y, 0) << cls;
                    EXPECT_LE(b.y + b.height, 668) << cls << ": under the navigation bar";
                    rt::DisplayObject* hit = stage.pick({b.x + b.width / 2, b.y + b.height / 2});
                    while (hit && hit != &o) hit = hit->parent();
                    EXPECT_EQ(hit, &o)
                        << cls << ": a tap on its centre reaches " << (hit ? hit->name() : "nothing");
                }
                if (auto* box = dynamic_cast<rt::DisplayObjectContainer*>(&o))
                    for (auto& c : box->children()) visit(*c);
            };
            visit(*controller.screenContainer());
        };
        check();
        if (slot == 3) {
            // Night and day: the front layer's two frames.
            std::function<std::shared_ptr<rt::DisplayObject>(const rt::DisplayObjectContainer&)> find =
                [&](const rt::DisplayObjectContainer& box) -> std::shared_ptr<rt::DisplayObject> {
                if (auto c = box.getChildByName("warstwa_03")) return c;
                for (auto& c : box.children())
                    if (auto* inner = dynamic_cast<const rt::DisplayObjectContainer*>(c.get()))
                        if (auto found = find(*inner)) return found;
                return nullptr;
            };
            auto layer = std::dynamic_pointer_cast<rt::MovieClip>(find(*controller.screenContainer()));
            ASSERT_TRUE(layer);
            auto nightToggle =
                std::dynamic_pointer_cast<TwoFrameButton>(layer->getChildByName("s03_swiatlo1"));
            ASSERT_TRUE(nightToggle);
            nightToggle->showState(2);
            const void* before = nightToggle.get();
            nightToggle.reset();
            layer->gotoAndStop(2);
            EXPECT_FALSE(layer->getChildByName("s03_swiatlo1"));
            check();
            layer->gotoAndStop(1);
            auto again = std::dynamic_pointer_cast<TwoFrameButton>(layer->getChildByName("s03_swiatlo1"));
            ASSERT_TRUE(again);
            EXPECT_NE(again.get(), before);
            EXPECT_EQ(again->state(), 1u);
            EXPECT_EQ(again->currentFrame(), 1);
        }
        // Every button row of the screen's table stood there.
        const std::string screenClass = kScreenClasses.at(slot);
        for (const ClipRow* row : Catalogue::rows())
            if (row->file.rfind("screen_", 0) == 0 && screenRootOf(*row) == screenClass) {
                EXPECT_TRUE(seen.count(row->className)) << row->className << " is not on screen " << slot;
            }
    });
}

// Each screen of the pack built the way the shell builds it: the screen controller over the
// class space, with the record's extra assets.
TEST_F(PackTest, EveryScreenBuildsToReadyWithItsAssetsLayersAndStars) {
    using namespace tovina;
    forEachBuiltScreen([&](int slot, ScreenController& controller) {
        const rt::DisplayObjectContainer& built = *controller.screenContainer();
        std::set<int> stars;
        int placeholders = 0;
        std::function<void(const rt::DisplayObject&)> visit = [&](const rt::DisplayObject& o) {
            if (auto* star = dynamic_cast<const Star*>(&o)) stars.insert(star->starID);
            if (auto* ex = dynamic_cast<const ExternalClip*>(&o)) {
                ++placeholders;
                EXPECT_GT(ex->numChildren(), 0) << o.name() << " shows nothing";
            }
            if (auto* box = dynamic_cast<const rt::DisplayObjectContainer*>(&o))
                for (auto& c : box->children()) visit(*c);
        };
        visit(built);
        if (slot == 2) stars.insert({0, 2});  // a bubble's and the frogs game's
        EXPECT_EQ(placeholders > 0, !config->currentScreen->toload.empty());
        for (int id = 0; id < config->currentScreen->stars; ++id)
            EXPECT_TRUE(stars.count(id)) << "star " << id;
        if (slot >= 1 && slot <= 7) {
            EXPECT_EQ(controller.layers().size(), 3u);
        }
        EXPECT_EQ(controller.starsBar() != nullptr, config->currentScreen->stars > 0);
        EXPECT_EQ(controller.lector() != nullptr, config->currentScreen->lectorAutoPlay);
    });
}

}  // namespace
