#include <gtest/gtest.h>

#include <string>

#include "runtime/core/runtime.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/movie_format.h"
#include "runtime/movie/movie_test_util.h"

namespace {

using rt::FrameAction;
using rt::SymbolKind;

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
    ASSERT_TRUE(movie) << err;
    EXPECT_EQ(movie->root, "Scene");
    ASSERT_EQ(movie->symbols.size(), 6u);

    const auto& scene = movie->symbols[0];
    EXPECT_EQ(scene.kind, SymbolKind::Sprite);
    EXPECT_EQ(scene.className, "");
    ASSERT_EQ(scene.timeline->placements.size(), 2u);
    // Depth order, and the child named "area" is the hit area unless told otherwise.
    EXPECT_EQ(scene.timeline->placements[0].name, "area");
    EXPECT_TRUE(scene.timeline->placements[0].isHitArea);
    EXPECT_EQ(scene.timeline->placements[1].depth, 1);
    EXPECT_FALSE(scene.timeline->placements[1].isHitArea);

    const auto& ball = movie->symbols[1];
    EXPECT_EQ(ball.className, "s01_ball");
    const auto& t = *ball.timeline;
    EXPECT_EQ(t.totalFrames, 10);
    // Labels in frame order; those sharing a frame keep their file order.
    ASSERT_EQ(t.labels.size(), 3u);
    EXPECT_EQ(t.labels[0], (rt::FrameLabel{"a", 1}));
    EXPECT_EQ(t.labels[1], (rt::FrameLabel{"fps30", 1}));
    EXPECT_EQ(t.labels[2], (rt::FrameLabel{"b", 5}));
    // Actions of one frame merge, in file order.
    ASSERT_EQ(t.frameActions.size(), 2u);
    EXPECT_EQ(t.frameActions[0].frame, 1);
    EXPECT_EQ(
        t.frameActions[0].actions,
        (std::vector<FrameAction>{FrameAction::InputOff, FrameAction::ChildrenInputOff, FrameAction::Play}));
    EXPECT_EQ(t.frameActions[1].frame, 10);
    // The cover (depth 1) comes before the body (depth 2).
    ASSERT_EQ(t.placements.size(), 2u);
    EXPECT_EQ(t.placements[0].name, "cover");
    EXPECT_TRUE(t.placements[0].isMask);
    EXPECT_EQ(t.placements[0].firstFrame, 1);
    EXPECT_EQ(t.placements[0].lastFrame, 10);
    const auto& body = t.placements[1];
    EXPECT_EQ(body.firstFrame, 2);
    EXPECT_EQ(body.lastFrame, 8);
    ASSERT_EQ(body.keys.size(), 3u);
    EXPECT_EQ(body.keys[0].frame, 2);
    EXPECT_EQ(body.keys[0].alpha, 0.5);
    // Later keys take what they do not say from the key before.
    EXPECT_EQ(body.keys[1].frame, 5);
    EXPECT_EQ(body.keys[1].x, 100);
    EXPECT_EQ(body.keys[1].alpha, 0.5);
    EXPECT_EQ(body.keys[2].x, 100);
    EXPECT_EQ(body.keys[2].rotation, 90);
    EXPECT_FALSE(body.keys[2].visible);

    const auto& box = movie->symbols[2];
    ASSERT_EQ(box.fills.size(), 2u);
    EXPECT_EQ(box.fills[0].color, 0xFF8000u);
    EXPECT_EQ(box.fills[0].alpha, 0.5);
    ASSERT_EQ(box.fills[1].paths.size(), 3u);
    EXPECT_EQ(box.fills[1].paths[1].type, rt::ShapePath::Type::Ellipse);
    EXPECT_EQ(box.fills[1].paths[2].points.size(), 3u);

    EXPECT_EQ(movie->symbols[3].bitmap.src, "assets/pic.png");
    EXPECT_TRUE(movie->symbols[3].bitmap.smoothing);
    EXPECT_EQ(movie->symbols[4].bitmap.width, 4);
    EXPECT_EQ(movie->symbols[4].bitmap.color, 0x112233u);

    const auto& text = movie->symbols[5].text;
    EXPECT_EQ(text.content, "Zażółć & <b>");
    EXPECT_EQ(text.size, 20);
    EXPECT_EQ(text.align, rt::TextAlign::Center);
    EXPECT_EQ(text.color, 0x102030u);

    ASSERT_EQ(movie->sounds.size(), 1u);
    EXPECT_EQ(movie->sounds[0].src, "assets/sound/tap.mp3");
}

struct BadCase {
    const char* what;
    const char* body;  // inside <movie>, starting on line 2
    int line;
    const char* message;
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
    {"class on a shape", "<symbol name=\"A\" kind=\"shape\" class=\"X\"/>", 2, "cannot have a program class"},
    {"bitmap without picture", "<symbol name=\"A\" kind=\"bitmap\"/>", 2, "needs <image> or <solid>"},
    {"absolute image path", "<symbol name=\"A\" kind=\"bitmap\">\n<image src=\"/etc/passwd\"/>\n</symbol>", 3,
     "refused path"},
    {"sound leaving the folder", "<sound name=\"s\" src=\"assets/../../x.mp3\"/>", 2, "refused path"},
    {"stray text", "<symbol name=\"A\" kind=\"clip\">\nhello\n</symbol>", 3, "unexpected text"},
    {"namespaced element", "<m:symbol xmlns:m=\"urn:x\" name=\"A\" kind=\"clip\"/>", 2, "namespace"},
    {"root not in the movie", "", 1, "root symbol \"Nowhere\" is not defined"},
};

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
    err.clear();
    EXPECT_FALSE(space.loadFile(dir.path(), "assets/bad.tvm", &err)) << c.what;
    EXPECT_EQ(err.rfind("assets/bad.tvm:" + std::to_string(c.line) + ": ", 0), 0u) << err;
    EXPECT_EQ(space.symbolCount(), 0u) << c.what;
    EXPECT_FALSE(space.hasClass("Good"));
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedMovie, ::testing::ValuesIn(kBad), [](const auto& param) {
    std::string n;
    for (char ch : std::string(param.param.what))
        n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
});

TEST(MovieFormat, RefusesDocumentTypeDeclarations) {
    const char* file =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE movie [<!ENTITY a \"aaaaaaaaaa\">]>\n<movie>\n<symbol "
        "name=\"&a;\" "
        "kind=\"clip\"/>\n</movie>";
    std::string err;
    EXPECT_FALSE(rt::parseMovie(file, "dtd.tvm", &err));
    EXPECT_NE(err.find("document type declaration"), std::string::npos) << err;
}

TEST(MovieFormat, EmptyAndBinaryInputFailCleanly) {
    for (std::string bytes : {std::string(), std::string("\0\x01\x02", 3), std::string("<movie")}) {
        std::string err;
        EXPECT_FALSE(rt::parseMovie(bytes, "x.tvm", &err));
        EXPECT_EQ(err.rfind("x.tvm:", 0), 0u) << err;
    }
}

}  // namespace
