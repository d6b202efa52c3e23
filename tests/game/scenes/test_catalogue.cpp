// The catalogue mechanism: a row becomes a program class of its base kind with the row's frame
// scripts; base kinds plug in before or after the rows; the actions reach the base's own virtual
// operations and hooks; rows that cannot be registered are listed with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/interfaces/IScriptHooks.h"
#include "game/scenes/catalogue_fixture.h"
#include "game/view/buttons/PlayStopButton.h"
#include "game/view/buttons/TwoFrameButton.h"

namespace catalogue_test {
namespace {

using tovina::Catalogue;

// Logs what the frame scripts call on it.
class Recorder : public tovina::MultiFPSMovieClip, public tovina::IScriptHooks {
  public:
    // Static, because the class space makes the clips and their frame 1 script has already run
    // before a test holds a pointer to one. All recorders therefore write to one list, in call
    // order.
    inline static std::vector<std::string> log;

    // Logs first and then really stops, so a test can check both the call and the halted playhead.
    void stop() override {
        log.push_back("stop");
        MultiFPSMovieClip::stop();
    }
    void play() override {
        log.push_back("play");
        MultiFPSMovieClip::play();
    }
    void scriptHook(const std::string& word) override { log.push_back("hook " + word); }

  protected:
    // Logged without calling the base, so in these tests a "repeat" leaves the playhead where it
    // is.
    void repeat() override { log.push_back("repeat"); }
    // Takes the place of the base's sound call. An action written without a group, such as s "x",
    // arrives here with the group "default" and is logged as "s x default".
    void s(const std::string& name, const std::string& group) override {
        log.push_back("s " + name + " " + group);
    }
};

// A clip kind without hooks or segments.
class Plain : public rt::MovieClip {};

// An empty result means only that the class is not on the refused list. It may be registered or
// may have no row at all, so the tests check isRegistered as well.
std::string reasonFor(const std::string& className) {
    for (const auto& u : Catalogue::unregistered())
        if (u.row->className == className) return u.reason;
    return "";
}

// A failed ASSERT leaves this helper, not the test that called it. The test then goes on without
// the table.
void addTable(const std::string& text, const std::string& file) {
    std::string error;
    ASSERT_TRUE(Catalogue::addTable(text, file, &error)) << error;
}

class MechanismTest : public CatalogueTest {
  protected:
    // The log outlives a test, so entries of an earlier one would otherwise show up in the next
    // comparison.
    MechanismTest() { Recorder::log.clear(); }
};

TEST_F(MechanismTest, RowsWaitForTheirBaseKindAndRegisterWhicheverComesFirst) {
    // The table itself is accepted although nobody has added t_Recorder yet. Its rows are kept and
    // listed as unregistered in the meantime.
    addTable(
        "class | base kind | frame scripts\n"
        "t_early_1 | t_Recorder | 1: stop\n"
        "t_early_2 | t_Recorder | none\n",
        "t_early.clips");
    EXPECT_FALSE(Catalogue::isRegistered("t_early_1"));
    EXPECT_FALSE(rt::ClassSpace::isProgramClass("t_early_1"));
    EXPECT_EQ(reasonFor("t_early_1"), "base kind \"t_Recorder\" is not added");
    EXPECT_EQ(reasonFor("t_early_2"), "base kind \"t_Recorder\" is not added");

    // This call also registers the two waiting rows. The list holds the words that the kind
    // accepts as hooks; "wave" then reaches scriptHook.
    EXPECT_TRUE(Catalogue::addBase<Recorder>("t_Recorder", {"wave"}));
    // Offered without hook words on purpose: t_late below uses "wave" and still registers, so the
    // first word list is the one kept.
    EXPECT_FALSE(Catalogue::addBase<Recorder>("t_Recorder"));  // the first one stays
    EXPECT_TRUE(Catalogue::hasBase("t_Recorder"));
    for (const char* name : {"t_early_1", "t_early_2"}) {
        EXPECT_TRUE(Catalogue::isRegistered(name)) << name;
        EXPECT_EQ(reasonFor(name), "") << name;
    }
    // A table read after its base kind is there registers at once.
    addTable("class | base kind | frame scripts\nt_late | t_Recorder | 1: wave\n", "t_late.clips");
    EXPECT_TRUE(Catalogue::isRegistered("t_late"));
    auto clip = make<Recorder>("t_late", 1);
    ASSERT_TRUE(clip);
    // The t_early classes are registered but never instantiated, so the only entry comes from the
    // frame 1 script of t_late.
    EXPECT_EQ(Recorder::log, std::vector<std::string>{"hook wave"});
    auto* row = dynamic_cast<tovina::ICatalogueClip*>(clip.get());
    ASSERT_TRUE(row);
    EXPECT_EQ(&row->catalogueRow(), Catalogue::row("t_late"));
    EXPECT_EQ(row->catalogueRow().where(), "t_late.clips:2");
}

TEST_F(MechanismTest, ActionsGoThroughTheBasesOwnOperationsInOrder) {
    Catalogue::addBase<Recorder>("t_Recorder", {"wave"});
    addTable(
        "class | base kind | frame scripts\n"
        "t_actions | t_Recorder | 1: stop; 3: play, s \"x\", wave; 5: repeat, stop; 6: input off, children "
        "input off\n",
        "t_actions.clips");
    auto clip = make<Recorder>("t_actions", 6);
    ASSERT_TRUE(clip);
    EXPECT_EQ(Recorder::log, std::vector<std::string>{"stop"});  // frame 1 once, at the end of creation
    Recorder::log.clear();
    // The qualified call bypasses the virtual override. A plain play() would add a "play" that no
    // frame script made.
    clip->rt::MovieClip::play();  // past the recorder
    frames(4);                    // frames 2 to 5
    // Frame 3 gives the first three entries in the order written and frame 5 the last two; frames
    // 2 and 4 have no script.
    EXPECT_EQ(Recorder::log,
              (std::vector<std::string>{"play", "s x default", "hook wave", "repeat", "stop"}));
    EXPECT_EQ(clip->currentFrame(), 5);
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_TRUE(clip->mouseEnabled());
    // The script of the target frame runs within the jump, so its effect is there without
    // advancing a frame.
    clip->gotoAndStop(6);
    EXPECT_FALSE(clip->mouseEnabled());
    EXPECT_FALSE(clip->mouseChildren());
}

TEST_F(MechanismTest, AScriptOnAFrameBeyondTheTimelineNeverRuns) {
    Catalogue::addBase<Recorder>("t_Recorder", {"wave"});
    addTable("class | base kind | frame scripts\nt_short | t_Recorder | 1: stop; 5: wave; 9: repeat\n",
             "t_short.clips");
    auto clip = make<Recorder>("t_short", 5);
    ASSERT_TRUE(clip);
    Recorder::log.clear();
    clip->rt::MovieClip::play();
    // Five steps lead through 2, 3, 4 and 5 to frame 1. The other seven change nothing, which is
    // why "wave" is counted once.
    frames(12);  // on through frame 5 and round to frame 1, whose stop halts it
    EXPECT_EQ(std::count(Recorder::log.begin(), Recorder::log.end(), "repeat"), 0);
    EXPECT_EQ(std::count(Recorder::log.begin(), Recorder::log.end(), "hook wave"), 1);
}

TEST_F(MechanismTest, ARowItsBaseCannotServeIsListedWithTheReason) {
    Catalogue::addBase<Plain>("t_Plain");
    Catalogue::addBase<Recorder>("t_Recorder", {"wave"});
    // Takes the name before the table is read, so the t_taken row finds it in use although its
    // action is one that t_Plain can serve.
    rt::ClassSpace::registerProgramClass<Plain>("t_taken");
    // Refused rows do not make the table fail. One action the base cannot serve refuses the whole
    // row: t_no_word passes frame 1 and is turned down for frame 2.
    addTable(
        "class | base kind | frame scripts\n"
        "t_no_repeat | t_Plain | 1: stop; 4: repeat\n"
        "t_no_sound | t_Plain | 2: s \"x\"\n"
        "t_no_register | t_Recorder | 1: register zolw/\"00\"\n"
        "t_no_list | t_Recorder | 1: sound list [\"a\"]\n"
        "t_no_word | t_Recorder | 1: wave; 2: remove\n"
        "t_no_hooks | t_Plain | 1: wave\n"
        "t_taken | t_Plain | 1: stop\n"
        "t_fine | t_Plain | 1: stop, input off\n",
        "t_refused.clips");
    struct Case {
        const char* className;
        const char* reason;
    };
    const Case cases[] = {
        {"t_no_repeat", "t_Plain cannot take \"repeat\" (frame 4)"},
        {"t_no_sound", "t_Plain cannot take \"s \"x\"\" (frame 2)"},
        {"t_no_register", "t_Recorder cannot take \"register zolw/\"00\"\" (frame 1)"},
        {"t_no_list", "t_Recorder cannot take \"sound list [\"a\"]\" (frame 1)"},
        {"t_no_word", "t_Recorder cannot take \"remove\" (frame 2)"},
        {"t_no_hooks", "t_Plain cannot take \"wave\" (frame 1)"},
        {"t_taken", "another program class has the name"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Catalogue::isRegistered(c.className)) << c.className;
        EXPECT_EQ(reasonFor(c.className), c.reason) << c.className;
    }
    // Same table and same base kind as refused rows, so a refusal does not spread to its
    // neighbours.
    EXPECT_TRUE(Catalogue::isRegistered("t_fine"));
    // Each refusal leaves a trace line naming the row.
    int lines = 0;
    // This is the fixture's log, not the recorder's. rfind from position 0 is a prefix test, which
    // keeps trace lines about other tables out of the count.
    for (const auto& r : log.of("trace"))
        if (r.fields.value("msg", "").rfind("CATALOGUE: t_refused.clips:", 0) == 0) ++lines;
    EXPECT_EQ(lines, 7);
}

TEST_F(MechanismTest, AClassIsARowOnceAcrossTables) {
    addTable("class | base kind | frame scripts\nt_once | plain clip | 1: stop\n", "t_once_a.clips");
    std::string error;
    EXPECT_FALSE(Catalogue::addTable(
        "class | base kind | frame scripts\nt_new | plain clip | none\nt_once | plain clip | none\n",
        "t_once_b.clips", &error));
    EXPECT_EQ(error, "t_once_b.clips:3: class \"t_once\" is already a row at t_once_a.clips:2");
    // t_new stands before the duplicate and is valid by itself, so no row may be entered until the
    // whole table has been checked.
    EXPECT_FALSE(Catalogue::row("t_new"));  // the whole table is left out
    EXPECT_FALSE(Catalogue::addTable("class | base kind\n", "t_bad.clips", &error));
    EXPECT_EQ(error, "t_bad.clips:1: header: no column \"frame scripts\"");
}

TEST_F(MechanismTest, TheKitKindsTakeTheirVocabularyAndDeclaredChildrenAreFound) {
    // One text holds two tables, parted by a blank line. Each has its own header and so its own
    // columns.
    addTable(
        "class | base kind | tap sounds | frame scripts\n"
        "t_talk | PlayStopButton | zolw \"a\", \"b\" | 1: stop, register Zolw/\"a\", sound name \"b\", "
        "register zolw/\"a\"\n"
        "t_toggle | TwoFrameButton | default \"\", \"x\" | 1: sound list [\"\", \"x\"]\n"
        "\n"
        "class | base kind | frame scripts | declared children\n"
        "t_layer | plain clip | 1: input off | btn (t_toggle), bg (plain clip)\n",
        "t_kit.clips");
    // Made through the common button type; the cast below then shows that the row's base kind
    // chose the actual class.
    auto talk = make<tovina::CoreButton>("t_talk", 2);
    ASSERT_TRUE(talk);
    EXPECT_TRUE(dynamic_cast<tovina::PlayStopButton*>(talk.get()));
    EXPECT_EQ(talk->soundGroup(), "zolw");
    EXPECT_EQ(*talk->sounds, (std::vector<std::string>{"a", "b"}));
    auto toggle = make<tovina::CoreButton>("t_toggle", 2);
    ASSERT_TRUE(toggle);
    EXPECT_EQ(*toggle->sounds, (std::vector<std::string>{"", "x"}));

    // The layer's declared children, as its frame holds them.
    rt::MovieData movie;
    movie.file = "layer.tvm";
    rt::SymbolData s;
    s.name = s.className = "t_layer";
    auto tl = std::make_shared<rt::Timeline>();
    // Placements name the symbol, t_toggle_sym, while the row declares the class, t_toggle. The
    // child's className joins the two.
    tl->placements = {kit_test::place("t_toggle_sym", "btn", 1, 1),
                      kit_test::place("t_toggle_sym", "other", 1, 1, 2)};
    s.timeline = tl;
    movie.symbols.push_back(s);
    rt::SymbolData child;
    child.name = "t_toggle_sym";
    child.className = "t_toggle";
    child.timeline = std::make_shared<rt::Timeline>();
    movie.symbols.push_back(child);
    space.add(std::move(movie), "");
    auto layer = space.instantiateAs<tovina::CatalogueClip<rt::MovieClip>>("t_layer");
    ASSERT_TRUE(layer);
    // "input off" affects the layer alone, so its children still take input; "children input off"
    // is a separate action.
    EXPECT_FALSE(layer->mouseEnabled());
    EXPECT_TRUE(layer->mouseChildren());
    // A child is found only if the row declares its name and the frame also holds it; the last two
    // checks each lack one of these.
    ASSERT_TRUE(layer->declaredChild("btn"));
    EXPECT_TRUE(dynamic_cast<tovina::TwoFrameButton*>(layer->declaredChild("btn").get()));
    EXPECT_FALSE(layer->declaredChild("other"));  // placed, but not declared
    EXPECT_FALSE(layer->declaredChild("bg"));     // declared, but not placed
}

}  // namespace
}  // namespace catalogue_test
