// The configuration document: conversions, namespaces, records, sounds, validation.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config_docs.h"
#include "foundation_fixture.h"
#include "game/control/AccController.h"
#include "game/model/EmbeddedConfig.h"
#include "game/model/LanguageModel.h"
#include "game/params/FPSParams.h"
#include "game/utils/DeviceDetectUtils.h"
#include "game/utils/TextValues.h"
#include "game/vobjects/ConfigVO.h"

namespace tovina::testing {
namespace {

class ConfigTest : public FoundationTest {
  protected:
    void english() {
        auto& lm = LanguageModel::getInstance();
        lm.language = LanguageModel::LANGUAGE_EN;
    }
    void polish() { LanguageModel::getInstance().language = LanguageModel::LANGUAGE_PL; }
    // True if any trace collected so far in the test holds the prefix, so it cannot tell which
    // read caused it.
    bool faulted() const { return world.traced("CONFIG:"); }
};

TEST(TextConversions, Integers) {
    // Fractions are cut toward zero, so "-2.9" gives -2. Trailing letters spoil the whole text:
    // "3abc" gives 0, not 3. A finite value outside the int range is clamped, while "1e400"
    // overflows a double and counts as no number. The lowest int is written as a subtraction
    // because 2147483648 does not fit an int literal.
    const std::pair<const char*, int> cases[] = {
        {"3", 3},
        {" 2 ", 2},
        {"2.9", 2},
        {"-2.9", -2},
        {"-0.5", 0},
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"3abc", 0},
        {"1e1", 10},
        {"+3", 3},
        {"0x10", 0},
        {"Infinity", 0},
        {"nan", 0},
        {"1e400", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (auto& [text, value] : cases) EXPECT_EQ(TextValues::toInt(text), value) << '"' << text << '"';
}

TEST(TextConversions, NumbersAndBooleans) {
    // Empty text is the number 0, but malformed or overflowing text gives no value, which lets a
    // reader keep its default instead of taking a zero.
    const std::pair<const char*, std::optional<double>> numbers[] = {
        {"0.5", 0.5},          {" .5 ", 0.5},         {"", 0.0},
        {"-1.25", -1.25},      {"abc", std::nullopt}, {"1e400", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"1,5", std::nullopt},
    };
    // Comparing optionals checks presence as well as value, so an unexpected 0 does not pass for a
    // missing number.
    for (auto& [text, value] : numbers) EXPECT_EQ(TextValues::toNumber(text), value) << '"' << text << '"';
    EXPECT_TRUE(TextValues::toBoolean("true"));
    // Only the exact word counts: unlike the number conversions, this one neither trims blanks nor
    // ignores case.
    for (const char* no : {"True", " true", "1", "yes", ""}) EXPECT_FALSE(TextValues::toBoolean(no)) << no;
}

TEST_F(ConfigTest, FrameRatesComeFromThePerformanceNamespaceInForce) {
    struct Case {
        const char* manufacturer;
        const char* os;
        const char* simulate;
        int min, max;
    };
    // The third case is a device that is fast by itself but simulates a slow one, and the
    // simulated one decides.
    const Case cases[] = {
        {"Android Linux", "Android 13", "", 24, 30},
        {"Apple iOS", "iPhone OS 6 iPhone4,1", "", 50, 60},
        {"Apple iOS", "iPhone OS 6 iPhone4,1", "ipad_1", 24, 30},
        {"", "", "", 24, 30},  // not detected: slow
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.os) + " " + c.simulate);
        // Each case has its own context over the fixture's, so what the previous case detected
        // does not carry over.
        AppContext fresh;
        // Detection has to come before the read, because the read picks the namespace by the
        // detected device.
        DeviceDetectUtils::detect(c.manufacturer, c.os);
        DocParts p;
        p.config += std::string("<simulate>") + c.simulate + "</simulate>";
        auto config = readConfig(p);
        EXPECT_EQ(FPSParams::classState().min, c.min);
        EXPECT_EQ(FPSParams::classState().max, c.max);
    }
}

TEST_F(ConfigTest, AFrameRateOnlyInTheOtherNamespaceIsMissing) {
    DocParts p;
    // Replaces everything before the accelerometer element. Neither the fast rate nor the one
    // without a prefix may stand in for the missing slow rate, so both limits fall back to 30.
    p.config = "<fast:fps min=\"50\" max=\"60\"/><fps min=\"10\" max=\"10\"/>" +
               p.config.substr(p.config.find("<accelerometer>"));
    // The returned record is not needed, since the frame rates land in the class state of
    // FPSParams.
    readConfig(p);
    EXPECT_EQ(FPSParams::classState().min, 30);
    EXPECT_EQ(FPSParams::classState().max, 30);
    EXPECT_TRUE(world.traced("CONFIG: missing config/slow:fps"));
}

TEST_F(ConfigTest, ConfigValuesAndTheKeyboardSwitch) {
    DocParts p;
    p.config =
        "<slow:fps min=\"30\" max=\"30\"/><testmode>true</testmode><accelerometer><tiltmax x=\"0.4\" "
        "y=\"0.1\"/>"
        "<tiltcenter x=\"1\" y=\"25\"/><shiftmax x=\"100\" "
        "y=\"abc\"/><useKeyboard>true</useKeyboard></accelerometer>"
        "<startScreen>0</startScreen>";
    auto config = readConfig(p);
    EXPECT_TRUE(config->testmode);
    EXPECT_TRUE(AccController::classState().useKeyboard);
    EXPECT_EQ(config->accelerometer->tiltMax, (rt::Point{0.4, 0.1}));
    EXPECT_EQ(config->accelerometer->tiltCenter, (rt::Point{1, 25}));
    EXPECT_EQ(config->accelerometer->shiftMax, (rt::Point{100, 50}));  // malformed y keeps the default
    // The interval is one frame in milliseconds: a rate of 30 gives 1000 / 30, about 33.33.
    EXPECT_DOUBLE_EQ(config->accelerometer->updateTime, 1000.0 / 30);
    // Whole numbers print without a fraction, and the interval prints with all the digits needed
    // to read back the same double.
    EXPECT_EQ(config->accelerometer->toString(),
              "[AccelerometerVO], tiltMax: (x=0.4, y=0.1), shiftMax: (x=100, y=50), tiltCenter: (x=1, y=25), "
              "updateTime: 33.333333333333336");
}

TEST_F(ConfigTest, StartScreenOutOfRangeGivesZero) {
    // With 21 slots the valid indexes are 0 to 20. "3.7" is cut to 3 before the range is checked,
    // and text that is not a number becomes 0.
    const std::pair<const char*, int> cases[] = {{"25", 0},  {"-1", 0},  {"", 0},
                                                 {"20", 20}, {"3.7", 3}, {"x", 0}};
    for (auto& [text, index] : cases) {
        SCOPED_TRACE(text);
        DocParts p;
        // The 14 characters are the opening tag and its "0", so the closing tag stays in place
        // after the new text.
        p.config.replace(p.config.find("<startScreen>0"), 14, std::string("<startScreen>") + text);
        p.screens = screensOf(21);
        auto config = readConfig(p, 21);
        EXPECT_EQ(config->screenIndex(), index);
        EXPECT_EQ(config->currentScreen, config->screens[index]);
        // The setter follows the same rule as the document: 21 is one past the last slot and
        // selects screen 0.
        config->setScreenIndex(21);
        EXPECT_EQ(config->screenIndex(), 0);
    }
}

TEST_F(ConfigTest, ScreenAttributesAndDefaults) {
    DocParts p;
    // Absent and empty attributes differ. Screen 0 has no stars attribute and gets 3, while screen
    // 2 has an empty one, which converts to 0. Likewise the stars bar shows when starsBar is
    // absent and is hidden when it is empty.
    p.screens =
        "<screen id=\"0\"><cutscene/></screen>"
        "<screen id=\"1\" accelerometer=\"true\" type=\"menu\" musicName=\"m\" lectorName=\"l\" "
        "autoLector=\"no\" "
        "stars=\"2\"><cutscene/></screen>"
        "<screen id=\"2\" stars=\"\" autoLector=\"true\" starsBar=\"\"><cutscene/></screen>"
        "<screen id=\"3\" stars=\"7\" starsBar=\"x\" showStarsBar=\"true\"><cutscene/></screen>";
    auto c = readConfig(p);
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(c->screens.size(), 4u);
    auto& s0 = *c->screens[0];
    EXPECT_EQ(s0.stars, 3);
    EXPECT_FALSE(s0.useAccelerometer);
    EXPECT_TRUE(s0.lectorAutoPlay);
    EXPECT_TRUE(s0.showStarsBar);
    EXPECT_EQ(s0.type, "");
    auto& s1 = *c->screens[1];
    EXPECT_TRUE(s1.useAccelerometer);
    EXPECT_EQ(s1.type, "menu");
    EXPECT_EQ(s1.musicName, "m");
    EXPECT_EQ(s1.lectorName, "l");
    EXPECT_FALSE(s1.lectorAutoPlay);
    EXPECT_EQ(s1.stars, 2);
    EXPECT_EQ(c->screens[2]->stars, 0);
    EXPECT_FALSE(c->screens[2]->showStarsBar);
    EXPECT_EQ(c->screens[3]->stars, 3);  // at most three
    EXPECT_TRUE(c->screens[3]->showStarsBar);
    // The value is clamped, yet the mistake in the document is still reported.
    EXPECT_TRUE(world.traced("CONFIG: screen 3 has 7 stars"));
}

TEST_F(ConfigTest, ExcludeInTheNamespaceInForceDropsLayersOnlyForTopLevelLeaves) {
    DocParts p;
    // Of the four layers only "a" goes. "b" is excluded just for fast devices, "c" is named only
    // inside another element, and "d" is at the top level but has a child, so it is no leaf.
    p.screens =
        "<screen id=\"0\"><cutscene/>"
        "<slow:exclude><element name=\"a\"/><element name=\"x\"><element name=\"c\"/></element>"
        "<element name=\"d\"><element name=\"e\"/></element></slow:exclude>"
        "<fast:exclude><element name=\"b\"/></fast:exclude>"
        "<layers><layer name=\"a\" factor=\"0.5\"/><layer name=\"b\"/><layer name=\"c\" factor=\"\"/>"
        "<layer name=\"d\" factor=\"2\"/></layers></screen>";
    auto c = readConfig(p);
    auto& s = *c->screens[0];
    // Counts the top level only: "a", "x" and "d". Nested elements are kept as children of their
    // parent.
    ASSERT_EQ(s.exclude.size(), 3u);
    EXPECT_EQ(s.exclude[0].name, "a");
    EXPECT_TRUE(s.exclude[0].isLeaf());
    ASSERT_EQ(s.exclude[1].children.size(), 1u);
    EXPECT_EQ(s.exclude[1].children[0].name, "c");
    ASSERT_EQ(s.layers.size(), 3u);
    // The count is taken after the excluded layers are gone.
    EXPECT_EQ(s.layersCount, 3);
    EXPECT_EQ(s.layers[0]->clipName, "b");
    EXPECT_EQ(s.layers[0]->factor, "default");
    EXPECT_EQ(s.layers[1]->clipName, "c");
    // An empty factor is treated like an absent one, and factors stay text.
    EXPECT_EQ(s.layers[1]->factor, "default");
    EXPECT_EQ(s.layers[2]->factor, "2");
}

TEST_F(ConfigTest, TheFastExcludeOnAFastDevice) {
    // Must run before readConfig, which chooses the exclude list while it reads.
    DeviceDetectUtils::detect("Apple iOS", "iPhone OS 6 iPhone5,1");
    DocParts p;
    p.screens =
        "<screen id=\"0\"><cutscene/><slow:exclude><element name=\"a\"/></slow:exclude>"
        "<fast:exclude><element name=\"b\"/></fast:exclude><layers><layer name=\"a\"/><layer "
        "name=\"b\"/></layers>"
        "</screen>";
    auto c = readConfig(p);
    // The mirror of the slow case: the fast list names "b", so "a" is the layer left.
    ASSERT_EQ(c->screens[0]->layers.size(), 1u);
    EXPECT_EQ(c->screens[0]->layers[0]->clipName, "a");
    EXPECT_EQ(c->ns.uri, "ns.fast.zubri");
}

TEST_F(ConfigTest, ExtraAssetsTakeTheirDefaultsAndStayInsideTheAssetFolder) {
    DocParts p;
    // Four filler screens put the tested record at position 4, matching its id, from which the
    // default folder "4/" comes.
    p.screens = screensOf(4) +
                "<screen id=\"4\"><cutscene/><load><element name=\"tlo\"/>"
                "<element name=\"obraz\" type=\"png\" url=\"wspolne/\" x=\"10\" y=\"20\"/>"
                "<element name=\"../../../etc/passwd\"/><element name=\"a\" url=\"../\"/><element name=\"b\" "
                "url=\"/in/\"/></load></screen>";
    auto c = readConfig(p);
    auto& s = *c->screens[4];
    // An element whose name or folder climbs with ".." is dropped whole. Names and parameters are
    // dropped together, so the same index still points at the same asset in both lists.
    ASSERT_EQ(s.toload,
              (std::vector<std::string>{"tlo", "obraz", "b"}));  // "assets/external//in/" stays inside
    EXPECT_EQ(s.toloadParams[0].type, "tvm");
    EXPECT_EQ(s.toloadParams[0].url, "4/");
    EXPECT_EQ(s.toloadParams[1].type, "png");
    EXPECT_EQ(s.toloadParams[1].url, "wspolne/");
    // Positions are kept as text, just as they stand in the document.
    EXPECT_EQ(s.toloadParams[1].x, "10");
    EXPECT_EQ(s.toloadParams[1].y, "20");
    EXPECT_TRUE(c->screens[0]->toload.empty());
    EXPECT_TRUE(world.traced("extra asset dropped"));
}

TEST_F(ConfigTest, CutscenePicturesFollowTheLanguage) {
    DocParts p;
    // Adds a second hand, because a handsID that matches no hand would be turned into -1.
    p.hands = "<hand id=\"0\" url=\"h0.tvm\"/><hand id=\"1\" url=\"h1.tvm\"/>";
    p.screens =
        "<screen id=\"0\"><cutscene handsID=\"1\" musicName=\"m\" lectorName=\"l\"><image "
        "lang=\"en\">en.jpg</image>"
        "<image lang=\"pl\">pl.jpg</image></cutscene></screen>"
        "<screen id=\"1\"><cutscene><image> both.jpg </image></cutscene></screen>"
        "<screen id=\"2\"><cutscene handsID=\"\"/></screen>"
        "<screen id=\"3\"><cutscene><image lang=\"pl\">pl.jpg</image><image "
        "lang=\"de\">de.jpg</image></cutscene></screen>";
    auto c = readConfig(p);
    auto& cs0 = *c->screens[0]->cutscene;
    EXPECT_EQ(cs0.handsImageID, 1);
    EXPECT_EQ(cs0.musicName, "m");
    EXPECT_EQ(cs0.lectorName, "l");
    EXPECT_EQ(cs0.imageURL(), "pl.jpg");
    // A picture without a language serves both languages, and the blanks around its name are
    // trimmed.
    EXPECT_EQ(c->screens[1]->cutscene->imageURL(), "both.jpg");
    // No handsID means no hand, -1; an empty one, as on the next screen, converts to 0 and names
    // the first hand.
    EXPECT_EQ(c->screens[1]->cutscene->handsImageID, -1);
    EXPECT_EQ(c->screens[2]->cutscene->imageURL(), "");
    EXPECT_EQ(c->screens[2]->cutscene->handsImageID, 0);
    english();
    // The record was read once; the language is looked up at each call, so a switch needs no new
    // read.
    EXPECT_EQ(cs0.imageURL(), "en.jpg");
    EXPECT_EQ(c->screens[1]->cutscene->imageURL(), "both.jpg");
    // With neither an English picture nor one for all languages the result is empty. Unlike
    // sounds, pictures do not fall back to Polish.
    EXPECT_EQ(c->screens[3]->cutscene->imageURL(), "");
}

// One document shared by the sound tests: "default" holds the forms of a file list, "voices" the
// values that sounds inherit, "defaults" a malformed volume, and "twice" a repeated group name.
DocParts soundDoc() {
    DocParts p;
    p.sounds =
        "<group name=\"default\" url=\"fx/\" multi=\"true\">"
        "  <sound name=\"three\" url=\"a.mp3, b.mp3,c.mp3\"/>"
        "  <sound name=\"gaps\" url=\",a.mp3,, b.mp3 ,\"/>"
        "  <sound name=\"plain\"/>"
        "  <sound name=\"blank\" url=\"  \"/>"
        "  <sound name=\"polish\" url=\"p1.mp3,p2.mp3\" en:url=\"\"/>"
        "  <sound name=\"both\" url=\"p1.mp3,p2.mp3,p3.mp3\" en:url=\"e1.mp3,e2.mp3\"/>"
        "  <sound name=\"onlyEnglish\" en:url=\"e1.mp3\"/>"
        "</group>"
        "<group name=\"voices\" url=\"voices/pl/\" en:url=\"\" repeat=\"true\" volume=\"0.8\" "
        "switchable=\"true\" "
        "tween=\"true\" linkedTo=\" music ; lector;;\" group=\"characters\">"
        "  <sound name=\"inherits\"/>"
        "  <sound name=\"own\" repeat=\"false\" tweenTime=\"0.5\" volume=\"0.3\" multi=\"true\" "
        "switchable=\"false\" "
        "tween=\"false\"/>"
        "  <sound name=\"bad\" volume=\"loud\" tweenTime=\"slow\"/>"
        "</group>"
        "<group name=\"defaults\" volume=\"oops\"><sound name=\"s\"/></group>"
        "<group name=\"twice\" url=\"first/\"/><group name=\"twice\" url=\"second/\"/>";
    return p;
}

TEST_F(ConfigTest, VariantsPlayInTurn) {
    auto c = readConfig(soundDoc());
    struct Case {
        const char* sound;
        std::vector<std::string> files;
        std::vector<int> variants;
    };
    // "gaps" has only two variants, because empty entries between commas are skipped. "plain" and
    // "blank" list no file, so their own name with ".mp3" is used. "onlyEnglish" is asked for in
    // Polish and gives its English file.
    const Case cases[] = {
        {"three", {"a.mp3", "b.mp3", "c.mp3", "a.mp3"}, {0, 1, 2, 0}},
        {"gaps", {"a.mp3", "b.mp3", "a.mp3"}, {0, 1, 0}},
        {"plain", {"plain.mp3", "plain.mp3"}, {0, 0}},
        {"blank", {"blank.mp3"}, {0}},
        {"onlyEnglish", {"e1.mp3", "e1.mp3"}, {0, 0}},
    };
    for (auto& cs : cases) {
        SCOPED_TRACE(cs.sound);
        auto vo = c->getSoundVO("default", cs.sound);
        ASSERT_TRUE(vo);
        for (std::size_t i = 0; i < cs.files.size(); ++i) {
            // This call moves to the next variant and prevSoundID then names the one just given,
            // so the order of the two checks matters.
            EXPECT_EQ(vo->nextFullURL(), "fx/" + cs.files[i]);
            EXPECT_EQ(vo->prevSoundID, cs.variants[i]);
        }
    }
}

TEST_F(ConfigTest, LanguageFallbacksAndTheTurnRestartOnASwitch) {
    auto c = readConfig(soundDoc());
    auto polishOnly = c->getSoundVO("default", "polish");
    // The sound's English list is empty, so the Polish one is used, and it still takes turns: p1,
    // p2, p1.
    english();
    EXPECT_EQ(polishOnly->getURL(), "p1.mp3");
    EXPECT_EQ(polishOnly->getURL(), "p2.mp3");
    EXPECT_EQ(polishOnly->getURL(), "p1.mp3");

    // After p1 and p2 the switch starts the English list at e1, and switching back starts again at
    // p1 instead of going on to p3.
    auto both = c->getSoundVO("default", "both");
    polish();
    EXPECT_EQ(both->getURL(), "p1.mp3");
    EXPECT_EQ(both->getURL(), "p2.mp3");
    english();
    EXPECT_EQ(both->getURL(), "e1.mp3");
    EXPECT_EQ(both->prevSoundID, 0);
    polish();
    EXPECT_EQ(both->getURL(), "p1.mp3");

    // A group without an English folder uses the Polish one.
    auto voice = c->getSoundVO("voices", "inherits");
    english();
    // The empty English folder is replaced by the Polish one, and the file name comes from the
    // sound's own name.
    EXPECT_EQ(voice->nextFullURL(), "voices/pl/inherits.mp3");
}

TEST_F(ConfigTest, GroupValuesAndInheritance) {
    auto c = readConfig(soundDoc());
    auto& g = *c->soundGroups.at("voices");
    // repeat="true" is stored as the largest int, so looping is a very high count, not a separate
    // flag.
    EXPECT_EQ(g.params.loops, 2147483647);
    EXPECT_DOUBLE_EQ(g.params.volume, 0.8);
    EXPECT_TRUE(g.params.switchable);
    EXPECT_TRUE(g.params.tween);
    EXPECT_FALSE(g.params.multi);
    // The group sets no tween time, so this is the default.
    EXPECT_DOUBLE_EQ(g.params.tweenTime, 1.5);
    // The list is split at semicolons, trimmed, and its empty pieces dropped, so " music ;
    // lector;;" gives two names.
    EXPECT_EQ(g.linked, (std::vector<std::string>{"music", "lector"}));
    EXPECT_TRUE(g.isLinkedTo("lector"));
    // The lookup itself does not trim; it wants the exact name.
    EXPECT_FALSE(g.isLinkedTo(" music "));
    EXPECT_EQ(g.group, "characters");

    auto inherits = c->getSoundVO("voices", "inherits");
    EXPECT_EQ(inherits->params.loops, 2147483647);
    EXPECT_DOUBLE_EQ(inherits->params.volume, 0.8);
    EXPECT_TRUE(inherits->params.switchable);
    EXPECT_TRUE(inherits->params.tween);
    EXPECT_DOUBLE_EQ(inherits->params.tweenTime, 1.5);
    EXPECT_DOUBLE_EQ(inherits->params.startVolume, -1);
    // The sound points at the group record held by the configuration, not at a copy of it.
    EXPECT_EQ(inherits->group, &g);

    // Apart from the loop, values set on the sound win over the group's, including a "false" over
    // a "true".
    auto own = c->getSoundVO("voices", "own");
    EXPECT_EQ(own->params.loops, 2147483647);  // a sound cannot switch its group's loop off
    EXPECT_DOUBLE_EQ(own->params.tweenTime, 0.5);
    EXPECT_DOUBLE_EQ(own->params.volume, 0.3);
    EXPECT_TRUE(own->params.multi);
    EXPECT_FALSE(own->params.switchable);
    EXPECT_FALSE(own->params.tween);

    auto bad = c->getSoundVO("voices", "bad");
    EXPECT_DOUBLE_EQ(bad->params.volume, 0.8);  // not a number: the group's value
    EXPECT_DOUBLE_EQ(bad->params.tweenTime, 1.5);
    // A malformed volume on a group has nothing to inherit from and falls back to 1.
    EXPECT_DOUBLE_EQ(c->soundGroups.at("defaults")->params.volume, 1);

    auto& d = *c->soundGroups.at("default");
    EXPECT_TRUE(d.params.multi);
    EXPECT_EQ(d.params.loops, 0);
    EXPECT_TRUE(d.linked.empty());
    // When a group name appears twice, the later one replaces the earlier.
    EXPECT_EQ(c->soundGroups.at("twice")->urls[0], "second/");
    // An unknown group or sound gives null, not an exception, so callers have to test the result.
    EXPECT_EQ(c->getSoundVO("nogroup", "three"), nullptr);
    EXPECT_EQ(c->getSoundVO("default", "nosound"), nullptr);
    EXPECT_EQ(c->soundFolderURL, "assets/sound/");
}

TEST_F(ConfigTest, ScreenRecordsAreRepairedToMatchTheSlots) {
    DocParts p;
    // Two records for four slots, the second with an id that does not match its position.
    p.screens =
        "<screen id=\"0\"><cutscene handsID=\"0\"/></screen><screen id=\"5\" stars=\"2\"><cutscene "
        "handsID=\"0\"/></screen>";
    auto c = readConfig(p, 4);
    ASSERT_EQ(c->screens.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(c->screens[i]);
        // Position wins over the written id: the record marked 5 becomes screen 1.
        EXPECT_EQ(c->screens[i]->id(), i);
        ASSERT_TRUE(c->screens[i]->cutscene);
    }
    // A renumbered record keeps its other values, while a record added to fill a slot has no
    // stars, not the 3 that a missing attribute gives.
    EXPECT_EQ(c->screens[1]->stars, 2);
    EXPECT_EQ(c->screens[2]->stars, 0);
    EXPECT_TRUE(world.traced("CONFIG: screen at position 1 has the id 5"));
    EXPECT_TRUE(world.traced("CONFIG: 2 screen records for 4 screen slots"));
    c->setScreenIndex(3);
    EXPECT_EQ(c->currentScreen, c->screens[3]);
}

TEST_F(ConfigTest, HandClipsAreListedByIdAndUnknownIdsAreRefused) {
    DocParts p;
    // The ids are out of order, 9 lies beyond the four hands listed, and the path of hand 1 leaves
    // the asset folder.
    p.hands =
        "<hand id=\"2\" url=\"h2.tvm\"/><hand id=\"0\" url=\"h0.tvm\"/><hand id=\"9\" url=\"h9.tvm\"/>"
        "<hand id=\"1\" url=\"../../h1.tvm\"/>";
    p.screens =
        "<screen id=\"0\"><cutscene handsID=\"2\"/></screen><screen id=\"1\"><cutscene "
        "handsID=\"3\"/></screen>"
        "<screen id=\"2\"><cutscene handsID=\"1\"/></screen>";
    auto c = readConfig(p);
    // The list has one place per hand element, indexed by id. Place 1 is empty because its path
    // was dropped, and place 3 because no hand has that id.
    EXPECT_EQ(c->handClipURLs, (std::vector<std::string>{"h0.tvm", "", "h2.tvm", ""}));
    EXPECT_EQ(c->screens[0]->cutscene->handsImageID, 2);
    // A reference to an empty place becomes -1, so a screen never points at a clip that has no
    // file.
    EXPECT_EQ(c->screens[1]->cutscene->handsImageID, -1);
    EXPECT_EQ(c->screens[2]->cutscene->handsImageID, -1);
    EXPECT_TRUE(world.traced("hand 1 dropped"));
    EXPECT_TRUE(world.traced("names the hand 3"));
}

TEST_F(ConfigTest, PathsThatLeaveTheAssetFolderAreDropped) {
    DocParts p;
    p.screens = "<screen id=\"0\"><cutscene><image>http://example.com/x.jpg</image></cutscene></screen>";
    // Covers a bad English folder, a bad entry in a file list, a sound whose own name makes the
    // path, and a folder and file that are harmless apart but climb once joined.
    p.sounds =
        "<group name=\"g\" url=\"ok/\" en:url=\"../../\">"
        "<sound name=\"a\" url=\"fine.mp3,../../../x.mp3\"/><sound name=\"../../up\"/><sound name=\"b\" "
        "url=\"b.mp3\"/>"
        "</group>"
        "<group name=\"dots\" url=\".\"><sound name=\"c\" url=\"./x.mp3,y.mp3\"/></group>";
    auto c = readConfig(p);
    EXPECT_EQ(c->screens[0]->cutscene->imageURL(), "");
    auto& g = *c->soundGroups.at("g");
    // Index 0 is the Polish folder and 1 the English one; only the bad one is emptied.
    EXPECT_EQ(g.urls, (std::vector<std::string>{"ok/", ""}));
    // Asked twice on purpose: the dropped variant must not take a turn, so the one left comes up
    // again.
    EXPECT_EQ(c->getSoundVO("g", "a")->getURL(), "fine.mp3");
    EXPECT_EQ(c->getSoundVO("g", "a")->getURL(), "fine.mp3");
    // Without a url the file name comes from the sound's name, so the sound has no usable file and
    // is left out altogether.
    EXPECT_EQ(c->getSoundVO("g", "../../up"), nullptr);
    EXPECT_TRUE(c->getSoundVO("g", "b"));
    // "." + "./x.mp3" would make "../x.mp3".
    EXPECT_EQ(c->getSoundVO("dots", "c")->getURL(), "y.mp3");

    DocParts q;
    q.soundsUrl = "../outside/";
    q.sounds = "<group name=\"g\"><sound name=\"s\"/></group>";
    auto d = readConfig(q);
    EXPECT_EQ(d->soundFolderURL, "");
    EXPECT_TRUE(world.traced("the sound folder leaves the asset folder"));
}

TEST_F(ConfigTest, ADocumentWithoutItsRequiredElementsGivesDefaults) {
    // An empty root, a root with the wrong name, and records without any attributes.
    for (const char* xml : {"<data/>", "<other><config/></other>",
                            "<data><screens><screen/></screens><sounds><group/></sounds></data>"}) {
        SCOPED_TRACE(xml);
        // All three parse as XML, so init runs and has to fill 21 slots and every setting from
        // defaults.
        auto c = readConfig(xml, 21);
        EXPECT_EQ(c->screens.size(), 21u);
        EXPECT_EQ(FPSParams::classState().min, 30);
        EXPECT_EQ(c->accelerometer->shiftMax, (rt::Point{228, 50}));
        EXPECT_EQ(c->screenIndex(), 0);
        EXPECT_TRUE(c->currentScreen);
        // The defaults are not silent: at least one fault is traced for each document.
        EXPECT_TRUE(faulted());
    }
}

TEST_F(ConfigTest, MalformedDocumentsAreRefusedByTheReader) {
    // Empty text, an unclosed element, an entity declaration and mismatched tags. The third is
    // well-formed XML and is refused all the same.
    for (const char* xml : {"", "<data>", "<!DOCTYPE data [<!ENTITY a \"b\">]><data>&a;</data>", "<a></b>"}) {
        std::string error;
        EXPECT_FALSE(ConfigVO::parseDocument(xml, &error)) << xml;
        EXPECT_FALSE(error.empty());
    }
}

class EditionDocumentTest : public ConfigTest {
  protected:
    // Reads the document built into the game with 21 slots, the same way as the small test
    // documents.
    std::shared_ptr<ConfigVO> read() { return readConfig(std::string(EmbeddedConfig::text()), 21); }
};

TEST_F(EditionDocumentTest, ReadsWithoutAFault) {
    auto c = read();
    // The message is built only if the expectation fails; it then lists every trace, which shows
    // the fault itself.
    EXPECT_FALSE(faulted()) << [&] {
        std::string all;
        for (auto& t : world.traces) all += t + "\n";
        return all;
    }();
}

TEST_F(EditionDocumentTest, HoldsTheValuesOfThisEdition) {
    // Fixes the slow namespace before the read, as the frame rates below depend on it.
    DeviceDetectUtils::detect("Android Linux", "Android 13");
    auto c = read();
    EXPECT_EQ(FPSParams::classState().min, 30);
    EXPECT_EQ(FPSParams::classState().max, 30);
    EXPECT_EQ(c->accelerometer->tiltMax, (rt::Point{0.3, 0.2}));
    EXPECT_EQ(c->accelerometer->tiltCenter, (rt::Point{0, 30}));
    EXPECT_EQ(c->accelerometer->shiftMax, (rt::Point{142, 0}));
    EXPECT_FALSE(AccController::classState().useKeyboard);
    EXPECT_FALSE(c->testmode);
    EXPECT_EQ(c->startIndex, 0);
    EXPECT_EQ(c->soundFolderURL, "assets/sound/");
    ASSERT_EQ(c->handClipURLs.size(), 5u);
    for (auto& h : c->handClipURLs) EXPECT_FALSE(h.empty());

    {
        // A second context for a fast device. When the block ends, the checks below go on with c,
        // which was read before it.
        AppContext fast;
        DeviceDetectUtils::detect("Apple iOS", "iPhone OS 6 iPhone5,1");
        read();
        EXPECT_EQ(FPSParams::classState().min, 60);
        EXPECT_EQ(FPSParams::classState().max, 60);
    }

    auto przycisk = c->getSoundVO("default", "przycisk");
    ASSERT_TRUE(przycisk);
    EXPECT_TRUE(przycisk->params.multi);
    EXPECT_DOUBLE_EQ(przycisk->params.volume, 0.5);
    // The folder of this group is empty, so the full name is just the file; the common sound
    // folder is not part of it and has to be put in front by the caller.
    EXPECT_EQ(przycisk->nextFullURL(), "przycisk.mp3");
    // Two sound names may share one file.
    EXPECT_EQ(c->getSoundVO("default", "wybor_ekranu")->nextFullURL(), "przycisk.mp3");
    auto budzik = c->getSoundVO("default", "budzik");
    EXPECT_EQ(budzik->nextFullURL(), "19_budzik.mp3");
    EXPECT_EQ(budzik->params.loops, 2147483647);
    EXPECT_DOUBLE_EQ(budzik->params.volume, 0.5);
    EXPECT_TRUE(c->soundGroups.at("default")->params.multi);
    EXPECT_EQ(c->soundGroups.at("default")->urls[0], "");
}

TEST_F(EditionDocumentTest, HasEveryGroupAndEveryScreenSlot) {
    auto c = read();
    for (const char* g : {"default", "music", "lector", "feedbacks", "insects", "frogs", "tovina", "mis",
                          "zolw", "kot", "skowyt", "demo"})
        EXPECT_TRUE(c->soundGroups.count(g)) << g;
    // These groups have recorded speech in both languages, so each needs an English folder beside
    // the Polish one.
    for (const char* g : {"tovina", "mis", "zolw", "kot", "skowyt", "demo"}) {
        EXPECT_EQ(c->soundGroups.at(g)->group, "characters") << g;
        EXPECT_NE(c->soundGroups.at(g)->urls[1], "")
            << g;  // an English folder, read through the "en" namespace
    }
    ASSERT_EQ(c->screens.size(), 21u);
    for (int i = 0; i < 21; ++i) {
        SCOPED_TRACE(i);
        auto& s = *c->screens[i];
        EXPECT_EQ(s.id(), i);
        // Only screens 0 to 7 hold stars, three each, which makes 24 in all.
        EXPECT_EQ(s.stars, i <= 7 ? 3 : 0);
        ASSERT_TRUE(s.cutscene);
        // The bounds match the five hand clips of this document, so no screen lost its hand to a
        // bad id.
        EXPECT_GE(s.cutscene->handsImageID, 0);
        EXPECT_LT(s.cutscene->handsImageID, 5);
        EXPECT_NE(s.cutscene->imageURL(), "");
        // Pairs each sound name of the screen and its cutscene with the group it is looked up in.
        // An empty name means no sound and is skipped; any other must be found.
        for (auto& [name, group] :
             {std::pair{s.musicName, "music"}, std::pair{s.lectorName, "lector"},
              std::pair{s.cutscene->musicName, "music"}, std::pair{s.cutscene->lectorName, "lector"}})
            if (!name.empty()) {
                EXPECT_TRUE(c->getSoundVO(group, name)) << group << "/" << name;
            }
    }
    EXPECT_EQ(c->screens[0]->type, "menu");
}

}  // namespace
}  // namespace tovina::testing
