// The frogs memory game: free play, the prompt, a whole game without mistakes with its exact
// timings, a wrong press replaying the level, a repeated-note row, presses that do nothing, star 2
// once, closing during the last 1000 ms and during the 1500 ms, a short star table, the frogs' stop
// timers ending with the game, and dispose in the middle of a game.
#include <gtest/gtest.h>

#include <map>

#include "game/screens/screens_fixture.h"
#include "game/view/buttons/CoreTapButton.h"
#include "game/view/screens/screen_02/frogs/FrogButton.h"
#include "game/view/screens/screen_02/frogs/Frogs.h"
#include "game/view/screens/screen_02/frogs/FrogsFeedback.h"
#include "game/view/screens/screen_02/frogs/GamePanel_02a.h"

namespace screens_test {
namespace {

using tovina::FrogButton;
using tovina::Frogs;
using tovina::StarsParam;
using State = Frogs::State;

// The note each frog's class sings (frog k is s2a_zaba_k in the pack).
const std::map<int, int> kNote = {{1, 6}, {2, 7}, {3, 8}, {4, 1}, {5, 2}, {6, 3}, {7, 4}, {8, 5}};
std::string noteOf(int frog) { return "frogs/frogs_" + std::to_string(kNote.at(frog)); }

class FrogsTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped()) return;
        StarsParam::classState().currentID = 2;  // the story screen under the game
        game = space.instantiateAs<Frogs>("GameScreen_02a_i2");
        ASSERT_TRUE(game);
        game->setX(tovina::ScreenSize::position().x);  // as the external screen controller puts it
        stage().addChild(game);
        for (int k = 1; k <= 8; ++k) ASSERT_TRUE(game->frog(k)) << k;
    }
    void TearDown() override {
        if (game && !disposed) game->dispose();
        ScreenTest::TearDown();
    }

    FrogButton& frog(int k) { return *game->frog(k); }
    // Play, then the press on the prompt once it is in: the game starts.
    void startGame() {
        tapOn(*game->playButton());
        advance(600);
        ASSERT_TRUE(game->question());
        tapOn(*game->question());
        ASSERT_EQ(game->state(), State::STATE_GAME);
    }
    // Lets the demonstration run to its end; the times of the notes it sang, from now.
    std::vector<std::pair<double, std::string>> demonstration() {
        const std::size_t from = bus.records.size();
        const double t0 = now();
        for (int i = 0; i < 20000 && !demoOver(); ++i) advance(1);
        std::vector<std::pair<double, std::string>> notes;
        for (std::size_t i = from; i < bus.records.size(); ++i)
            if (bus.records[i].what.rfind("frogs/", 0) == 0)
                notes.emplace_back(bus.records[i].t - t0, bus.records[i].what);
        return notes;
    }
    bool demoOver() const { return !game->demonstrating() && !game->frog(1)->disabled(); }
    // The child's presses of the current level, 100 ms apart; it returns at the last one.
    void pressLevel() {
        const auto seq = game->sequences()[std::size_t(game->level())];
        for (std::size_t k = 0; k < seq.size(); ++k) {
            if (k) advance(100);
            pressOn(frog(seq[k]));
            releaseOn(frog(seq[k]));
        }
    }
    std::vector<int> levelSequence() const { return game->sequences()[std::size_t(game->level())]; }
    // A whole game without mistakes, up to the victory.
    void winGame() {
        startGame();
        for (int level = 0; level < 4; ++level) {
            demonstration();
            pressLevel();
            advance(1000);
        }
    }
    std::size_t count(const std::string& what) const {
        std::size_t n = 0;
        for (const auto& r : bus.records) n += r.what == what;
        return n;
    }
    std::size_t stars() const { return bus.of(tovina::StarEvent::STAR_SELECTED).size(); }

    std::shared_ptr<Frogs> game;
    bool disposed = false;
};

