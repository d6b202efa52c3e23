// The catalogue's table reader: the notation of every column, continuation lines and comments,
// several tables in one file, and a "FILE:LINE: message" for each kind of fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenes/ClipRows.h"

namespace {

using tovina::ClipAction;
using tovina::ClipRow;
using tovina::ClipRows;
using K = ClipAction::Kind;

// Feeds small tables written as string literals to ClipRows::parse and checks the rows or the
// error text that come back. The first two tests go through this helper, which expects success and
// hands over the rows; the fault test calls the parser itself because it needs the failure result
// and the message. The file name "t.clips" is only a label that returns in where() and in the
// errors, so nothing is read from disk. Line numbers in the expectations count the "\n" in the
// literals, so adding a line to a text shifts them.
std::vector<ClipRow> parseOk(const std::string& text) {
    std::vector<ClipRow> rows;
    std::string error;
    EXPECT_TRUE(ClipRows::parse(text, "t.clips", rows, &error)) << error;
    return rows;
}

TEST(ClipRowsTest, ReadsEveryActionOfTheNotation) {
    auto rows = parseOk(
        "# a comment\n"
        "class | base kind | tap sounds | frame scripts\n"
        "s_one | PlayStopButton | zolw \"00\" | 1: stop, register zolw/\"00\", play; 2: s \"a_b\";"
        " 3: sound list [\"\", \"x\"], sound name \"y\", register /\"z\"; 4: input off, children input off;"
        " 9: repeat, remove\n");
    ASSERT_EQ(rows.size(), 1u);
    const ClipRow& r = rows[0];
    EXPECT_EQ(r.className, "s_one");
    EXPECT_EQ(r.baseKind, "PlayStopButton");
    EXPECT_EQ(r.where(), "t.clips:3");
    // Two separate facts: the table has the column, and the cell holds something other than none.
    // The second must hold before the group and names are read.
    ASSERT_TRUE(r.hasTapSounds && r.tapSounds);
    EXPECT_EQ(r.tapSounds->group, "zolw");
    EXPECT_EQ(r.tapSounds->names, std::vector<std::string>{"00"});
    // One script for each of the frames 1, 2, 3, 4 and 9; the indexing in the loop below relies on
    // this size.
    ASSERT_EQ(r.scripts.size(), 5u);
    EXPECT_EQ(r.lastScriptedFrame(), 9);

    struct Want {
        // An index into the row's scripts, not a frame number: script 4 is the one on frame 9.
        int script;
        std::size_t action;
        K kind;
        std::string text;
    };
    // The expected text is the notation itself, so each action must also write itself back as it
    // was read. The bare word "remove" has no kind of its own and comes out as a Hook.
    const Want wants[] = {
        {0, 0, K::Stop, "stop"},
        {0, 1, K::Register, "register zolw/\"00\""},
        {0, 2, K::Play, "play"},
        {1, 0, K::Sound, "s \"a_b\""},
        {2, 0, K::SoundList, "sound list [\"\", \"x\"]"},
        {2, 1, K::SoundName, "sound name \"y\""},
        {2, 2, K::Register, "register /\"z\""},
        {3, 0, K::InputOff, "input off"},
        {3, 1, K::ChildrenInputOff, "children input off"},
        {4, 0, K::Repeat, "repeat"},
        {4, 1, K::Hook, "remove"},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.text);
        // Stops the test before a missing action would be read past the end of the list.
        ASSERT_LT(w.action, r.scripts[w.script].actions.size());
        const ClipAction& a = r.scripts[w.script].actions[w.action];
        EXPECT_EQ(a.kind, w.kind);
        EXPECT_EQ(a.text(), w.text);
    }
    // An empty name is an entry like the others and keeps its place in the list.
    EXPECT_EQ(r.scripts[2].actions[0].names, (std::vector<std::string>{"", "x"}));
    EXPECT_EQ(r.scripts[2].actions[2].group, "");
    // Gives frame numbers, not script indices: 9 here, although the script is at index 4.
    EXPECT_EQ(r.framesWith(K::Repeat), std::vector<int>{9});
    EXPECT_EQ(r.framesWith(K::Stop), std::vector<int>{1});
}

