#pragma once
// Shared fixture of the cutscene, insect and intro tests: the kit fixture (virtual clock, fresh
// context, recording platform) plus a library movie with the curtain, the sparkle, the intro still
// and the narrator clip, a configuration of eight screens with their cutscene records, and files
// under the scratch asset folder: cutscene pictures, hand clips, insects with their motion
// documents, the sounds. Every sound request on the bus is recorded with its time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/events/GameDispatcher.h"
#include "game/events/GameSoundEvent.h"
#include "game/foundation/config_docs.h"
#include "game/kit/kit_fixture.h"
#include "game/model/GameModel.h"
#include "game/model/LanguageModel.h"
#include "game/model/ScreenSize.h"
#include "game/params/FPSParams.h"
#include "game/shell/controllers.h"
#include "game/view/ProgramClasses.h"
#include "runtime/core/display.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/movie_format.h"
#include "runtime/render/image.h"
#include "runtime/services/helpers.h"

namespace shell_test {

namespace fs = std::filesystem;
using namespace tovina;

// The library: the curtain (1152 wide), the 20-frame sparkle, the intro still and the narrator
// clip with a frame per narration and language.
inline constexpr const char* kLibrary = R"(<?xml version="1.0" encoding="UTF-8"?>
<movie version="1">
  <symbol name="CurtainBox" kind="shape"><rect width="1152" height="768" color="#202020"/></symbol>
  <symbol name="CutsceneKurtyna" kind="clip"><action frame="1" do="stop"/><place symbol="CurtainBox" name="rama"/></symbol>
  <symbol name="Spark" kind="shape"><ellipse x="-10" y="-10" width="20" height="20" color="#FFEE00"/></symbol>
  <symbol name="TheCutsceneBlink" class="TheCutsceneBlink" kind="clip" frames="20"><place symbol="Spark" name="iskra"/></symbol>
  <symbol name="IntroSplash" kind="clip"><action frame="1" do="stop"/><place symbol="CurtainBox" name="tlo"/></symbol>
  <symbol name="Caption" kind="text"><text size="12" width="200" height="20">text</text></symbol>
  <symbol name="Text" class="LectorText" kind="clip"><place symbol="Caption"/></symbol>
  <symbol name="LectorClip" class="LectorClip" kind="clip" frames="5">
    <label name="sc00" frame="2"/>
    <label name="sc00_en" frame="3"/>
    <label name="sc02" frame="4"/>
    <label name="sc02_en" frame="5"/>
    <action frame="1" do="stop"/>
    <place symbol="Text" name="tekst" from="2" to="5"/>
  </symbol>
</movie>
)";

// A hand clip: frame 1 open, frame 2 gripping; 300 by 200.
inline constexpr const char* kHands = R"(<?xml version="1.0" encoding="UTF-8"?>
<movie version="1" root="Hands">
  <symbol name="HandsBox" kind="shape"><rect width="300" height="200" color="#E0B090"/></symbol>
  <symbol name="Hands" kind="clip" frames="2"><place symbol="HandsBox" name="box"/></symbol>
</movie>
)";

// An insect clip: frame 1 moving, frame 2 held; 40 by 30 around its origin.
inline std::string insectMovie(const std::string& id) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<movie version="1" root=")" +
           id + R"(">
  <symbol name=")" +
           id +
           R"(__body" kind="shape"><rect x="-20" y="-15" width="40" height="30" color="#303030"/></symbol>
  <symbol name=")" +
           id + R"(" kind="clip" frames="2"><action frame="1" do="stop"/><place symbol=")" + id +
           R"(__body" name="body"/></symbol>
</movie>
)";
}

// One motion of a test document: `duration` frames from the start position, moving by (dx, dy).
struct Leg {
    int duration = 5;
    double x = 100, y = 100, dx = 40, dy = 0;
    bool matrix = true;  // the start position in a matrix (else in the Source's x and y)
    double a = 1, b = 0, c = 0, d = 1;
};