TEST_F(FrogsTest, InFreePlayAHeldFrogSingsUntilItIsLetGo) {
    pressOn(frog(1));
    EXPECT_EQ(bus.sounds(), (std::vector<std::string>{noteOf(1)}));
    advance(500);
    EXPECT_TRUE(frog(1).isPlaying());
    EXPECT_GT(frog(1).currentFrame(), 1);
    releaseOn(frog(1));
    EXPECT_EQ(frog(1).currentFrame(), 1);
    EXPECT_FALSE(frog(1).isPlaying());
    EXPECT_EQ(game->state(), State::STATE_FROGS);
}

TEST_F(FrogsTest, AWholeGameWithoutMistakesRunsOnItsTimings) {
    // All draws 0: the rows 0 of the four tables.
    auto play = game->playButton();
    tapOn(*play);
    // The prompt slides up from below to the centre, the play button down out of sight; the frogs
    // take no press meanwhile.
    auto question = game->question();
    ASSERT_TRUE(question);
    EXPECT_GT(question->y(), 768);
    EXPECT_TRUE(frog(3).disabled());
    EXPECT_FALSE(play->enabled());
    advance(600);
    EXPECT_EQ(question->y(), 384);
    EXPECT_EQ(question->x(), 512);
    EXPECT_FALSE(play->parent());
    tapOn(*question);
    EXPECT_EQ(game->state(), State::STATE_GAME);
    EXPECT_EQ(drawn, 4);
    EXPECT_EQ(game->sequences()[0], (std::vector<int>{2, 5, 1}));
    EXPECT_EQ(game->sequences()[3], (std::vector<int>{5, 6, 1, 2, 7, 3}));
    ASSERT_TRUE(game->panel());
    EXPECT_EQ(game->panel()->etap(), 0);

    // Level 1: the prompt leaves in 0.5 s, the first note 0.5 s later, then one every 1.5 s; each
    // sings 1 s. The frogs come back 1.5 s after the last note began.
    const auto first = demonstration();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_NEAR(first[0].first, 1000, 34);  // the prompt's slide ends on a frame
    EXPECT_EQ(first[1].first - first[0].first, 1500);
    EXPECT_EQ(first[2].first - first[1].first, 1500);
    EXPECT_EQ(first[0].second, noteOf(2));
    EXPECT_EQ(first[1].second, noteOf(5));
    EXPECT_EQ(first[2].second, noteOf(1));
    EXPECT_FALSE(game->question());
    EXPECT_EQ(game->panel()->y(), 768);
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        const std::vector<int> seq = levelSequence();
        pressLevel();
        // The last note: the frogs stop taking presses; the level ends 1000 ms after it.
        EXPECT_TRUE(frog(1).disabled());
        advance(999);
        EXPECT_EQ(game->level(), level - 1);
        advance(1);
        EXPECT_EQ(game->level(), level);
        EXPECT_EQ(game->panel()->etap(), level);
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(game->panel()->marker(k)->currentFrame(), level >= k ? 2 : 1);
        if (level == 4) break;
        EXPECT_EQ(count("feedbacks/good"), std::size_t(level));
        // The next level's first note 2.5 s later.
        const auto notes = demonstration();
        ASSERT_EQ(notes.size(), levelSequence().size());
        EXPECT_EQ(notes[0].first, 2500);
        for (std::size_t k = 1; k < notes.size(); ++k) EXPECT_EQ(notes[k].first - notes[k - 1].first, 1500);
        for (std::size_t k = 0; k < notes.size(); ++k) EXPECT_EQ(notes[k].second, noteOf(levelSequence()[k]));
    }
    // Level 4 won: "victory" instead of "good", the victory clip at the visible area's bottom-right
    // corner, and 1500 ms later star 2 and free play.
    EXPECT_EQ(count("feedbacks/good"), 3u);
    EXPECT_EQ(count("default/victory"), 1u);
    auto feedback = game->feedback();
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->x(), 1024);
    EXPECT_EQ(feedback->y(), 768);
    EXPECT_TRUE(feedback->isPlaying());
    advance(1499);
    EXPECT_EQ(stars(), 0u);
    advance(1);
    ASSERT_EQ(stars(), 1u);
    EXPECT_EQ(bus.of(tovina::StarEvent::STAR_SELECTED)[0].what, "2");
    EXPECT_EQ(game->state(), State::STATE_FROGS);
    EXPECT_EQ(play->parent(), game.get());
    EXPECT_TRUE(play->enabled());
    EXPECT_TRUE(frog(1).dispatch);
    EXPECT_FALSE(frog(1).disabled());
    advance(600);
    EXPECT_EQ(play->y(), 768 - play->height());
    EXPECT_FALSE(game->panel());
    // The victory clip plays to the end of its segment and goes.
    advance(1000);
    EXPECT_FALSE(game->feedback());
    EXPECT_FALSE(feedback->parent());
}

