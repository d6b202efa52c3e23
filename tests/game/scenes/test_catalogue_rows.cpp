// The catalogue's own tables: every embedded table reads, every row is a registered class, and each
// row's scripts leave the tap sounds that its tap-sounds column states.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/scenes/EmbeddedClipTables.h"
#include "game/scenes/catalogue_fixture.h"

namespace catalogue_test {
namespace {

using tovina::Catalogue;
using tovina::ClipAction;
using tovina::ClipRow;

// Compares the embedded tables with the catalogue built from them and with the clips the catalogue
// makes. One test parses each table again and looks its rows up by class name, and another reports
// rows whose class is not registered. A third builds a clip for each registered row with a
// tap-sounds column, runs its scripts and compares the button's sounds with that column. The last
// one counts classes, scripts and base kinds table by table. The tests share nothing but the
// fixture and the static catalogue, so they need no order among themselves.
class CatalogueRowsTest : public CatalogueTest {};

TEST_F(CatalogueRowsTest, EveryEmbeddedTableReadsAndIsInTheCatalogue) {
    for (const auto& f : tovina::EmbeddedClipTables::files()) {
        std::vector<ClipRow> rows;
        std::string error;
        ASSERT_TRUE(tovina::ClipRows::parse(f.text, std::string(f.name), rows, &error)) << error;
        for (const ClipRow& r : rows) {
            // Looked up by class name alone, so comparing where() below also catches a class that
            // the catalogue took from another table or line.
            const ClipRow* in = Catalogue::row(r.className);
            ASSERT_TRUE(in) << r.where() << ": " << r.className << " is left out";
            EXPECT_EQ(in->where(), r.where());
        }
    }
}

TEST_F(CatalogueRowsTest, EveryRowIsRegistered) {
    // ADD_FAILURE does not end the test, so one run lists each unregistered class with its reason.
    for (const Catalogue::Unregistered& u : Catalogue::unregistered()) {
        // rfind with position 0 matches only at the start of the name, which makes this a prefix
        // test.
        if (u.row->file.rfind("t_", 0) == 0) continue;  // the mechanism tests' own tables
        ADD_FAILURE() << u.row->where() << ": " << u.row->className << ": " << u.reason;
    }
}

TEST_F(CatalogueRowsTest, EachRowsScriptsLeaveItsTapSoundsColumn) {
    int checked = 0;
    for (const ClipRow* row : Catalogue::rows()) {
        // Rows of a table without the column state nothing to compare, and an unregistered class
        // is left to EveryRowIsRegistered.
        if (!row->hasTapSounds || !Catalogue::isRegistered(row->className)) continue;
        SCOPED_TRACE(row->where() + ": " + row->className);
        // The clip must be long enough for the gotoAndStop calls below to reach the last scripted
        // frame, and it has at least one frame even if the row scripts none.
        auto clip = make<rt::MovieClip>(row->className, std::max(1, row->lastScriptedFrame()));
        ASSERT_TRUE(clip);
        // Every script once, in frame order (frame 1's ran at creation).
        for (const auto& script : row->scripts)
            if (script.frame > 1) clip->gotoAndStop(script.frame);
        // Null for a clip that is no button, which is allowed only where the column says none.
        auto* button = dynamic_cast<tovina::CoreButton*>(clip.get());
        if (!row->tapSounds) {
            // Passes for a plain clip, a button whose sounds were never set and one with an empty
            // list; the order of the tests keeps the null and unset cases from being dereferenced.
            EXPECT_TRUE(!button || !button->sounds || button->sounds->empty());
        } else {
            ASSERT_TRUE(button) << "a clip with tap sounds is a button";
            EXPECT_EQ(button->soundGroup(), row->tapSounds->group);
            ASSERT_TRUE(button->sounds.has_value());
            EXPECT_EQ(*button->sounds, row->tapSounds->names);
        }
        ++checked;
    }
    RecordProperty("rows", checked);
}

// The classes and frame scripts each table holds, and its classes by base kind, as the story's
// screens count them.
TEST_F(CatalogueRowsTest, TheTablesHoldTheGoldenCounts) {
    using Kinds = std::map<std::string, int>;
    struct Count {
        std::string file;
        int classes, scripts;
        Kinds kinds;
    };
    const Count counts[] = {
        {"screen_00.clips", 14, 107, {{"PlayStopButton", 10}, {"TwoFrameButton", 4}}},
        {"screen_01.clips",
         28,
         165,
         {{"PlayStopButton", 20}, {"TwoFrameButton", 7}, {"MultiFrameButton", 1}}},
        // Screen 2 (21 classes) and the frogs screen's insects (6).
        {"screen_02.clips", 27, 223, {{"PlayStopButton", 24}, {"MultiFrameButton", 3}}},
        {"screen_03.clips",
         45,
         307,
         {{"PlayStopButton", 30}, {"TwoFrameButton", 13}, {"MultiFrameButton", 2}}},
        {"screen_04.clips",
         18,
         124,
         {{"PlayStopButton", 11}, {"TwoFrameButton", 4}, {"MultiFrameButton", 3}}},
        {"screen_05.clips",
         17,
         127,
         {{"PlayStopButton", 13}, {"TwoFrameButton", 2}, {"MultiFrameButton", 1}, {"ClickAndHold", 1}}},
        {"screen_06.clips",
         24,
         147,
         {{"PlayStopButton", 17}, {"TwoFrameButton", 5}, {"MultiFrameButton", 2}}},
        {"screen_07.clips", 20, 158, {{"PlayStopButton", 17}, {"MultiFrameButton", 3}}},
        {"screen_20.clips", 1, 5, {{"PlayStopButton", 1}}},
        {"layers.clips",
         14,
         16,
         {{"plain clip", 11}, {"MultiFPSMovieClip", 1}, {"TwoStateLayer_03", 1}, {"FirstStarText_00", 1}}},
        // The frogs game's frogs and its victory clip.
        {"frogs.clips", 9, 35, {{"FrogButton", 8}, {"FrogsFeedback", 1}}},
    };
    // Filled only from the files listed above, so rows of other tables do not change the totals.
    Kinds total;
    for (const Count& c : counts) {
        SCOPED_TRACE(c.file);
        int classes = 0, scripts = 0;
        Kinds kinds;
        for (const ClipRow* row : Catalogue::rows()) {
            if (row->file != c.file) continue;
            ++classes;
            // Counts scripted frames, not actions: "1: stop, play" adds one.
            scripts += static_cast<int>(row->scripts.size());
            ++kinds[row->baseKind];
            ++total[row->baseKind];
        }
        EXPECT_EQ(classes, c.classes);
        EXPECT_EQ(scripts, c.scripts);
        // Whole maps are compared, so a base kind that is not expected fails as well as a wrong
        // number. The kinds of a table add up to its classes, as in screen_05.clips: 13 + 2 + 1 +
        // 1 = 17.
        EXPECT_EQ(kinds, c.kinds);
    }
    EXPECT_EQ(total, (Kinds{{"PlayStopButton", 143},
                            {"TwoFrameButton", 35},
                            {"MultiFrameButton", 15},
                            {"ClickAndHold", 1},
                            {"MultiFPSMovieClip", 1},
                            {"plain clip", 11},
                            {"TwoStateLayer_03", 1},
                            {"FirstStarText_00", 1},
                            {"FrogButton", 8},
                            {"FrogsFeedback", 1}}));
}

}  // namespace
}  // namespace catalogue_test
