/*
 * Checks app::parseScript through the words, fields and paths it reports, the screenshot paths it
 * refuses and the memory its result keeps. The first two tests walk tables of cases, and
 * SCOPED_TRACE names the case that failed. The memory test reads the heap_count totals, which
 * cover the whole program, so it compares them with a reading taken at the start of each round.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "heap_count.h"
#include "script.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;

// The words of a command as the runner reads them: pieces of the line as written, or decoded
// where quotes made them differ from it.
TEST(ScriptParse, WordsAsTheRunnerReadsThem) {
    // After the input line come the expected results of sourceOf(), textOf(), fieldsOf() and
    // pathOf().
    struct Case {
        std::string line, source, text;
        Fields fields;
        Names path;
    };
    // The source keeps inner blanks and quotes but loses comments, outer blanks, a byte order mark
    // and a carriage return. The text of an echo joins its decoded words with single blanks.
    const Case cases[] = {
        {"  tap @a/b/c 2   # a comment", "tap @a/b/c 2", "a/b/c", {}, {"a", "b", "c"}},
        {"try tap \"@a b\"/c", "try tap \"@a b\"/c", "a b/c", {}, {"a b", "c"}},
        {"tap 10 20", "tap 10 20", "", {}, {}},
        {"until sound op=play \"url=a b.mp3\" within 5",
         "until sound op=play \"url=a b.mp3\" within 5",
         "sound",
         {{"op", "play"}, {"url", "a b.mp3"}},
         {}},
        {"until trace msg=", "until trace msg=", "trace", {{"msg", ""}}, {}},
        {"echo one two", "echo one two", "one two", {}, {}},
        {"echo  two   blanks\t# not this", "echo  two   blanks", "two blanks", {}, {}},
        {"echo \"quoted \\\"x\\\"\" y", "echo \"quoted \\\"x\\\"\" y", "quoted \"x\" y", {}, {}},
        {"echo", "echo", "", {}, {}},
        {"key back up", "key back up", "back", {}, {}},
        {"\xEF\xBB\xBFscreenshot dir/x.png\r", "screenshot dir/x.png", "dir/x.png", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        app::Script s = app::parseScript(c.line, "s.txt");
        // Asserted, since commands[0] below needs a command to exist.
        ASSERT_EQ(s.commands.size(), 1u);
        const auto& cmd = s.commands[0];
        EXPECT_EQ(s.sourceOf(cmd), c.source);
        EXPECT_EQ(s.textOf(cmd), c.text);
        EXPECT_EQ(s.fieldsOf(cmd), c.fields);
        EXPECT_EQ(s.pathOf(cmd), c.path);
    }
    // Words of several lines keep to their own commands.
    app::Script s = app::parseScript("echo \"a\"\n\n# x\necho b\nuntil k x=\"1\" y=2\n", "s.txt");
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.textOf(s.commands[0]), "a");
    EXPECT_EQ(s.textOf(s.commands[1]), "b");
    EXPECT_EQ(s.commands[2].line, 5);
    EXPECT_EQ(s.fieldsOf(s.commands[2]), (Fields{{"x", "1"}, {"y", "2"}}));
}

// A relative screenshot path may not climb out of the screenshot folder; an absolute one may go
// anywhere.
TEST(ScriptParse, ScreenshotPathsStayInTheirFolder) {
    struct Case {
        const char* file;
        bool ok;
    };
    // Depth decides: "sub/../a.png" returns to the folder and passes, while "a/b/../../../x.png"
    // goes down two and up three. Doubled slashes add no depth, and names such as "..png" do not
    // climb.
    const Case cases[] = {
        {"a.png", true},
        {"sub/a.png", true},
        {"sub/../a.png", true},
        {"./a.png", true},
        {"..png", true},
        {"sub/..x/a.png", true},
        {"/tmp/../a.png", true},
        {"../a.png", false},
        {"sub/../../a.png", false},
        {"a/b/../../../x.png", false},
        {"./../a.png", false},
        {"sub//..//../a.png", false},
        {"\"../a b.png\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = std::string("echo first\nscreenshot ") + c.file + "\n";
        if (c.ok) {
            EXPECT_EQ(app::parseScript(text, "s.txt").commands.size(), 2u);
            continue;
        }
        try {
            app::parseScript(text, "s.txt");
            ADD_FAILURE() << "accepted";
        } catch (const app::ScriptError& e) {
            EXPECT_EQ(e.line, 2);
            EXPECT_THAT(e.what(), ::testing::HasSubstr("leaves the screenshot folder"));
        }
    }
}

// What a parsed script keeps grows with its text, not by hundreds of bytes a command.
TEST(ScriptParse, ParsedScriptStaysInProportionToItsText) {
    const char* lines[] = {
        "tap 512 384",
        "try tap @nextButton",
        "tap @screen/door 1",
        "until sound op=play url=assets/sound/tap.mp3",
        "echo \"a quoted text\"",
        "wait 1000",
    };
    constexpr std::size_t kText = 1 << 20;
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // Taken before the text is allocated, so a buffer the script holds on to counts as kept.
        const std::size_t before = heap_count::live();
        std::string text;
        // The loop overshoots by less than one line, and the longest is under 64 bytes, so the
        // string never grows again.
        text.reserve(kText + 64);
        while (text.size() < kText) text += std::string(line) + "\n";
        // Read now, because the move below leaves `text` unspecified.
        const std::size_t size = text.size();
        // From here the peak covers the parse alone, starting from the text already held.
        heap_count::resetPeak();
        app::Script s = app::parseScript(std::move(text), "s.txt");
        const std::size_t kept = heap_count::live() - before, peak = heap_count::peak() - before;
        // "tap 512 384" with its newline is 12 bytes, which allows 144 bytes a command.
        EXPECT_LE(kept, 12 * size) << kept / s.commands.size() << " bytes a command";
        EXPECT_LE(peak, 3 * kept);
    }
}

}  // namespace