TEST_F(FrogsTest, PressesDuringTheDemonstrationAndAfterTheLastNoteDoNothing) {
    startGame();
    advance(1200);  // the first note sings
    ASSERT_TRUE(game->demonstrating());
    const std::size_t sounds = bus.sounds().size();
    for (int k = 1; k <= 8; ++k) tapOn(frog(k));
    EXPECT_EQ(bus.sounds().size(), sounds);
    demonstration();
    pressLevel();
    const std::size_t after = bus.sounds().size();
    tapOn(frog(4));
    EXPECT_EQ(bus.sounds().size(), after);
    EXPECT_EQ(count("default/error"), 0u);
}

TEST_F(FrogsTest, AWrongPressSingsTheSameLevelAgainFromItsFirstNote) {
    startGame();
    demonstration();
    const std::vector<int> seq = levelSequence();  // 2 5 1
    tapOn(frog(2));
    const int drawsBefore = drawn;
    tapOn(frog(3));  // wrong
    EXPECT_EQ(count("default/error"), 1u);
    EXPECT_TRUE(frog(1).disabled());
    ASSERT_TRUE(frog(3).wrongNote());
    EXPECT_EQ(frog(3).wrongNote()->currentFrame(), 2);
    EXPECT_TRUE(frog(3).wrongNote()->isPlaying());
    const auto again = demonstration();
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0].first, 1500);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(again[k].second, noteOf(seq[k]));
    EXPECT_EQ(levelSequence(), seq);
    EXPECT_EQ(drawn, drawsBefore);
    EXPECT_EQ(game->noteToPress(), 0);
    // A wrong last note does the same.
    tapOn(frog(2));
    tapOn(frog(5));
    tapOn(frog(2));
    EXPECT_EQ(count("default/error"), 2u);
    EXPECT_EQ(demonstration().size(), 3u);
    pressLevel();
    advance(1000);
    EXPECT_EQ(game->level(), 1);
}

TEST_F(FrogsTest, ARepeatedNoteRowTakesAPressPerNoteAndAnEarlierStopTimerMayEndTheSongEarly) {
    draws({0.85});  // level 1: row 8, 8 8 8
    startGame();
    ASSERT_EQ(levelSequence(), (std::vector<int>{8, 8, 8}));
    const auto notes = demonstration();
    ASSERT_EQ(notes.size(), 3u);
    for (const auto& n : notes) EXPECT_EQ(n.second, noteOf(8));
    tapOn(frog(8));
    advance(600);
    tapOn(frog(8));  // restarts the song, with a stop timer of its own
    EXPECT_EQ(frog(8).stopTimers(), 2u);
    advance(399);
    EXPECT_TRUE(frog(8).isPlaying());
    advance(35);  // the first press's timer stops the song on the next frame
    EXPECT_FALSE(frog(8).isPlaying());
    EXPECT_EQ(frog(8).currentFrame(), 1);
    tapOn(frog(8));  // the last note
    EXPECT_TRUE(frog(8).isPlaying());
    EXPECT_EQ(count(noteOf(8)), 6u);
    advance(1000);
    EXPECT_EQ(game->level(), 1);
    EXPECT_EQ(count("feedbacks/good"), 1u);
}

TEST_F(FrogsTest, StarTwoComesOnceAndNotWhenTheTableIsTooShort) {
    winGame();
    advance(1500);
    EXPECT_EQ(stars(), 1u);
    StarsParam::starFound(2);  // as the screen controller records it
    advance(3000);
    winGame();
    advance(1500);
    EXPECT_EQ(stars(), 1u);
    EXPECT_EQ(game->state(), State::STATE_FROGS);
    // A screen whose table has fewer than three stars gets none; the game still ends.
    StarsParam::classState().allStars[2] = {0};
    advance(3000);
    winGame();
    advance(1500);
    EXPECT_EQ(stars(), 1u);
    EXPECT_EQ(game->state(), State::STATE_FROGS);
    EXPECT_TRUE(game->playButton()->enabled());
}

