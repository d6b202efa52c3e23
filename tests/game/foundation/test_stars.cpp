// Star progress: counting, the stored formats, reset and repaired saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_docs.h"
#include "foundation_fixture.h"
#include "game/model/StarsParam.h"
#include "game/params/ExternalLinks.h"

namespace tovina::testing {
namespace {

// Follows the star progress from configuration to storage and back. load() sets up the tables, a
// test then picks a screen through currentID and reports finds, and the outcome is read both from
// memory and from what reached the store. An earlier save must be in place before load(), because
// that is when it is taken over. The stored table holds a run of 0 and 1 digits for each screen,
// joined by colons, beside one count per screen and two totals.
class StarsTest : public FoundationTest {
  protected:
    // The name of the save is SO_URI followed by /stars. SetUp() gives SO_URI the value root, so
    // the two have to change together, or the tests would look at a different object from the one
    // the game code writes.
    static constexpr const char* kObject = "root/stars";
    void SetUp() override { ExternalLinks::classState().SO_URI = "root"; }

    // The configuration's part: init, one vector per screen, done.
    void load(const std::vector<int>& counts) {
        StarsParam::init(int(counts.size()));
        // Screens without stars are added as well, so an index into the tables stays equal to the
        // index of the screen.
        for (std::size_t i = 0; i < counts.size(); ++i) StarsParam::addStarsVector(int(i), counts[i]);
        StarsParam::starsVectorsAdded();
    }
    // Gives what was flushed, and nothing if no flush has taken place. getLocal() differs: it also
    // shows values that were set but not yet written.
    std::optional<rt::SharedData> persisted() const { return world.storage->persisted(kObject); }
    // Puts a save in place without going through StarsParam, so the fields need not agree with
    // each other. The totals are stored as std::int64_t, the type under which the tests read them
    // back; std::get throws on any other.
    void saveRaw(const std::string& stars, const std::string& found, int totalFound, int totalToFind) {
        auto so = world.storage->getLocal(kObject);
        so->set("stars", stars);
        so->set("found", found);
        so->set("totalFound", std::int64_t(totalFound));
        so->set("totalToFind", std::int64_t(totalToFind));
        ASSERT_TRUE(so->flush());
    }
    // Lets a test show that a refused find does not write, which the stored values alone could not
    // tell.
    int flushes() const { return world.count("flush"); }
};

TEST_F(StarsTest, FirstStartCountsFromTheConfigurationAndStoresNothing) {
    load({3, 0, 2});
    EXPECT_TRUE(StarsParam::classState().isInited);
    EXPECT_EQ(StarsParam::classState().totalStarsToFind, 5);
    EXPECT_EQ(StarsParam::classState().totalStarsFound, 0);
    EXPECT_FALSE(StarsParam::allStarsFound());
    EXPECT_EQ(StarsParam::classState().allStars, (std::vector<std::vector<int>>{{0, 0, 0}, {}, {0, 0}}));
    // Loading must not create a save: nothing is flushed, and the live object has no key either.
    EXPECT_FALSE(persisted());
    EXPECT_FALSE(world.storage->getLocal(kObject)->has("stars"));
}

TEST_F(StarsTest, AFindIsSavedAtOnceInTheStoredFormats) {
    load({3, 0, 2});
    StarsParam::classState().currentID = 0;
    EXPECT_TRUE(StarsParam::starFound(1));
    EXPECT_EQ(*StarsParam::stars(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(StarsParam::starsFound(), 1);
    StarsParam::classState().currentID = 2;
    EXPECT_TRUE(StarsParam::starFound(0));
    auto saved = persisted();
    ASSERT_TRUE(saved);
    // The screens give 010, nothing and 10, so the empty middle screen shows as two colons in a
    // row. It has to keep its place, or the stars of screen 2 would be read as those of screen 1.
    // The found string has one count per screen: 1, 0 and 1.
    EXPECT_EQ(std::get<std::string>(saved->at("stars")), "010::10");
    EXPECT_EQ(std::get<std::string>(saved->at("found")), "101");
    EXPECT_EQ(std::get<std::int64_t>(saved->at("totalFound")), 2);
    EXPECT_EQ(std::get<std::int64_t>(saved->at("totalToFind")), 5);
    // One flush for each of the two finds, so no progress waits for a later save.
    EXPECT_EQ(flushes(), 2);
}

TEST_F(StarsTest, ASecondFindOfTheSameStarOrAStarOutOfRangeChangesNothing) {
    load({3, 0, 2});
    StarsParam::classState().currentID = 0;
    ASSERT_TRUE(StarsParam::starFound(1));
    // Taken after the one valid find, so that each of the refused ones below would show up as an
    // extra flush.
    int before = flushes();
    EXPECT_FALSE(StarsParam::starFound(1));
    // Screen 0 has stars 0 to 2, which makes 3 the first index past the end.
    EXPECT_FALSE(StarsParam::starFound(3));
    EXPECT_FALSE(StarsParam::starFound(-1));
    StarsParam::classState().currentID = 1;  // no stars on this screen
    EXPECT_FALSE(StarsParam::starFound(0));
    StarsParam::classState().currentID = 7;  // no table at all
    EXPECT_FALSE(StarsParam::starFound(0));
    // A screen without a table gives a null pointer, so callers have to check before they
    // dereference it; the count is simply 0.
    EXPECT_EQ(StarsParam::stars(), nullptr);
    EXPECT_EQ(StarsParam::starsFound(), 0);
    EXPECT_EQ(flushes(), before);
    EXPECT_EQ(StarsParam::classState().totalStarsFound, 1);
}

TEST_F(StarsTest, FoundCountOfTheCurrentScreen) {
    load({3, 0});
    StarsParam::classState().currentID = 0;
    StarsParam::starFound(0);
    StarsParam::starFound(2);
    EXPECT_EQ(StarsParam::starsFound(), 2);
    StarsParam::classState().currentID = 1;
    EXPECT_EQ(StarsParam::starsFound(), 0);
}

TEST_F(StarsTest, NoStarsAtAllMeansAllFound) {
    load({0, 0});
    // Zero found of zero to find counts as complete, so a configuration without stars starts out
    // finished.
    EXPECT_TRUE(StarsParam::allStarsFound());
}

TEST_F(StarsTest, ResetClearsKeepingTheShapesAndSaves) {
    load({3, 0, 2});
    StarsParam::classState().currentID = 2;
    StarsParam::starFound(1);
    // Sets the digits to 0 but keeps the length of each vector, which is why the total to find
    // stays 5. It also writes by itself: no call to save() follows.
    StarsParam::reset();
    EXPECT_EQ(StarsParam::classState().allStars, (std::vector<std::vector<int>>{{0, 0, 0}, {}, {0, 0}}));
    auto saved = persisted();
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::get<std::string>(saved->at("stars")), "000::00");
    EXPECT_EQ(std::get<std::string>(saved->at("found")), "000");
    EXPECT_EQ(std::get<std::int64_t>(saved->at("totalFound")), 0);
    EXPECT_EQ(std::get<std::int64_t>(saved->at("totalToFind")), 5);
}

TEST_F(StarsTest, SavedProgressIsTakenOverWhereItFits) {
    // Screen 0 holds two stars, screen 1 none and screen 2 one, which adds up to the stored 3. As
    // everything fits, no repair may be reported in the trace.
    saveRaw("110::01", "201", 3, 5);
    load({3, 0, 2});
    EXPECT_EQ(StarsParam::classState().allStars, (std::vector<std::vector<int>>{{1, 1, 0}, {}, {0, 1}}));
    EXPECT_EQ(StarsParam::classState().starsFoundPerScreen, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(StarsParam::classState().totalStarsFound, 3);
    EXPECT_EQ(StarsParam::classState().totalStarsToFind, 5);
    EXPECT_FALSE(world.traced("STARS:"));
}

// A screen's saved part keeps the stars that fit its count: missing ones start not found, extra
// digits are dropped, a character other than 0 or 1 counts as not found.
TEST_F(StarsTest, SavedProgressThatDoesNotFitIsRepairedScreenByScreen) {
    // The first four fields are the damaged save, the others what is expected after loading it for
    // screens with 3, 0 and 2 stars.
    struct Case {
        const char* stars;
        const char* found;
        int totalFound, totalToFind;
        std::vector<std::vector<int>> tables;
        int expectFound;
        const char* saved;  // what the next save writes
    };
    // Two rows traced: in "1:11:1" screen 0 is filled up to 100, the two digits of the starless
    // screen are dropped and screen 2 becomes 10, so 2 stars are left. In "1a0:x:22" just the
    // first digit is a valid 1, which leaves 1.
    const Case cases[] = {
        // Fewer parts than screens: the missing screens start empty.
        {"11", "2", 2, 3, {{1, 1, 0}, {}, {0, 0}}, 2, "110::00"},
        {"111:", "30", 3, 3, {{1, 1, 1}, {}, {0, 0}}, 3, "111::00"},
        // More parts: the extra ones are dropped.
        {"100::01:111:1", "10133", 9, 9, {{1, 0, 0}, {}, {0, 1}}, 2, "100::01"},
        // Wrong lengths or characters per screen.
        {"1111::01", "401", 5, 6, {{1, 1, 1}, {}, {0, 1}}, 4, "111::01"},
        {"1:11:1", "121", 4, 6, {{1, 0, 0}, {}, {1, 0}}, 2, "100::10"},
        {"1a0:x:22", "999", 9, 9, {{1, 0, 0}, {}, {0, 0}}, 1, "100::00"},
        {"010:1:11", "112", 3, 5, {{0, 1, 0}, {}, {1, 1}}, 3, "010::11"},
        // Lying totals are recomputed.
        {"111::11", "000", 0, 99, {{1, 1, 1}, {}, {1, 1}}, 5, "111::11"},
        {"", "", -4, -4, {{0, 0, 0}, {}, {0, 0}}, 0, "000::00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stars);
        // Gives each row its own shared state, so no table from the row before can hide a missing
        // repair. SO_URI belongs to that state and has to be set again.
        AppContext fresh;
        ExternalLinks::classState().SO_URI = "root";
        auto storage = rt::makeMemoryStorage();
        // A separate store for each row, put in place before load() reads it.
        world.platform.storage = storage;
        auto so = storage->getLocal(kObject);
        so->set("stars", std::string(c.stars));
        so->set("found", std::string(c.found));
        so->set("totalFound", std::int64_t(c.totalFound));
        so->set("totalToFind", std::int64_t(c.totalToFind));
        load({3, 0, 2});
        EXPECT_EQ(StarsParam::classState().allStars, c.tables);
        // Counted from the repaired digits, not taken from the save: "111::11" gives 5 although
        // its stored counts and total are all 0.
        EXPECT_EQ(StarsParam::classState().totalStarsFound, c.expectFound);
        EXPECT_EQ(StarsParam::classState().totalStarsToFind, 5);
        int perScreen = 0;
        for (int v : StarsParam::classState().starsFoundPerScreen) perScreen += v;
        EXPECT_EQ(perScreen, c.expectFound);
        // The next save writes the repaired shape.
        StarsParam::save();
        EXPECT_EQ(std::get<std::string>(storage->persisted(kObject)->at("stars")), c.saved);
    }
    // Puts the fixture's own store back, since the last row's store was meant for the loop alone.
    world.platform.storage = world.storage;
}

TEST_F(StarsTest, AStoredValueOfTheWrongTypeStartsEmpty) {
    // The number would look like three found stars if it were turned into text. It must be refused
    // instead, leaving {0, 0, 0}. No flush is needed because load() sees the live object.
    world.storage->getLocal(kObject)->set("stars", std::int64_t(111));
    load({3});
    EXPECT_EQ(StarsParam::classState().allStars, (std::vector<std::vector<int>>{{0, 0, 0}}));
    EXPECT_TRUE(world.traced("STARS: saved progress is not text"));
}

TEST_F(StarsTest, AFailedFlushKeepsTheProgressAndLeavesATraceLine) {
    load({3});
    // Set after load(), so it is the save made by the find that fails. starFound() still returns
    // true: its result speaks of the find, not of the writing.
    world.storage->setFlushFails(true);
    StarsParam::classState().currentID = 0;
    EXPECT_TRUE(StarsParam::starFound(0));
    EXPECT_EQ(StarsParam::classState().totalStarsFound, 1);
    EXPECT_TRUE(world.traced("STARS: saving the progress failed"));
}

TEST_F(StarsTest, WithoutStorageTheProgressLivesInMemory) {
    // Both the loading and the save inside starFound() have to cope with a missing store, so it is
    // taken away before load().
    world.platform.storage = nullptr;
    load({2});
    StarsParam::classState().currentID = 0;
    EXPECT_TRUE(StarsParam::starFound(1));
    EXPECT_EQ(StarsParam::starsFound(), 1);
    world.platform.storage = world.storage;
}

TEST_F(StarsTest, TheConfigurationLoadsTheProgressWhileItReadsTheScreens) {
    // The save knows two screens while the configuration below has three, with 2, 1 and 1 stars.
    // The first two are taken over as 01 and 1, the third starts at 0, which gives 2 found of 4.
    saveRaw("01:1", "11", 2, 4);
    DocParts p;
    p.screens =
        "<screen id=\"0\" stars=\"2\"><cutscene/></screen><screen id=\"1\" stars=\"1\"><cutscene/></screen>"
        "<screen id=\"2\" stars=\"1\"><cutscene/></screen>";
    // Takes the place of load(): reading the screens must itself set up the tables and bring in
    // the save.
    readConfig(p);
    EXPECT_EQ(StarsParam::classState().allStars, (std::vector<std::vector<int>>{{0, 1}, {1}, {0}}));
    EXPECT_EQ(StarsParam::classState().totalStarsToFind, 4);
    EXPECT_EQ(StarsParam::classState().totalStarsFound, 2);
}

}  // namespace
}  // namespace tovina::testing