// Row "a" breaks inside its bracketed list and row "b" after a semicolon, so an indented line has
// to be joined to its row before brackets and entries are judged. The continuation may start with
// spaces or a tab and end in "\r\n". The second header replaces the first one's columns for the
// rows below it.
TEST(ClipRowsTest, ContinuationLinesSeveralTablesAndLayerColumns) {
    auto rows = parseOk(
        "class | base kind | tap sounds | frame scripts\n"
        "a | TwoFrameButton | default \"p\", \"q\" | 1: sound list [\"p\",\n"
        "    \"q\"]\n"
        "# between rows\n"
        "b | PlayStopButton | none | 1: stop; 2: s \"x\";\n"
        "\t3: repeat\r\n"
        "\n"
        "class | screen | base kind | frame scripts | declared children\n"
        "lay | 0 | plain clip | 1: input off | btn (a), bg (plain  clip)\n"
        "bare | 20 | plain clip | none | none\n");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].scripts[0].actions[0].names, (std::vector<std::string>{"p", "q"}));
    // The cell says none, so the value is unset.
    EXPECT_FALSE(rows[1].tapSounds.has_value());
    EXPECT_EQ(rows[1].framesWith(K::Repeat), std::vector<int>{3});
    // A continued row keeps the line it starts on: header 1, "a" 2 and 3, comment 4, "b" 5.
    EXPECT_EQ(rows[1].line, 5);
    // False because the second header has no such column, unlike a cell that says none.
    EXPECT_FALSE(rows[2].hasTapSounds);
    EXPECT_EQ(rows[2].screen, "0");
    EXPECT_EQ(rows[2].baseKind, "plain clip");
    ASSERT_TRUE(rows[2].hasChildren);
    ASSERT_EQ(rows[2].children.size(), 2u);
    EXPECT_EQ(rows[2].children[0].name, "btn");
    EXPECT_EQ(rows[2].children[0].className, "a");
    // Written with two spaces between the words in the table, and still recognised.
    EXPECT_EQ(rows[2].children[1].className, "");  // a plain clip
    EXPECT_TRUE(rows[3].scripts.empty());
    EXPECT_TRUE(rows[3].children.empty());
}