TEST_F(FrogsTest, ClosingInTheLast1000MsTheLevelDoesNotCount) {
    startGame();
    demonstration();
    pressLevel();
    advance(300);
    auto panel = game->panel();
    tapOn(*panel->closeButton());
    EXPECT_EQ(game->state(), State::STATE_FROGS);
    // The frogs still singing (the first with its stop timer, the last waiting for the level's end)
    // stop with the game.
    for (int k = 1; k <= 8; ++k) EXPECT_FALSE(frog(k).isPlaying()) << k;
    advance(2000);
    EXPECT_EQ(game->level(), 0);
    EXPECT_EQ(count("feedbacks/good"), 0u);
    EXPECT_FALSE(game->panel());
    EXPECT_FALSE(panel->parent());
    EXPECT_FALSE(game->demonstrating());
    for (int k = 1; k <= 8; ++k) {
        EXPECT_TRUE(frog(k).dispatch);
        EXPECT_FALSE(frog(k).disabled());
        EXPECT_EQ(frog(k).stopTimers(), 0u);
    }
    EXPECT_EQ(game->playButton()->y(), 768 - game->playButton()->height());
    // Free play again: a held frog sings on past the game's 1000 ms stop timers.
    pressOn(frog(2));
    advance(1500);
    EXPECT_TRUE(frog(2).isPlaying());
    releaseOn(frog(2));
    EXPECT_FALSE(frog(2).isPlaying());
}

TEST_F(FrogsTest, ClosingInThe1500MsAfterTheLastLevelGivesNoStarButTheVictoryClipPlaysOn) {
    winGame();
    ASSERT_TRUE(game->feedback());
    auto feedback = game->feedback();
    advance(700);
    tapOn(*game->panel()->closeButton());
    advance(1000);
    EXPECT_EQ(stars(), 0u);
    EXPECT_EQ(game->state(), State::STATE_FROGS);
    EXPECT_TRUE(feedback->parent());
    advance(1000);
    EXPECT_FALSE(feedback->parent());
    EXPECT_FALSE(game->feedback());
}

TEST_F(FrogsTest, ClosePanelOutsideAGameAndDuringThePromptsSlideOutStartsNothing) {
    startGame();
    auto panel = game->panel();
    // Closed while the prompt still slides away: no demonstration follows.
    tapOn(*panel->closeButton());
    advance(3000);
    EXPECT_FALSE(game->demonstrating());
    EXPECT_EQ(bus.sounds(), std::vector<std::string>{});
    EXPECT_FALSE(game->question());
    // A "closePanel" once the game is over changes nothing.
    const double y = game->playButton()->y();
    rt::Event close(tovina::GamePanel_02a::CLOSE_PANEL);
    panel->dispatchEvent(close);
    advance(600);
    EXPECT_EQ(game->playButton()->y(), y);
    EXPECT_EQ(game->state(), State::STATE_FROGS);
}

TEST_F(FrogsTest, DisposeInTheMiddleOfAGameLeavesNothingRunning) {
    startGame();
    demonstration();
    tapOn(frog(2));  // a stop timer
    tapOn(frog(3));  // wrong: the level is to be sung again
    game->dispose();
    disposed = true;
    const std::size_t before = bus.records.size();
    advance(10000);
    EXPECT_EQ(bus.records.size(), before);
    EXPECT_FALSE(game->panel());
    EXPECT_FALSE(game->demonstrating());
    EXPECT_EQ(frog(2).stopTimers(), 0u);

    // And during the 1500 ms after the last level.
    game = space.instantiateAs<Frogs>("GameScreen_02a_i2");
    stage().addChild(game);
    disposed = false;
    winGame();
    game->dispose();
    disposed = true;
    advance(3000);
    EXPECT_EQ(stars(), 0u);
    EXPECT_FALSE(game->feedback());
}

}  // namespace
}  // namespace screens_test
