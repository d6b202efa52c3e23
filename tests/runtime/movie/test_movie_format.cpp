/*
 * Feeds small XML movies held in strings to rt::parseMovie and checks the resulting symbols,
 * timelines, fills, texts and error messages. Two accepted documents are walked field by field. A
 * table of malformed ones drives a parameterised test that puts each through parseMovie and again
 * through ClassSpace::loadFile, where a failed load must leave the space empty. The last tests
 * cover input refused as a whole: a document type declaration, and empty, binary or cut-off bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/runtime.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/movie_format.h"
#include "runtime/movie/movie_test_util.h"
#include "support/param_name.h"

namespace {

using rt::FrameAction;
using rt::SymbolKind;

// The checks below index symbols by their order here: Scene 0, Ball 1, Box 2, Pic 3, Swatch 4,
// Caption 5, so a symbol put in between shifts them. Ball lists its labels, actions and placements
// out of order (frame 5 before 1, frame 10 before 1, depth 2 before 1), so a parser that kept
// plain file order would fail the ordering checks.
const char* kSample = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- a small library -->
<movie version="1" root="Scene">
  <symbol name="Scene" kind="sprite">
    <place symbol="Ball" name="ball" x="10" y="20"/>
    <place symbol="Box" name="area" depth="0"/>
  </symbol>
  <symbol name="Ball" class="s01_ball" kind="clip" frames="10">
    <label name="b" frame="5"/>
    <label name="a" frame="1"/>
    <label name="fps30" frame="1"/>
    <action frame="10" do="stop"/>
    <action frame="1" do="inputOff"/>
    <action frame="1" do=" childrenInputOff  play "/>
    <place symbol="Box" name="body" depth="2" from="2" to="8" alpha="0.5">
      <key frame="5" x="100" rotation="90"/>
      <key frame="8" visible="false"/>
    </place>
    <place symbol="Box" name="cover" depth="1" mask="true"/>
  </symbol>
  <symbol name="Box" kind="shape">
    <rect x="0" y="0" width="20" height="10" color="#FF8000" alpha="0.5"/>
    <fill color="#000000">
      <rect x="0" y="0" width="20" height="20"/>
      <ellipse x="5" y="5" width="10" height="10"/>
      <polygon points="0,0 4,0 4,4"/>
    </fill>
  </symbol>
  <symbol name="Pic" kind="bitmap"><image src="assets/pic.png" smoothing="true"/></symbol>
  <symbol name="Swatch" kind="bitmap"><solid width="4" height="3" color="#112233" alpha="0.5"/></symbol>
  <symbol name="Caption" kind="text">
    <text size="20" width="300" height="40" color="#102030" align="center">Zażółć &amp; <![CDATA[<b>]]></text>
  </symbol>
  <sound name="tap" src="assets/sound/tap.mp3"/>
</movie>
)";

TEST(MovieFormat, ParsesEveryPartOfASymbol) {
    std::string err;
    auto movie = rt::parseMovie(kSample, "sample.tvm", &err);
    // An ASSERT, since every later line dereferences movie; on failure the parser's message is
    // printed.
    ASSERT_TRUE(movie) << err;
    EXPECT_EQ(movie->root, "Scene");
    // The <sound> element is not counted here; it goes into movie->sounds, checked at the end.
    ASSERT_EQ(movie->symbols.size(), 6u);

    const auto& scene = movie->symbols[0];
    EXPECT_EQ(scene.kind, SymbolKind::Sprite);
    EXPECT_EQ(scene.className, "");
    ASSERT_EQ(scene.timeline->placements.size(), 2u);
    // Depth order, and the child named "area" is the hit area unless told otherwise.
    EXPECT_EQ(scene.timeline->placements[0].name, "area");
    EXPECT_TRUE(scene.timeline->placements[0].isHitArea);
    // The ball gives no depth and comes out at 1, above the area at its explicit 0, although the
    // ball stands first in the file.
    EXPECT_EQ(scene.timeline->placements[1].depth, 1);
    EXPECT_FALSE(scene.timeline->placements[1].isHitArea);

    const auto& ball = movie->symbols[1];
    EXPECT_EQ(ball.className, "s01_ball");
    const auto& t = *ball.timeline;
    EXPECT_EQ(t.totalFrames, 10);
    // Labels in frame order; those sharing a frame keep their file order.
    ASSERT_EQ(t.labels.size(), 3u);
    // The file gives b on 5, a on 1, fps30 on 1. Sorting by frame while keeping ties in place
    // yields a, fps30, b; an unstable sort could swap the first two.
    EXPECT_EQ(t.labels[0], (rt::FrameLabel{"a", 1}));
    EXPECT_EQ(t.labels[1], (rt::FrameLabel{"fps30", 1}));
    EXPECT_EQ(t.labels[2], (rt::FrameLabel{"b", 5}));
    // Actions of one frame merge, in file order.
    ASSERT_EQ(t.frameActions.size(), 2u);
    EXPECT_EQ(t.frameActions[0].frame, 1);
    // Two <action> elements name frame 1. The first adds InputOff, and the second is a list split
    // at spaces, where the leading, doubled and trailing spaces yield no empty entries, so three
    // actions result.
    EXPECT_EQ(
        t.frameActions[0].actions,
        (std::vector<FrameAction>{FrameAction::InputOff, FrameAction::ChildrenInputOff, FrameAction::Play}));
    EXPECT_EQ(t.frameActions[1].frame, 10);
    // The cover (depth 1) comes before the body (depth 2).
    ASSERT_EQ(t.placements.size(), 2u);
    EXPECT_EQ(t.placements[0].name, "cover");
    EXPECT_TRUE(t.placements[0].isMask);
    // Without "from" and "to" a placement spans the whole clip, here frames 1 to 10.
    EXPECT_EQ(t.placements[0].firstFrame, 1);
    EXPECT_EQ(t.placements[0].lastFrame, 10);
    const auto& body = t.placements[1];
    EXPECT_EQ(body.firstFrame, 2);
    EXPECT_EQ(body.lastFrame, 8);
    // Two <key> elements give three keys: the attributes of <place> itself form the first one, at
    // the frame where the span starts. The frames are 2, 5 and 8.
    ASSERT_EQ(body.keys.size(), 3u);
    EXPECT_EQ(body.keys[0].frame, 2);
    EXPECT_EQ(body.keys[0].alpha, 0.5);
    // Later keys take what they do not say from the key before.
    EXPECT_EQ(body.keys[1].frame, 5);
    EXPECT_EQ(body.keys[1].x, 100);
    EXPECT_EQ(body.keys[1].alpha, 0.5);
    // The key on frame 8 says only visible="false", so its x of 100 and rotation of 90 come from
    // the key on frame 5.
    EXPECT_EQ(body.keys[2].x, 100);
    EXPECT_EQ(body.keys[2].rotation, 90);
    EXPECT_FALSE(body.keys[2].visible);

    const auto& box = movie->symbols[2];
    // A bare <rect> makes a fill of its own, while the three outlines inside <fill> share one, so
    // four outlines give two fills.
    ASSERT_EQ(box.fills.size(), 2u);
    EXPECT_EQ(box.fills[0].color, 0xFF8000u);
    // Comparing doubles exactly works here because 0.5 has an exact binary form; a value such as
    // 0.1 holds only if both sides round alike.
    EXPECT_EQ(box.fills[0].alpha, 0.5);
    ASSERT_EQ(box.fills[1].paths.size(), 3u);
    EXPECT_EQ(box.fills[1].paths[1].type, rt::ShapePath::Type::Ellipse);
    EXPECT_EQ(box.fills[1].paths[2].points.size(), 3u);

    EXPECT_EQ(movie->symbols[3].bitmap.src, "assets/pic.png");
    EXPECT_TRUE(movie->symbols[3].bitmap.smoothing);
    // A <solid> bitmap has no source file; its size and colour are kept in the same bitmap field
    // that holds src for an <image>.
    EXPECT_EQ(movie->symbols[4].bitmap.width, 4);
    EXPECT_EQ(movie->symbols[4].bitmap.color, 0x112233u);

    const auto& text = movie->symbols[5].text;
    // Plain text, the decoded &amp; and the CDATA section join into one string. The <b> inside
    // CDATA stays text and is not taken for an unknown element.
    EXPECT_EQ(text.content, "Zażółć & <b>");
    EXPECT_EQ(text.size, 20);
    EXPECT_EQ(text.align, rt::TextAlign::Center);
    EXPECT_EQ(text.color, 0x102030u);

    ASSERT_EQ(movie->sounds.size(), 1u);
    EXPECT_EQ(movie->sounds[0].src, "assets/sound/tap.mp3");
}

TEST(MovieFormat, CurvesGradientsAndStrokes) {
    const char* text = R"(<movie>
  <symbol name="Art" kind="shape">
    <path d="M 0 0 L 10,0 Q 20 0 20 10 C 20 20, 10 20, 0 20 Z M 5 5 L 6 5 L 6 6" color="#112233"/>
    <fill alpha="0.5">
      <radial cx="10" cy="10" r="8" fx="7">
        <stop offset="0" color="#FFFFFF"/>
        <stop offset="1" color="#000000" alpha="0.25"/>
      </radial>
      <ellipse width="20" height="20"/>
    </fill>
    <fill><linear x1="0" y1="0" x2="0" y2="40"><stop offset="0"/><stop offset="1" color="#0000FF"/></linear>
      <rect width="4" height="40"/></fill>
    <stroke width="3" color="#FF0000">
      <path d="M 0 30 C 10 20 20 40 30 30"/>
      <rect width="5" height="5"/>
    </stroke>
  </symbol>
</movie>)";
    std::string err;
    auto movie = rt::parseMovie(text, "art.tvm", &err);
    ASSERT_TRUE(movie) << err;
    const auto& fills = movie->symbols.at(0).fills;
    // Fills follow file order: the bare path, the radial fill, the linear fill, then the stroke,
    // at indices 0 to 3.
    ASSERT_EQ(fills.size(), 4u);

    ASSERT_EQ(fills[0].paths.size(), 2u);  // every M starts a path
    const rt::ShapePath& p = fills[0].paths[0];
    EXPECT_EQ(p.type, rt::ShapePath::Type::Path);
    // The Z closes only the subpath it ends; the second one, begun by the later M, has none and
    // stays open.
    EXPECT_TRUE(p.closed);
    EXPECT_FALSE(fills[0].paths[1].closed);
    // M supplies the start point and Z only sets the closed flag, so L, Q and C leave three
    // segments.
    ASSERT_EQ(p.segments.size(), 3u);
    EXPECT_EQ(p.points.at(0), (rt::Point{0, 0}));
    EXPECT_EQ(p.segments[1].kind, rt::PathSegment::Kind::Quad);
    EXPECT_EQ(p.segments[1].c1, (rt::Point{20, 0}));
    EXPECT_EQ(p.segments[2].kind, rt::PathSegment::Kind::Cubic);
    // "C 20 20, 10 20, 0 20" reads as first control point, second control point and end point,
    // giving c2 = (10, 20) and to = (0, 20). Commas and spaces both separate numbers.
    EXPECT_EQ(p.segments[2].c2, (rt::Point{10, 20}));
    EXPECT_EQ(p.segments[2].to, (rt::Point{0, 20}));
    EXPECT_EQ(fills[0].color, 0x112233u);

    ASSERT_TRUE(fills[1].gradient);
    const rt::Gradient& radial = *fills[1].gradient;
    EXPECT_EQ(radial.type, rt::Gradient::Type::Radial);
    EXPECT_EQ(radial.x0, 7);  // focal point: fx, and fy defaults to cy
    EXPECT_EQ(radial.y0, 10);
    EXPECT_EQ(radial.r, 8);
    ASSERT_EQ(radial.stops.size(), 2u);
    EXPECT_EQ(radial.stops[1].alpha, 0.25);
    // The alpha of the fill stays apart from that of its stops: 0.5 here and 0.25 on the last
    // stop, not multiplied together.
    EXPECT_EQ(fills[1].alpha, 0.5);
    EXPECT_EQ(fills[2].gradient->type, rt::Gradient::Type::Linear);
    EXPECT_EQ(fills[2].gradient->y1, 40);
    EXPECT_EQ(fills[2].gradient->stops[1].color, 0x0000FFu);

    // Strokes live in the same list as fills and are told apart by this flag.
    EXPECT_TRUE(fills[3].stroke);
    EXPECT_EQ(fills[3].width, 3);
    EXPECT_FALSE(fills[3].paths[0].closed);
    EXPECT_EQ(fills[3].paths[1].type, rt::ShapePath::Type::Rect);
}

// One malformed movie and the error it must produce. The test wraps the body in <movie> tags, so a
// row holds only what goes between them.
struct BadCase {
    const char* what;
    const char* body;  // inside <movie>, starting on line 2
    // Counted from 1 in the assembled file, at the place where the parser notices the fault. In
    // "bad XML" the symbol is on 2 and the unclosed <place> on 3, but the mismatch shows at
    // </symbol> on 4. The value 1 also makes the test name an undefined root.
    int line;
    // A part of the expected error, not the whole text. For "depth taken twice" the spans are 1 to
    // 2 and 2 to 4, which meet on frame 2 alone, hence "frames 2 to 2".
    const char* message;
    // googletest finds this by argument-dependent lookup and prints the short label in place of
    // the raw bytes of the struct.
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }
};

// The file is "<movie>\n" + body + "\n</movie>", so the body's first line is line 2.
const BadCase kBad[] = {
    {"bad XML", "<symbol name=\"A\" kind=\"clip\">\n<place symbol=\"B\">\n</symbol>", 4, "bad XML"},
    {"unknown element", "<symbol name=\"A\" kind=\"clip\"/>\n<sprite name=\"B\"/>", 3,
     "unknown element <sprite>"},
    {"unknown child of a clip",
     "<symbol name=\"A\" kind=\"clip\">\n  <rect width=\"1\" height=\"1\"/>\n</symbol>", 3,
     "unknown element <rect>"},
    {"frame span beyond the clip",
     "<symbol name=\"A\" kind=\"clip\" frames=\"5\">\n<place symbol=\"B\" from=\"2\" to=\"6\"/>\n</symbol>",
     3, "\"to\" of <place>: 6 is out of range [1, 5]"},
    {"frame span backwards",
     "<symbol name=\"A\" kind=\"clip\" frames=\"5\">\n<place symbol=\"B\" from=\"4\" to=\"2\"/>\n</symbol>",
     3, "ends before it starts"},
    {"key outside its span",
     "<symbol name=\"A\" kind=\"clip\" frames=\"9\">\n<place symbol=\"B\" from=\"2\" to=\"4\">\n<key "
     "frame=\"5\"/>\n</place>\n</symbol>",
     4, "key frame 5"},
    {"label beyond the clip",
     "<symbol name=\"A\" kind=\"clip\" frames=\"3\">\n<label name=\"x\" frame=\"4\"/>\n</symbol>", 3,
     "out of range"},
    {"sprite with frames", "<symbol name=\"A\" kind=\"sprite\" frames=\"2\"/>", 2, "out of range [1, 1]"},
    {"missing attribute", "<symbol name=\"A\" kind=\"shape\">\n<rect x=\"1\" width=\"2\"/>\n</symbol>", 3,
     "missing attribute \"height\" of <rect>"},
    {"missing kind", "<symbol name=\"A\"/>", 2, "missing attribute \"kind\" of <symbol>"},
    {"bad number", "<symbol name=\"A\" kind=\"clip\">\n<place symbol=\"B\" x=\"12px\"/>\n</symbol>", 3,
     "\"x\" of <place>: not a number: \"12px\""},
    {"non-finite number", "<symbol name=\"A\" kind=\"clip\">\n<place symbol=\"B\" y=\"nan\"/>\n</symbol>", 3,
     "not a number"},
    {"bad whole number", "<symbol name=\"A\" kind=\"clip\" frames=\"2.5\"/>", 2, "not a whole number"},
    {"huge whole number", "<symbol name=\"A\" kind=\"clip\" frames=\"99999999999999999999\"/>", 2,
     "not a whole number"},
    {"unknown attribute", "<symbol name=\"A\" kind=\"clip\" colour=\"red\"/>", 2,
     "unknown attribute \"colour\""},
    {"unknown kind", "<symbol name=\"A\" kind=\"button\"/>", 2, "unknown symbol kind \"button\""},
    {"unknown action", "<symbol name=\"A\" kind=\"clip\">\n<action frame=\"1\" do=\"stop jump\"/>\n</symbol>",
     3, "unknown action \"jump\""},
    {"bad colour",
     "<symbol name=\"A\" kind=\"shape\">\n<rect width=\"1\" height=\"1\" color=\"red\"/>\n</symbol>", 3,
     "not a colour"},
    {"alpha above 1", "<symbol name=\"A\" kind=\"clip\">\n<place symbol=\"B\" alpha=\"2\"/>\n</symbol>", 3,
     "between 0 and 1"},
    {"depth taken twice",
     "<symbol name=\"A\" kind=\"clip\" frames=\"4\">\n<place symbol=\"B\" depth=\"3\" to=\"2\"/>\n<place "
     "symbol=\"C\" depth=\"3\" from=\"2\"/>\n</symbol>",
     4, "depth 3 is taken on frames 2 to 2"},
    {"polygon of two points", "<symbol name=\"A\" kind=\"shape\">\n<polygon points=\"0,0 1,1\"/>\n</symbol>",
     3, "at least 3 points"},
    {"path without M", "<symbol name=\"A\" kind=\"shape\">\n<path d=\"L 1 1\"/>\n</symbol>", 3,
     "before \"M\""},
    {"path command short of numbers",
     "<symbol name=\"A\" kind=\"shape\">\n<path d=\"M 0 0 Q 1 1 2\"/>\n</symbol>", 3, "lacks numbers"},
    {"unknown path command", "<symbol name=\"A\" kind=\"shape\">\n<path d=\"M 0 0 A 1 1\"/>\n</symbol>", 3,
     "unknown command \"A\""},
    {"path of one point", "<symbol name=\"A\" kind=\"shape\">\n<path d=\"M 0 0\"/>\n</symbol>", 3,
     "needs a line or a curve"},
    {"gradient of one stop",
     "<symbol name=\"A\" kind=\"shape\">\n<fill><linear x2=\"1\"><stop offset=\"0\"/></linear>\n<rect "
     "width=\"1\" height=\"1\"/></fill>\n</symbol>",
     3, "at least two stops"},
    {"stops out of order",
     "<symbol name=\"A\" kind=\"shape\">\n<fill><linear x2=\"1\"><stop offset=\"0.5\"/>\n<stop "
     "offset=\"0.2\"/></linear><rect width=\"1\" height=\"1\"/></fill>\n</symbol>",
     4, "increasing offset"},
    {"gradient in a stroke", "<symbol name=\"A\" kind=\"shape\">\n<stroke><linear/></stroke>\n</symbol>", 3,
     "unknown element <linear>"},
    {"stroke of width 0",
     "<symbol name=\"A\" kind=\"shape\">\n<stroke width=\"0\"><rect width=\"1\" "
     "height=\"1\"/></stroke>\n</symbol>",
     3, "more than 0"},
    {"radial without radius",
     "<symbol name=\"A\" kind=\"shape\">\n<fill><radial><stop offset=\"0\"/><stop "
     "offset=\"1\"/></radial><rect "
     "width=\"1\" height=\"1\"/></fill>\n</symbol>",
     3, "missing attribute \"r\""},
    {"class on a shape", "<symbol name=\"A\" kind=\"shape\" class=\"X\"/>", 2, "cannot have a program class"},
    {"bitmap without picture", "<symbol name=\"A\" kind=\"bitmap\"/>", 2, "needs <image> or <solid>"},
    {"absolute image path", "<symbol name=\"A\" kind=\"bitmap\">\n<image src=\"/etc/passwd\"/>\n</symbol>", 3,
     "refused path"},
    {"sound leaving the folder", "<sound name=\"s\" src=\"assets/../../x.mp3\"/>", 2, "refused path"},
    {"stray text", "<symbol name=\"A\" kind=\"clip\">\nhello\n</symbol>", 3, "unexpected text"},
    {"namespaced element", "<m:symbol xmlns:m=\"urn:x\" name=\"A\" kind=\"clip\"/>", 2, "namespace"},
    {"root not in the movie", "", 1, "root symbol \"Nowhere\" is not defined"},
};

// Holds no state of its own; it only carries the table row to the test.
class MalformedMovie : public ::testing::TestWithParam<BadCase> {};

TEST_P(MalformedMovie, NamesFileAndLineAndLoadsNothing) {
    const BadCase& c = GetParam();
    // A valid symbol comes first on line 1: it must not survive the fault.
    std::string open = c.line == 1 ? "<movie root=\"Nowhere\">" : "<movie>";
    std::string file = open + "<symbol name=\"Good\" kind=\"clip\"/>\n" + c.body + "\n</movie>\n";

    std::string err;
    EXPECT_FALSE(rt::parseMovie(file, "bad.tvm", &err)) << c.what;
    EXPECT_EQ(err.rfind("bad.tvm:" + std::to_string(c.line) + ": ", 0), 0u) << c.what << ": " << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;

    // Through the class space: nothing of the file is loaded.
    rt::Runtime runtime(64, 64);
    movietest::ScratchDir dir;
    dir.write("assets/bad.tvm", file);
    rt::ClassSpace space;
    // Still holds the message from parseMovie; cleared so that the next checks see only what
    // loadFile writes.
    err.clear();
    EXPECT_FALSE(space.loadFile(dir.path(), "assets/bad.tvm", &err)) << c.what;
    // The error names the path relative to the folder, as it was passed in, so the prefix now
    // starts with "assets/".
    EXPECT_EQ(err.rfind("assets/bad.tvm:" + std::to_string(c.line) + ": ", 0), 0u) << err;
    // Good was complete before the fault, so a loader that registered symbols while still parsing
    // would leave a count of 1 here.
    EXPECT_EQ(space.symbolCount(), 0u) << c.what;
    EXPECT_FALSE(space.hasClass("Good"));
}

// Makes one test per table row. googletest requires the names from the last argument to be unique
// and built from letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, MalformedMovie, ::testing::ValuesIn(kBad), test_support::ReadableName());

TEST(MovieFormat, RefusesDocumentTypeDeclarations) {
    // The entity is declared before it is used, so the XML is otherwise well formed and the
    // refusal has to come from the declaration itself.
    const char* file =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE movie [<!ENTITY a \"aaaaaaaaaa\">]>\n<movie>\n<symbol "
        "name=\"&a;\" "
        "kind=\"clip\"/>\n</movie>";
    std::string err;
    EXPECT_FALSE(rt::parseMovie(file, "dtd.tvm", &err));
    EXPECT_NE(err.find("document type declaration"), std::string::npos) << err;
}

TEST(MovieFormat, EmptyAndBinaryInputFailCleanly) {
    // The explicit length 3 matters: built from the pointer alone, the string would end at the
    // leading zero byte and merely repeat the empty case.
    for (std::string bytes : {std::string(), std::string("\0\x01\x02", 3), std::string("<movie")}) {
        std::string err;
        EXPECT_FALSE(rt::parseMovie(bytes, "x.tvm", &err));
        // Only the file name is pinned, not the line number.
        EXPECT_EQ(err.rfind("x.tvm:", 0), 0u) << err;
    }
}

}  // namespace
