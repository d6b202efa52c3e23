/*
 * Builds display objects by name from a small movie written as XML and checks how its data and
 * compiled program classes combine. The text is parsed, the result is moved into a ClassSpace, and
 * instantiate then makes a symbol, using its program class where one is registered. The probe
 * classes report what they saw during construction and on their first frame into one global
 * record, which the fixture resets before each test. Skipped or duplicate definitions are checked
 * through the trace messages they leave.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/runtime.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/movie_format.h"
#include "runtime/movie/movie_test_util.h"

namespace {

using rt::ClassSpace;
using rt::DisplayObject;
using rt::MovieClip;

// What the probe classes saw while they were made.
struct ProbeLog {
    std::string nameInConstructor;
    // Whether a child placed on frame 1 could already be found when the constructor body ran.
    bool innerBeforeBody = false;
    // Counts runs of the frame 1 script, which stands for the moment a clip is fully placed.
    int births = 0;
    bool bornWithParent = false;
    double xAtBirth = 0;
    // Stays at 1 as long as a clip made by code does not pick up the timeline of the symbol being
    // built.
    int framesOfCodeMadeClip = 0;
};
// Global because the probe constructors take no arguments and so cannot be handed a place to
// report to.
ProbeLog probe;

class ProbeClip : public MovieClip {
  public:
    ProbeClip() {
        probe.nameInConstructor = name();
        probe.innerBeforeBody = getChildByName("inner") != nullptr;
        // Frame numbers start at 1. Parent and position are read here and not in the constructor,
        // because the placement is applied only after construction.
        addFrameScript(1, [this] {
            ++probe.births;
            probe.bornWithParent = parent() != nullptr;
            probe.xAtBirth = x();
        });
    }
};

// A program class that is no MovieClip; it makes a clip by code in its constructor.
class ProbeSprite : public rt::Sprite {
  public:
    ProbeSprite() {
        probe.nameInConstructor = name();
        // This clip belongs to no symbol. Had the 7-frame timeline of SpriteProbe been left for
        // the next clip made, this one would take it.
        probe.framesOfCodeMadeClip = rt::make<MovieClip>()->totalFrames();
    }
};

class CodeOnly : public MovieClip {
  public:
    CodeOnly() { probe.nameInConstructor = name(); }
};

// The initialiser runs before main, so the classes are registered before a test starts.
[[maybe_unused]] const bool registered = [] {
    ClassSpace::registerProgramClass<ProbeClip>("test_ProbeClip");
    ClassSpace::registerProgramClass<ProbeSprite>("test_ProbeSprite");
    ClassSpace::registerProgramClass<CodeOnly>("test_CodeOnly");
    return true;
}();

// The placements use frame spans: in Holder, "early" exists on frame 1 only and "late" from frame
// 3 on. Some entries are wrong on purpose: Missing is placed but never defined, test_NotRegistered
// names no registered class, and Loop places itself.
const char* kLibrary = R"(<movie>
  <symbol name="Probe" class="test_ProbeClip" kind="clip" frames="4">
    <place symbol="Inner" name="inner"/>
  </symbol>
  <symbol name="Inner" kind="clip" frames="2"/>
  <symbol name="Holder" kind="clip" frames="3">
    <action frame="1" do="stop"/>
    <place symbol="Probe" name="early" x="7" to="1"/>
    <place symbol="Probe" name="late" x="9" from="3"/>
  </symbol>
  <symbol name="LateGroup" kind="clip" frames="2">
    <place symbol="Group" name="group" from="2"/>
  </symbol>
  <symbol name="Group" kind="sprite"><place symbol="Probe" name="member" x="5"/></symbol>
  <symbol name="SpriteProbe" class="test_ProbeSprite" kind="clip" frames="7">
    <place symbol="Box" name="box" x="3"/>
  </symbol>
  <symbol name="Unbound" class="test_NotRegistered" kind="clip" frames="5"/>
  <symbol name="Scene" kind="sprite">
    <action frame="1" do="childrenInputOff inputOff"/>
    <place symbol="Box" name="area" x="1" y="2" alpha="0.5" visible="false"/>
    <place symbol="Box" name="masker" mask="true"/>
    <place symbol="Caption" name="caption" scaleX="2" rotation="45"/>
    <place symbol="Missing" name="gap"/>
  </symbol>
  <symbol name="SceneClip" kind="clip" frames="3">
    <action frame="1" do="childrenInputOff inputOff"/>
    <place symbol="Box" name="area" x="1" y="2" alpha="0.5" visible="false" to="3"><key frame="3" x="9"/></place>
    <place symbol="Box" name="masker" mask="true"/>
    <place symbol="Caption" name="caption" scaleX="2" rotation="45"/>
    <place symbol="Missing" name="gap"/>
  </symbol>
  <symbol name="Box" kind="shape">
    <rect width="10" height="10" color="#FF0000"/>
    <fill color="#00FF00"><rect width="20" height="20"/><rect x="5" y="5" width="10" height="10"/></fill>
  </symbol>
  <symbol name="Swatch" kind="bitmap"><solid width="2" height="2" color="#112233" alpha="0.5"/></symbol>
  <symbol name="Caption" kind="text"><text size="18" width="50" height="22" color="#0000FF" align="right">hi</text></symbol>
  <symbol name="Loop" kind="clip"><place symbol="Loop" name="again"/></symbol>
  <sound name="tap" src="assets/sound/tap.mp3"/>
</movie>)";

class ClassSpaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The record is shared by the whole program, so what an earlier test left must go first.
        probe = {};
        std::string err;
        auto movie = rt::parseMovie(kLibrary, "lib.tvm", &err);
        ASSERT_TRUE(movie) << err;
        space.add(std::move(*movie), "");
    }
    rt::Runtime runtime{640, 480};
    ClassSpace space;
    // Fixture members are built before SetUp runs, so the log also hears what is traced while the
    // library is added.
    movietest::TraceLog log;
};

TEST_F(ClassSpaceTest, ProgramClassKnowsItsNameAndFrameOneChildrenInItsConstructor) {
    auto o = space.instantiate("Probe", "cow");
    auto clip = std::dynamic_pointer_cast<ProbeClip>(o);
    ASSERT_TRUE(clip);
    EXPECT_EQ(probe.nameInConstructor, "cow");
    EXPECT_TRUE(probe.innerBeforeBody);
    EXPECT_EQ(clip->totalFrames(), 4);
    EXPECT_EQ(probe.births, 1);  // frame 1's script, once, at the end of the creation
    EXPECT_EQ(ClassSpace::current(), &space);
}

TEST_F(ClassSpaceTest, TimelineChildIsBornAfterItWasPlacedAndAdded) {
    auto holder = space.instantiateAs<MovieClip>("Holder", "holder");
    ASSERT_TRUE(holder);
    ASSERT_TRUE(holder->getChildByName("early"));
    // Only "early" is born so far; "late" waits for frame 3, and the stop on frame 1 keeps the
    // holder from getting there by itself.
    EXPECT_EQ(probe.births, 1);
    EXPECT_TRUE(probe.bornWithParent);
    EXPECT_EQ(probe.xAtBirth, 7);

    // The go-to must build the child at once, without a frame of the loop in between, and still
    // place and add it before its script runs.
    holder->gotoAndStop(3);  // a child of a later frame, made by a go-to from code
    ASSERT_TRUE(holder->getChildByName("late"));
    EXPECT_EQ(holder->getChildByName("early"), nullptr);
    EXPECT_EQ(probe.births, 2);
    EXPECT_TRUE(probe.bornWithParent);
    EXPECT_EQ(probe.xAtBirth, 9);
}

TEST_F(ClassSpaceTest, ClipInsideADataSpriteMadeByTheFrameLoopIsBornOnce) {
    auto holder = space.instantiateAs<MovieClip>("LateGroup", "holder");
    ASSERT_TRUE(holder);
    // The group starts on frame 2, so creating the holder makes no Probe yet.
    EXPECT_EQ(probe.births, 0);
    // One step takes the holder to frame 2, which builds the group and, inside it, the clip.
    runtime.runFrames(1);
    auto group = holder->child<rt::Sprite>("group");
    ASSERT_TRUE(group);
    auto member = group->child<MovieClip>("member");
    ASSERT_TRUE(member);
    EXPECT_EQ(probe.births, 1);
    EXPECT_TRUE(probe.bornWithParent);
    EXPECT_EQ(probe.xAtBirth, 5);
    runtime.runFrames(2);  // registered with the frame loop: it plays on
    // Born on frame 1, it stands on frame 3 after two more steps.
    EXPECT_EQ(member->currentFrame(), 3);
}

TEST_F(ClassSpaceTest, ClassThatIsNoClipGetsFrameOneAndLeavesNoTimelinePending) {
    auto o = space.instantiateAs<ProbeSprite>("SpriteProbe", "sp");
    ASSERT_TRUE(o);
    EXPECT_EQ(probe.nameInConstructor, "sp");
    EXPECT_EQ(probe.framesOfCodeMadeClip, 1);  // the symbol's 7-frame timeline was not taken
    auto box = o->getChildByName("box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->x(), 3);
    // Asks for one more plain clip after the build, to show that the unused timeline is not still
    // waiting for a taker.
    EXPECT_EQ(rt::make<MovieClip>()->totalFrames(), 1);
}

TEST_F(ClassSpaceTest, CodeOnlyProgramClassIsMadeWithoutASymbol) {
    EXPECT_TRUE(space.hasClass("test_CodeOnly"));
    // No symbol has this name, so the registered class name alone is enough to make the object.
    auto o = space.instantiate("test_CodeOnly", "solo");
    ASSERT_TRUE(std::dynamic_pointer_cast<CodeOnly>(o));
    EXPECT_EQ(probe.nameInConstructor, "solo");
    EXPECT_EQ(o->name(), "solo");
}

TEST_F(ClassSpaceTest, UnknownClassIsAMissWithATraceLine) {
    EXPECT_FALSE(space.hasClass("Nope"));
    EXPECT_EQ(space.instantiate("Nope", "x"), nullptr);
    EXPECT_TRUE(log.has("unknown class \"Nope\""));
}

TEST_F(ClassSpaceTest, UnregisteredProgramClassFallsBackToTheDataOnce) {
    auto a = space.instantiateAs<MovieClip>("Unbound", "a");
    auto b = space.instantiateAs<MovieClip>("Unbound", "b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->totalFrames(), 5);
    int lines = 0;
    // Each comparison adds 0 or 1, so this counts the lines that name the class. Two instances
    // must give one line, not two.
    for (auto& l : log.lines) lines += l.find("test_NotRegistered") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(ClassSpaceTest, DataOnlySpriteBuildsItsChildrenHitAreaMaskAndInputFlags) {
    auto scene = space.instantiateAs<rt::Sprite>("Scene", "scene");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->kind(), rt::DisplayKind::Sprite);
    // Four placements give three children, because a missing symbol drops only itself and not the
    // rest of the sprite.
    ASSERT_EQ(scene->numChildren(), 3);  // "Missing" is skipped with a trace line
    EXPECT_TRUE(log.has("unknown class \"Missing\""));
    auto area = scene->getChildByName("area");
    ASSERT_TRUE(area);
    EXPECT_EQ(area->x(), 1);
    EXPECT_EQ(area->y(), 2);
    EXPECT_EQ(area->alpha(), 0.5);
    EXPECT_FALSE(area->visible());
    EXPECT_EQ(scene->hitArea(), area.get());
    EXPECT_EQ(scene->mask(), scene->getChildByName("masker"));
    auto caption = scene->child<rt::TextField>("caption");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->scaleX(), 2);
    EXPECT_NEAR(caption->rotation(), 45, 1e-9);
    // The two words of the frame 1 action switch off input for the sprite and for its children.
    EXPECT_FALSE(scene->mouseEnabled());
    EXPECT_FALSE(scene->mouseChildren());
}

// A sprite's only frame and a clip's first frame are built by the same rules.
TEST_F(ClassSpaceTest, SpriteAndClipOfTheSamePlacementsStandAlikeOnFrameOne) {
    auto scene = space.instantiateAs<rt::Sprite>("Scene", "scene");
    auto clip = space.instantiateAs<MovieClip>("SceneClip", "clip");
    ASSERT_TRUE(scene && clip);
    // Must hold before the loop, which uses one index for both child lists.
    ASSERT_EQ(clip->numChildren(), scene->numChildren());
    for (int i = 0; i < scene->numChildren(); ++i) {
        const DisplayObject& a = *scene->children()[std::size_t(i)];
        const DisplayObject& b = *clip->children()[std::size_t(i)];
        SCOPED_TRACE(a.name());
        EXPECT_EQ(b.name(), a.name());
        EXPECT_EQ(b.kind(), a.kind());
        // Compares six numbers at once. The clip is still on frame 1, so the key that moves "area"
        // to x = 9 on frame 3 must not show yet.
        EXPECT_EQ(std::vector<double>({b.x(), b.y(), b.alpha(), b.scaleX(), b.scaleY(), b.rotation()}),
                  std::vector<double>({a.x(), a.y(), a.alpha(), a.scaleX(), a.scaleY(), a.rotation()}));
        EXPECT_EQ(b.visible(), a.visible());
    }
    ASSERT_TRUE(clip->hitArea() && clip->mask());
    EXPECT_EQ(clip->hitArea()->name(), "area");
    EXPECT_EQ(clip->mask()->name(), "masker");
    EXPECT_EQ(clip->mouseEnabled(), scene->mouseEnabled());
    EXPECT_EQ(clip->mouseChildren(), scene->mouseChildren());
}

TEST_F(ClassSpaceTest, ShapesBitmapsAndTextComeFromTheData) {
    auto box = space.instantiateAs<rt::Shape>("Box", "b");
    ASSERT_TRUE(box);
    // The lone rect is one fill, and the two rects inside the fill element form a single second
    // one, which is what lets the inner rect cut a hole.
    EXPECT_EQ(box->graphics().fills().size(), 2u);
    EXPECT_TRUE(box->hitTestLocal({2, 2}));
    // Inside the 20 by 20 rect and past the hole, which spans 5 to 15.
    EXPECT_TRUE(box->hitTestLocal({17, 17}));
    // The first fill cannot cover the hole at this point, as it ends at 10.
    EXPECT_FALSE(box->hitTestLocal({12, 12}));  // the even-odd hole of the second fill
    EXPECT_EQ(box->name(), "b");

    auto swatch = space.instantiateAs<rt::Bitmap>("Swatch");
    ASSERT_TRUE(swatch && swatch->bitmapData());
    EXPECT_EQ(swatch->bitmapData()->width(), 2);
    // An alpha of 0.5 is 127.5 out of 255, rounded up to 128, which is 0x80 in the top byte.
    EXPECT_EQ(swatch->bitmapData()->getPixel32(1, 1), 0x80112233u);
    // Instances of one bitmap symbol share its pixels.
    EXPECT_EQ(space.instantiateAs<rt::Bitmap>("Swatch")->bitmapData(), swatch->bitmapData());

    auto text = space.instantiateAs<rt::TextField>("Caption");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "hi");
    EXPECT_EQ(text->fontSize(), 18);
    EXPECT_EQ(text->textColor(), 0x0000FFu);
    EXPECT_EQ(text->boxWidth(), 50);
    EXPECT_EQ(text->align(), rt::TextAlign::Right);

    EXPECT_EQ(space.soundFile("tap"), "assets/sound/tap.mp3");
    EXPECT_EQ(space.soundFile("nope"), "");
}

TEST_F(ClassSpaceTest, CurvesGradientsAndStrokesReachTheGraphics) {
    const char* text = R"(<movie>
<symbol name="Art" kind="shape">
  <path d="M 0 0 L 20 0 Q 20 20 0 20 Z" color="#102030"/>
  <fill alpha="0.5"><linear x2="10"><stop offset="0"/><stop offset="1" color="#FFFFFF"/></linear>
    <rect x="30" width="10" height="10"/></fill>
  <stroke width="2" color="#FF0000"><path d="M 0 40 C 10 30 20 50 30 40"/><path d="M 0 50 L 9 50 L 9 59 Z"/>
    <rect y="60" width="5" height="5"/></stroke>
</symbol>
</movie>)";
    std::string err;
    auto m = rt::parseMovie(text, "art.tvm", &err);
    ASSERT_TRUE(m) << err;
    space.add(std::move(*m), "");
    auto art = space.instantiateAs<rt::Shape>("Art");
    ASSERT_TRUE(art);
    const auto& fills = art->graphics().fills();
    // One entry for each drawing element: the path, the gradient fill and the stroke, whose three
    // outlines share one entry.
    ASSERT_EQ(fills.size(), 3u);
    ASSERT_EQ(fills[0].curves.size(), 1u);
    EXPECT_EQ(fills[0].curves[0].size(), 2u);   // the line and the curve, drawn as such
    // The curve bends from (20,0) to (0,20) with its control point at (20,20) and passes through
    // (15,15), so (13,13) is inside and (19,19) is not.
    EXPECT_TRUE(art->hitTestLocal({13, 13}));   // inside the curve
    EXPECT_FALSE(art->hitTestLocal({19, 19}));  // outside it, inside its box
    ASSERT_TRUE(fills[1].gradient);
    EXPECT_EQ(fills[1].alpha, 0.5);
    EXPECT_EQ(fills[1].gradient->x1, 10);
    EXPECT_FALSE(fills[2].filled);
    // The flag covers the whole stroke, which mixes open and closed outlines. A closed one is
    // therefore told by its last point repeating its first.
    EXPECT_FALSE(fills[2].closed);
    ASSERT_EQ(fills[2].paths.size(), 3u);
    EXPECT_FALSE(fills[2].paths[0].front() == fills[2].paths[0].back());  // open
    EXPECT_TRUE(fills[2].paths[1].front() == fills[2].paths[1].back());   // Z: back to the start
    EXPECT_TRUE(fills[2].paths[2].front() == fills[2].paths[2].back());   // a rect stays closed
    EXPECT_EQ(fills[2].lineThickness, 2);
    // The point touches the stroked rect, which spans x 0 to 5 and y 60 to 65, and no filled shape
    // reaches it.
    EXPECT_FALSE(art->hitTestLocal({5, 62}));  // strokes are not hit
}

TEST_F(ClassSpaceTest, ReloadingTheSameMovieIsQuiet) {
    const char* text = R"(<movie>
<symbol name="Again" kind="text"><text>one</text></symbol>
</movie>)";
    // The second pass adds the same symbol from the same file name and line, which must not be
    // reported as a clash.
    for (int i = 0; i < 2; ++i) {
        std::string err;
        auto m = rt::parseMovie(text, "again.tvm", &err);
        ASSERT_TRUE(m) << err;
        space.add(std::move(*m), "");
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<rt::TextField>(space.instantiate("Again")));
    EXPECT_FALSE(log.has("\"Again\" of again.tvm:2 ignored"));
}

TEST_F(ClassSpaceTest, SymbolPlacingItselfIsCutOff) {
    auto loop = space.instantiateAs<MovieClip>("Loop");
    ASSERT_TRUE(loop);
    // The inner placement is dropped instead of being built, as each Loop would otherwise need
    // another one without end.
    EXPECT_EQ(loop->numChildren(), 0);
    EXPECT_TRUE(log.has("places itself"));
}

TEST_F(ClassSpaceTest, FirstDefinitionWins) {
    std::string err;
    auto later = rt::parseMovie(R"(<movie>
<symbol name="Box" kind="text"><text>later</text></symbol>
<symbol name="Fresh" kind="text"><text>new</text></symbol>
<symbol name="Fresh" kind="shape"/>
</movie>)",
                                "later.tvm", &err);
    ASSERT_TRUE(later) << err;
    space.add(std::move(*later), "");
    // The library's shape was added first and wins over the later text of the same name.
    EXPECT_TRUE(std::dynamic_pointer_cast<rt::Shape>(space.instantiate("Box")));
    // The rule also holds within one file: the text on its third line wins over the shape on its
    // fourth.
    EXPECT_TRUE(std::dynamic_pointer_cast<rt::TextField>(space.instantiate("Fresh")));
    EXPECT_TRUE(log.has("symbol \"Box\" of later.tvm:2 ignored; first defined at lib.tvm:"));
    EXPECT_TRUE(log.has("symbol \"Fresh\" of later.tvm:4 ignored"));

    // Registering a taken name returns false and leaves the earlier class bound, as the next line
    // shows.
    EXPECT_FALSE(ClassSpace::registerProgramClass<CodeOnly>("test_ProbeClip"));
    EXPECT_TRUE(std::dynamic_pointer_cast<ProbeClip>(space.instantiate("test_ProbeClip")));
}

TEST(ClassSpaceLife, EachSpaceHasItsOwnSymbols) {
    rt::Runtime runtime(64, 64);
    // Held by pointer so that the first space can be ended before the second is made.
    auto first = std::make_unique<ClassSpace>();
    auto movie = rt::parseMovie("<movie><symbol name=\"OnlyHere\" kind=\"clip\"/></movie>", "m.tvm", nullptr);
    ASSERT_TRUE(movie);
    first->add(std::move(*movie), "");
    EXPECT_TRUE(first->hasClass("OnlyHere"));
    first.reset();
    // Destroying the current space leaves none current, not a dangling pointer; the next one
    // constructed takes its place.
    EXPECT_EQ(ClassSpace::current(), nullptr);
    ClassSpace fresh;
    EXPECT_EQ(ClassSpace::current(), &fresh);
    EXPECT_FALSE(fresh.hasClass("OnlyHere"));
    EXPECT_TRUE(fresh.hasClass("test_CodeOnly"));  // program classes are compiled in
}

}  // namespace