inline std::string motionDocument(const std::vector<Leg>& legs) {
    auto n = [](double v) {
        std::string s = std::to_string(v);
        return s;
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<motion>\n";
    for (const Leg& l : legs) {
        xml +=
            "<Motion xmlns=\"urn:tovina:motion\" xmlns:geom=\"urn:tovina:motion:geom\" "
            "xmlns:filters=\"urn:tovina:motion:filters\" duration=\"" +
            std::to_string(l.duration) + "\" v=\"1.3\"><source><Source frameRate=\"30\" x=\"" + n(l.x) +
            "\" y=\"" + n(l.y) +
            "\" scaleX=\"1\" scaleY=\"1\" rotation=\"0\" elementType=\"movie clip\" symbolName=\"insect\">"
            "<dimensions><geom:Rectangle left=\"-20\" top=\"-15\" width=\"40\" height=\"30\"/></dimensions>"
            "<transformationPoint><geom:Point x=\"0.5\" y=\"0.5\"/></transformationPoint>";
        if (l.matrix)
            xml += "<matrix a=\"" + n(l.a) + "\" b=\"" + n(l.b) + "\" c=\"" + n(l.c) + "\" d=\"" + n(l.d) +
                   "\" tx=\"" + n(l.x) + "\" ty=\"" + n(l.y) + "\"/>";
        xml += "</Source></source><Keyframe index=\"0\"/><Keyframe index=\"" +
               std::to_string(l.duration - 1) + "\" x=\"" + n(l.dx) + "\" y=\"" + n(l.dy) + "\"/></Motion>\n";
    }
    return xml + "</motion>\n";
}

// Cutscene records of the eight screens: hands i % 2, music, narration "c0i" (none on screen 1),
// pictures per language; screen 5 names hand 7 (not listed), screen 6 a picture that is missing.
inline std::string screensXml() {
    std::string s;
    for (int i = 0; i < 8; ++i) {
        const std::string id = std::to_string(i);
        const std::string hands = i == 5 ? "7" : std::to_string(i % 2);
        const std::string lector = i == 1 ? "" : "c0" + id;
        s += "<screen id=\"" + id + "\"><cutscene handsID=\"" + hands +
             "\" musicName=\"muzyka_cutscenka\" lectorName=\"" + lector +
             "\"><image lang=\"pl\">assets/cutscenes/c" + id + "_pl.png</image><image lang=\"en\">" +
             "assets/cutscenes/c" + id + "_en.png</image></cutscene></screen>";
    }
    return s;
}

inline constexpr const char* kSounds = R"(
<group name="default" url="" multi="true">
  <sound name="intro"/><sound name="rece_pokaz"/><sound name="rece_zacisk"/><sound name="rece_chowaj"/>
  <sound name="przycisk_cutscenka"/>
</group>
<group name="music" url="music/" repeat="true"><sound name="muzyka_cutscenka"/></group>
<group name="lector" url="lector/"><sound name="c00"/><sound name="c02"/><sound name="c03"/></group>
<group name="insects" url="insects/"><sound name="0c"/><sound name="2c"/><sound name="4c"/></group>
)";

inline constexpr const char* kInsects[] = {"01_mucha", "02_mucha2", "03_patyczak", "04_cma",
                                           "05_zuk",   "06_slimak", "07_motyl"};

class ShellTest : public kit_test::KitTest {
  protected:
    struct Request {
        std::string type, name, group;
        double at;
    };