TEST(ClipRowsTest, FaultsNameTheFileAndLineAndAddNothing) {
    const std::string head = "class | base kind | tap sounds | frame scripts\n";
    struct Case {
        std::string text;
        std::string error;
    };
    // Messages are compared whole. Frame numbers fail in two ways: -3 and 100001 are read and then
    // found outside the range, while "+2", "2.0" and 99999999999 do not count as numbers at all.
    // Unclosed quotes and brackets are reported for the row, not for a column. A blank line ends a
    // row, so an indented line after it has nothing to continue. The NUL is added as a
    // one-character std::string because a plain literal would end there when appended.
    const Case cases[] = {
        {"a | B | none | 1: stop\n", "t.clips:1: a row before the header line"},
        {"class | base kind | colour\n", "t.clips:1: header: unknown column \"colour\""},
        {"class | base kind\n", "t.clips:1: header: no column \"frame scripts\""},
        {"class | class | base kind | frame scripts\n", "t.clips:1: header: column \"class\" twice"},
        {head + "a | B | none\n", "t.clips:2: expected 4 cells, found 3"},
        {head + "a | B | none | 1: stop now\n", "t.clips:2: frame scripts: unknown action \"stop now\""},
        {head + "a | B | none | 1: s x\n", "t.clips:2: action \"s x\": expected a quoted name, found \"x\""},
        {head + "a | B | none | 1: s \"x\n", "t.clips:2: row: a quote is not closed"},
        {head + "a | B | none | 2: stop; 1: stop\n", "t.clips:2: frame scripts: frame 1 comes after frame 2"},
        {head + "a | B | none | 2: stop; 2: play\n", "t.clips:2: frame scripts: frame 2 comes after frame 2"},
        {head + "a | B | none | 0: stop\n", "t.clips:2: frame scripts: frame 0 is outside 1 to 100000"},
        {head + "a | B | none | x: stop\n", "t.clips:2: frame scripts: \"x\" is not a frame number"},
        {head + "a | B | none | +2: stop\n", "t.clips:2: frame scripts: \"+2\" is not a frame number"},
        {head + "a | B | none | 2.0: stop\n", "t.clips:2: frame scripts: \"2.0\" is not a frame number"},
        {head + "a | B | none | 1 2: stop\n", "t.clips:2: frame scripts: \"1 2\" is not a frame number"},
        {head + "a | B | none | \f2: stop\n", "t.clips:2: frame scripts: \"\f2\" is not a frame number"},
        {head + "a | B | none | -3: stop\n", "t.clips:2: frame scripts: frame -3 is outside 1 to 100000"},
        {head + "a | B | none | 100001: stop\n",
         "t.clips:2: frame scripts: frame 100001 is outside 1 to 100000"},
        {head + "a | B | none | 99999999999: stop\n",
         "t.clips:2: frame scripts: \"99999999999\" is not a frame number"},
        {head + "a | B | none | stop\n", "t.clips:2: frame scripts: \"stop\" has no \"FRAME:\""},
        {head + "a | B | none | 1: stop;; 2: play\n", "t.clips:2: frame scripts: an empty entry"},
        {head + "a | B | none | 1: stop,\n", "t.clips:2: frame scripts: an empty action"},
        {head + "a | B | none |\n", "t.clips:2: frame scripts: empty (write none)"},
        {head + "a | B | none | 1: sound list \"x\"\n",
         "t.clips:2: action \"sound list \"x\"\": expected a list in brackets"},
        {head + "a | B | none | 1: sound list [\"x\"\n", "t.clips:2: row: \"[\" is not closed"},
        {head + "a | B | none | 1: register zolw\"00\"\n",
         "t.clips:2: action \"register zolw\"00\"\": expected group/\"name\""},
        {head + "a | B | none | 1: Remove\n", "t.clips:2: frame scripts: unknown action \"Remove\""},
        {head + "a | B | zolw | 1: stop\n", "t.clips:2: tap sounds: the group \"zolw\" has no names"},
        {head + "a | B | \"x\" | 1: stop\n",
         "t.clips:2: tap sounds: expected none or a group and quoted names"},
        {head + "a b | B | none | 1: stop\n", "t.clips:2: class: \"a b\" is not a class name"},
        {head + "a |  | none | 1: stop\n", "t.clips:2: base kind: empty"},
        {head + "a | B | none | 1: stop\nb | B | none | 1: stop\na | B | none | 1: stop\n",
         "t.clips:4: class \"a\" is already a row at line 2"},
        {head + "  1: stop\n", "t.clips:2: an indented line continues no row"},
        {head + "a | B | none | 1: stop\n\n  2: play\n", "t.clips:4: an indented line continues no row"},
        {"class | base kind | frame scripts | declared children\na | B | none | x\n",
         "t.clips:2: declared children: expected name (class), found \"x\""},
        {"class | base kind | frame scripts | declared children\na | B | none | x (c), x (d)\n",
         "t.clips:2: declared children: \"x\" is declared twice"},
        {head + "a | B | none | 1: s \"" + std::string(1, '\0') + "\"\n", "t.clips:2: a NUL character"},
    };
    for (const Case& c : cases) {
        std::vector<ClipRow> rows = {ClipRow{}};
        std::string error;
        EXPECT_FALSE(ClipRows::parse(c.text, "t.clips", rows, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(rows.size(), 1u) << c.text;  // nothing appended
    }
}

}  // namespace
