/*
 * Tests the path from motion XML to a moving sprite. Small string builders assemble documents,
 * which the parser turns into motions with a source and sorted keyframes, or rejects with a
 * reason. Further tests read interpolated frames straight from a parsed motion. The player tests
 * then apply such a motion to a sprite, stepping the runtime by hand so that each expected
 * position belongs to a known frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/core/runtime.h"
#include "runtime/tween/motion.h"
#include "runtime/tween/motion_player.h"
#include "support/param_name.h"

namespace {

// The root carries no namespace, because the parser refuses a root inside one (see the
// rootInANamespace case).
std::string motionXml(const std::string& motions) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<motion>" + motions + "</motion>";
}

// The default namespace declared here also covers unprefixed children in the body, such as source
// and Keyframe. Text that uses the geom prefix is only well formed inside this element.
std::string motionEl(const std::string& attrs, const std::string& body) {
    return "<Motion xmlns=\"urn:tovina:motion\" xmlns:geom=\"urn:tovina:motion:geom\" "
           "xmlns:filters=\"urn:tovina:motion:filters\" " +
           attrs + ">" + body + "</Motion>";
}

// Must stay above kSmall: constants in one source file are initialised from top to bottom, and
// kSmall copies this text while it is being built.
const std::string kSource =
    "<source><Source frameRate=\"30\" x=\"12.7\" y=\"-3.2\" scaleX=\"1\" scaleY=\"1\" rotation=\"0\" "
    "elementType=\"movie clip\" symbolName=\"bugs/fly\">"
    "<dimensions><geom:Rectangle left=\"-5\" top=\"-4\" width=\"40\" height=\"30\"/></dimensions>"
    "<transformationPoint><geom:Point x=\"0.5\" y=\"0.25\"/></transformationPoint>"
    "<matrix a=\"0.5\" b=\"0.25\" c=\"-0.25\" d=\"0.5\" tx=\"100\" ty=\"200\"/>"
    "</Source></source>";

// Duration 5 means frames 0 to 4, so index 4 is the last one allowed. The first keyframe carries
// no values and the second leaves out scaleY. The player tests use this document too, so changing
// a number here changes their expected positions.
const std::string kSmall =
    motionXml(motionEl("duration=\"5\" v=\"1.3\"", kSource + "<Keyframe index=\"0\"/>"
                                                             "<Keyframe index=\"4\" x=\"40\" y=\"-20\" "
                                                             "scaleX=\"2\" rotation=\"90\"/>"));

TEST(MotionParse, ReadsASmallDocument) {
    auto r = rt::parseMotionDocument(kSmall);
    ASSERT_TRUE(r) << r.error;
    ASSERT_EQ(r.document->motions.size(), 1u);
    const rt::Motion& m = r.document->motions[0];
    EXPECT_EQ(m.duration, 5);
    EXPECT_EQ(m.version, "1.3");
    EXPECT_EQ(m.source.frameRate, 30);
    EXPECT_EQ(m.source.x, 12.7);
    EXPECT_EQ(m.source.y, -3.2);
    EXPECT_EQ(m.source.elementType, "movie clip");
    EXPECT_EQ(m.source.symbolName, "bugs/fly");
    ASSERT_TRUE(m.source.dimensions);
    EXPECT_EQ(*m.source.dimensions, (rt::Rect{-5, -4, 40, 30}));
    ASSERT_TRUE(m.source.transformationPoint);
    EXPECT_EQ(*m.source.transformationPoint, (rt::Point{0.5, 0.25}));
    ASSERT_TRUE(m.source.matrix);
    EXPECT_EQ(*m.source.matrix, (rt::Matrix{0.5, 0.25, -0.25, 0.5, 100, 200}));
    ASSERT_EQ(m.keyframes.size(), 2u);
    EXPECT_EQ(m.keyframes[0].index, 0);
    // An attribute that is left out stays an empty optional, not 0, so interpolation can pass over
    // this keyframe for x.
    EXPECT_FALSE(m.keyframes[0].x);
    EXPECT_EQ(m.keyframes[1].index, 4);
    EXPECT_EQ(m.keyframes[1].x, 40);
    EXPECT_EQ(m.keyframes[1].rotation, 90);
    EXPECT_FALSE(m.keyframes[1].scaleY);
}

// Only elements named Motion in the motion namespace count, so two of the four children remain, in
// document order. The second has its source inside an extra wrapper, and its keyframes are written
// as 2, 1.
TEST(MotionParse, KeepsMotionOrderAndFindsTheSourceAsADescendant) {
    const std::string doc =
        motionXml(motionEl("duration=\"2\"", "<source><Source x=\"1\" y=\"2\"/></source>") +
                  "<other xmlns=\"urn:tovina:motion\"/>" +
                  motionEl("duration=\"3\"",
                           "<wrap><source><Source x=\"5.9\" y=\"-6.9\"/></source></wrap>"
                           "<Keyframe index=\"2\" x=\"1\"/><Keyframe index=\"1\" x=\"9\"/>") +
                  "<Motion duration=\"7\"/>");  // not in the motion namespace: not a motion
    auto r = rt::parseMotionDocument(doc);
    ASSERT_TRUE(r) << r.error;
    ASSERT_EQ(r.document->motions.size(), 2u);
    EXPECT_EQ(r.document->motions[0].duration, 2);
    const rt::Motion& m = r.document->motions[1];
    EXPECT_EQ(m.duration, 3);
    EXPECT_FALSE(m.source.matrix);
    EXPECT_EQ(m.source.x, 5.9);
    EXPECT_EQ(m.source.y, -6.9);
    ASSERT_EQ(m.keyframes.size(), 2u);
    EXPECT_EQ(m.keyframes[0].index, 1);  // sorted
    EXPECT_EQ(m.keyframes[1].index, 2);
}

TEST(MotionParse, NamespacePrefixesMayDiffer) {
    const std::string doc =
        "<motion><m:Motion xmlns:m=\"urn:tovina:motion\" duration=\"1\"><m:source><m:Source x=\"3\">"
        "<m:matrix tx=\"4\" ty=\"5\"/></m:Source></m:source></m:Motion></motion>";
    auto r = rt::parseMotionDocument(doc);
    ASSERT_TRUE(r) << r.error;
    // Attributes missing from a matrix take the identity values: only tx and ty are given, so a
    // and d are 1 while b and c are 0.
    EXPECT_EQ(*r.document->motions[0].source.matrix, (rt::Matrix{1, 0, 0, 1, 4, 5}));
}

// A bad optional number falls back to its default instead of failing the document: 0 for x and
// rotation, 1 for scaleX, empty for a keyframe property. Spaces around a number and a leading plus
// are accepted; trailing text as in "12px", non-finite words and the overflowing 1e999 are not.
// Duration and keyframe index are stricter, as the malformed cases show.
TEST(MotionParse, UnreadableOptionalNumbersCountAsAbsent) {
    const std::string doc =
        motionXml(motionEl("duration=\"3\"",
                           "<source><Source x=\"abc\" y=\" 7 \" scaleX=\"nan\" rotation=\"1e999\">"
                           "<matrix a=\"x\" tx=\"inf\" ty=\"2\"/></Source></source>"
                           "<Keyframe index=\"1\" x=\"12px\" y=\"+3\"/>"));
    auto r = rt::parseMotionDocument(doc);
    ASSERT_TRUE(r) << r.error;
    const rt::Motion& m = r.document->motions[0];
    EXPECT_EQ(m.source.x, 0);
    EXPECT_EQ(m.source.y, 7);
    EXPECT_EQ(m.source.scaleX, 1);
    EXPECT_EQ(m.source.rotation, 0);
    EXPECT_EQ(*m.source.matrix, (rt::Matrix{1, 0, 0, 1, 0, 2}));
    EXPECT_FALSE(m.keyframes[0].x);
    EXPECT_EQ(m.keyframes[0].y, 3);
}

// The text is a std::string because one case contains a zero byte, which would end a C string
// early.
struct Malformed {
    const char* name;
    std::string text;
    const char* errorPart;
    friend void PrintTo(const Malformed& c, std::ostream* os) { *os << c.name; }
};

class MotionMalformed : public testing::TestWithParam<Malformed> {};

TEST_P(MotionMalformed, IsRejectedWithAReason) {
    auto r = rt::parseMotionDocument(GetParam().text);
    EXPECT_FALSE(r);
    // No partial document comes back, even when an earlier motion was good, as in
    // secondMotionBroken.
    EXPECT_FALSE(r.document);
    EXPECT_NE(r.error.find(GetParam().errorPart), std::string::npos) << r.error;
}

// A valid minimal source, so that a case using it fails for the defect it names and not for a
// missing Source.
const std::string kSrc = "<source><Source x=\"1\" y=\"2\"/></source>";

// XML syntax errors are recognised by "line" in the message, the other cases by the thing at
// fault. Indexes run from 0 to duration - 1, so with duration 3 index 2 would pass and 3 is
// refused. The binary case passes its length, 20, explicitly to keep the bytes after the zero. In
// the doctype case &b; would expand to 8 * 10 = 80 characters, but the document type itself is the
// reason for refusal.
INSTANTIATE_TEST_SUITE_P(
    Documents, MotionMalformed,
    testing::Values(
        Malformed{"empty", "", "line"}, Malformed{"notXml", "motion duration=5", "line"},
        Malformed{"unclosed", "<motion><Motion xmlns=\"urn:tovina:motion\" duration=\"1\">", "line"},
        Malformed{"binary", std::string("<motion>\0\xff\xfe</motion>", 20), "line"},
        Malformed{"wrongRoot", "<motions/>", "root"},
        Malformed{"rootInANamespace",
                  "<motion xmlns=\"urn:tovina:motion\">" + motionEl("duration=\"1\"", kSrc) + "</motion>",
                  "root"},
        Malformed{"noMotion", "<motion/>", "no Motion"},
        Malformed{"motionOutsideTheNamespace",
                  "<motion><Motion duration=\"1\">" + kSrc + "</Motion></motion>", "no Motion"},
        Malformed{"noDuration", motionXml(motionEl("", kSrc)), "duration"},
        Malformed{"zeroDuration", motionXml(motionEl("duration=\"0\"", kSrc)), "duration"},
        Malformed{"fractionalDuration", motionXml(motionEl("duration=\"2.5\"", kSrc)), "duration"},
        Malformed{"hugeDuration", motionXml(motionEl("duration=\"99999999999\"", kSrc)), "duration"},
        Malformed{"noSource", motionXml(motionEl("duration=\"3\"", "<source/>")), "Source"},
        Malformed{"keyframeWithoutIndex", motionXml(motionEl("duration=\"3\"", kSrc + "<Keyframe x=\"1\"/>")),
                  "index"},
        Malformed{"keyframeNegative",
                  motionXml(motionEl("duration=\"3\"", kSrc + "<Keyframe index=\"-1\"/>")), "index"},
        Malformed{"keyframePastTheEnd",
                  motionXml(motionEl("duration=\"3\"", kSrc + "<Keyframe index=\"3\"/>")), "index"},
        Malformed{
            "keyframeRepeated",
            motionXml(motionEl("duration=\"3\"", kSrc + "<Keyframe index=\"1\"/><Keyframe index=\"1\"/>")),
            "repeated"},
        Malformed{"secondMotionBroken",
                  motionXml(motionEl("duration=\"3\"", kSrc) + motionEl("duration=\"x\"", kSrc)), "duration"},
        Malformed{
            "doctype",
            "<!DOCTYPE motion [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><motion>" +
                motionEl("duration=\"1\"", "<source><Source symbolName=\"&b;\"/></source>") + "</motion>",
            "document type"}),
    test_support::ReadableName());

// Each property has its own chain of keyframes: x uses 2 and 6 and ignores 4, which carries only y
// and scaleY.
TEST(MotionFrames, InterpolateEachPropertyBetweenTheKeyframesThatCarryIt) {
    const std::string doc =
        motionXml(motionEl("duration=\"9\"", kSrc + "<Keyframe index=\"0\"/>"
                                                    "<Keyframe index=\"2\" x=\"20\"/>"
                                                    "<Keyframe index=\"4\" y=\"8\" scaleY=\"3\"/>"
                                                    "<Keyframe index=\"6\" x=\"-20\"/>"));
    auto r = rt::parseMotionDocument(doc);
    ASSERT_TRUE(r) << r.error;
    const rt::Motion& m = r.document->motions[0];
    struct Row {
        int frame;
        double x, y, scaleY;
    };
    // Before the first keyframe that carries a property, the value runs from a neutral one at
    // frame 0: 0 for x and y, 1 for scaleY. So x at frame 1 is halfway from 0 to 20, which is 10.
    // At frame 4 it is halfway from 20 to -20, which is 0. After the last carrying keyframe the
    // value holds, as y does from frame 4 on.
    const Row rows[] = {
        {0, 0, 0, 1},   {1, 10, 2, 1.5}, {2, 20, 4, 2},  {3, 10, 6, 2.5}, {4, 0, 8, 3},
        {5, -10, 8, 3}, {6, -20, 8, 3},  {8, -20, 8, 3}, {99, -20, 8, 3},  // clamped to the last frame
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frame);
        rt::MotionFrame f = m.frameAt(row.frame);
        // Stops the test before the optionals are dereferenced below.
        ASSERT_TRUE(f.x && f.y && f.scaleY);
        EXPECT_DOUBLE_EQ(*f.x, row.x);
        EXPECT_DOUBLE_EQ(*f.y, row.y);
        EXPECT_DOUBLE_EQ(*f.scaleY, row.scaleY);
        EXPECT_FALSE(f.scaleX);  // no keyframe carries it
        EXPECT_FALSE(f.rotation);
    }
}

// Gives the target start values that differ from the defaults, so a player that wrote absolute
// motion values instead of relative ones would be noticed.
class MotionPlayerTest : public testing::Test {
  protected:
    MotionPlayerTest() {
        auto r = rt::parseMotionDocument(kSmall);
        EXPECT_TRUE(r) << r.error;
        motion = r.document->motions.at(0);
        target = rt::make<rt::Sprite>();
        target->setX(100);
        target->setY(50);
        target->setScaleX(0.5);
        target->setRotation(10);
    }
    void frames(int n = 1) { runtime.runFrames(n); }

    // Declared first, so the runtime exists before the constructor body makes the sprite and is
    // destroyed after the sprite member is released.
    rt::Runtime runtime{1024, 768, true};
    rt::Motion motion;
    std::shared_ptr<rt::Sprite> target;
};

// Position and rotation are added to the start values, while scale multiplies them. At frame 2 the
// motion holds x 20, y -10, scaleX 1.5 and rotation 45, so the target shows 120, 40, 0.75 and 55.
// No keyframe carries scaleY, so it keeps its value of 1.
TEST_F(MotionPlayerTest, OneMotionFramePerRuntimeFrameRelativeToTheStart) {
    rt::MotionPlayer player(motion, target);
    int ends = 0;
    player.setOnEnd([&] { ++ends; });
    EXPECT_FALSE(player.isPlaying());
    frames(2);
    EXPECT_EQ(target->x(), 100);  // nothing before play
    player.play();
    EXPECT_TRUE(player.isPlaying());
    struct Row {
        double x, y, scaleX, rotation;
    };
    // x: 100 + 10 f, y: 50 - 5 f, scaleX: 0.5 * (1 + f / 4), rotation: 10 + 22.5 f
    for (int f = 0; f < 5; ++f) {
        SCOPED_TRACE(f);
        // play() shows frame 0 at once, so the first pass checks the target without running the
        // runtime.
        if (f > 0) frames(1);
        EXPECT_EQ(player.currentFrame(), f);
        EXPECT_DOUBLE_EQ(target->x(), 100 + 10 * f);
        EXPECT_DOUBLE_EQ(target->y(), 50 - 5 * f);
        EXPECT_DOUBLE_EQ(target->scaleX(), 0.5 * (1 + f / 4.0));
        EXPECT_DOUBLE_EQ(target->scaleY(), 1);
        EXPECT_NEAR(target->rotation(), 10 + 22.5 * f, 1e-9);
    }
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(player.isPlaying());
    frames(1);  // the frame after the last one reports the end
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.isPlaying());
    // Further frames neither repeat the end report nor move the target, which stays on the last
    // motion frame.
    frames(10);
    EXPECT_EQ(ends, 1);
    EXPECT_DOUBLE_EQ(target->x(), 140);
}

TEST_F(MotionPlayerTest, PlayAgainRestartsFromTheSameStart) {
    rt::MotionPlayer player(motion, target);
    int ends = 0;
    player.setOnEnd([&] { ++ends; });
    player.play();
    frames(10);
    EXPECT_EQ(ends, 1);
    // The first run left x at 140. Playing again goes back to 100 instead of adding the motion on
    // top of that.
    player.play();
    EXPECT_DOUBLE_EQ(target->x(), 100);
    frames(2);
    EXPECT_DOUBLE_EQ(target->x(), 120);
    // Two of these frames show motion frames 3 and 4, and the third reports the second end.
    frames(3);
    EXPECT_EQ(ends, 2);
}

TEST_F(MotionPlayerTest, PauseHoldsAndResumeGoesOn) {
    rt::MotionPlayer player(motion, target);
    int ends = 0;
    player.setOnEnd([&] { ++ends; });
    player.play();
    frames(2);
    player.pause();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.isPaused());
    // Far more frames than the motion has, so a pause that kept counting would reach the end and
    // report it.
    frames(20);
    EXPECT_EQ(player.currentFrame(), 2);
    EXPECT_DOUBLE_EQ(target->x(), 120);
    EXPECT_EQ(ends, 0);
    player.resume();
    EXPECT_TRUE(player.isPlaying());
    // The run goes on with frame 3; the 20 frames spent paused are not caught up.
    frames(1);
    EXPECT_EQ(player.currentFrame(), 3);
    EXPECT_DOUBLE_EQ(target->x(), 130);
    frames(2);
    EXPECT_EQ(ends, 1);
}

// stop() leaves the target where it was, at 120 for frame 2, and does not put it back at its
// start. Unlike a pause, it can't be resumed.
TEST_F(MotionPlayerTest, StopEndsTheRunWithoutAnEndReport) {
    rt::MotionPlayer player(motion, target);
    int ends = 0;
    player.setOnEnd([&] { ++ends; });
    player.play();
    frames(2);
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    player.resume();  // nothing to resume after a stop
    EXPECT_FALSE(player.isPlaying());
    frames(10);
    EXPECT_EQ(ends, 0);
    EXPECT_DOUBLE_EQ(target->x(), 120);
}

// Without a run in progress, pause() must not leave a state that resume() could turn into a start.
TEST_F(MotionPlayerTest, PauseBeforePlayDoesNothing) {
    rt::MotionPlayer player(motion, target);
    player.pause();
    player.resume();
    EXPECT_FALSE(player.isPlaying());
    frames(3);
    EXPECT_EQ(target->x(), 100);
}

// The player is destroyed from inside its own call to the callback, so it must not use its members
// after that call returns.
TEST_F(MotionPlayerTest, EndCallbackMayDestroyThePlayer) {
    auto player = std::make_unique<rt::MotionPlayer>(motion, target);
    int ends = 0;
    player->setOnEnd([&] {
        ++ends;
        // Must stay the last statement: the callback may be destroyed along with the player, and
        // its captures with it.
        player.reset();
    });
    player->play();
    frames(10);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player);
}

// The player must not own the target. If it kept the sprite alive, the ten frames below would
// finish the motion and ends would be 1.
TEST_F(MotionPlayerTest, DestroyedTargetStopsSilently) {
    rt::MotionPlayer player(motion, target);
    int ends = 0;
    player.setOnEnd([&] { ++ends; });
    player.play();
    frames(1);
    target.reset();
    frames(10);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(ends, 0);
}

// A run started while ENTER_FRAME is being sent must not advance in that same runtime frame, or
// frame 0 would never be seen.
TEST_F(MotionPlayerTest, PlayDuringAFrameShowsFrameZeroForThatFrame) {
    rt::MotionPlayer player(motion, target);
    auto listener = rt::make<rt::Sprite>();
    bool started = false;
    listener->addEventListener(rt::Event::ENTER_FRAME, [&](rt::Event&) {
        // Plays once only. Another play() on the second runtime frame would restart the motion,
        // and currentFrame() would be 0 again instead of 1.
        if (!started) player.play();
        started = true;
    });
    frames(1);
    EXPECT_EQ(player.currentFrame(), 0);
    EXPECT_DOUBLE_EQ(target->x(), 100);
    frames(1);
    EXPECT_EQ(player.currentFrame(), 1);
}

}  // namespace