    ShellTest() : model(GameModel::getInstance()), bus(GameDispatcher::getInstance()) {
        ProgramClasses::registerAll();
        ScreenSize::classState().width = 1366;  // a wide screen: marginX 107
        ScreenSize::classState().height = 768;
        ScreenSize::update();
        LanguageModel::getInstance().language = LanguageModel::LANGUAGE_PL;
        FPSParams::classState().min = 30;
        FPSParams::classState().max = 30;

        std::string error;
        auto movie = rt::parseMovie(kLibrary, "library.tvm", &error);
        EXPECT_TRUE(movie) << error;
        if (movie) space.add(std::move(*movie), assets.str());

        for (int i = 0; i < 8; ++i)
            if (i != 6)
                for (const char* lang : {"pl", "en"})
                    writePicture("assets/cutscenes/c" + std::to_string(i) + "_" + lang + ".png", 300, 200);
        write("assets/cutscenes/hands_0.tvm", kHands);
        write("assets/cutscenes/hands_1.tvm", kHands);
        for (const char* name : kInsects) writeInsect(name, {Leg{}});
        for (const char* f :
             {"intro.mp3", "rece_pokaz.mp3", "rece_zacisk.mp3", "rece_chowaj.mp3", "przycisk_cutscenka.mp3",
              "music/muzyka_cutscenka.mp3", "lector/c00.mp3", "lector/c02.mp3", "lector/c03.mp3",
              "insects/0c.mp3", "insects/2c.mp3", "insects/4c.mp3"})
            svc_test::writeWav(assets.path() / "assets/sound" / f, 300);

        tovina::testing::DocParts parts;
        parts.screens = screensXml();
        parts.hands = "<hand id=\"0\" url=\"hands_0.tvm\"/><hand id=\"1\" url=\"hands_1.tvm\"/>";
        parts.sounds = kSounds;
        model.config = tovina::testing::readConfig(parts, 8);

        shell_test::wireControllers(model, bus, stage());

        for (const char* type : {GameSoundEvent::PLAY_SOUND, GameSoundEvent::STOP_SOUND})
            bus.addEventListener(type, [this](rt::Event& e) {
                auto& se = static_cast<GameSoundEvent&>(e);
                requests.push_back({se.type(), se.name, se.group, runtime.now()});
            });
    }

    void write(const std::string& rel, const std::string& text) {
        const fs::path file = assets.path() / rel;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void writePicture(const std::string& rel, int w, int h) {
        const fs::path file = assets.path() / rel;
        fs::create_directories(file.parent_path());
        rt::BitmapData image(w, h, false, 0xFF4080C0);
        std::string error;
        ASSERT_TRUE(rt::savePng(image, file.string(), &error)) << error;
    }
    // The clip and the document of an insect at the running frame rate.
    void writeInsect(const std::string& name, const std::vector<Leg>& legs, int rate = 30) {
        const std::string id = "insekt_" + name + "_" + std::to_string(rate);
        write("assets/motion/" + id + "." + rt::kMovieExtension, insectMovie(id));
        write("assets/motion/" + id + ".xml", motionDocument(legs));
    }

    // The sound requests on the bus of that type (PLAY_SOUND / STOP_SOUND), optionally of a group.
    std::vector<std::string> requested(const std::string& type, const std::string& group = "") const {
        std::vector<std::string> out;
        for (const auto& r : requests)
            if (r.type == type && (group.empty() || r.group == group)) out.push_back(r.name);
        return out;
    }
    const Request* firstRequest(const std::string& name) const {
        for (const auto& r : requests)
            if (r.name == name) return &r;
        return nullptr;
    }
    bool traced(const std::string& part) const {
        for (const auto& r : log.of("trace"))
            if (r.fields.value("msg", "").find(part) != std::string::npos) return true;
        return false;
    }
    // Advances `ms` in steps of one frame until `done` holds; false when it never does.
    template <class F>
    bool runUntil(F done, double ms = 5000) {
        const double end = runtime.now() + ms;
        while (!done()) {
            if (runtime.now() >= end) return false;
            runtime.runFrames(1);
        }
        return true;
    }

    GameModel& model;
    GameDispatcher& bus;
    rt::ClassSpace space;
    std::vector<Request> requests;
};

}  // namespace shell_test
