// Tic-tac-toe on the virtual clock: the menu, turns and the computer's replies, wins, draws and
// the first line in table order, the result 1000 ms after the last move and the tap after the
// banner, the score by game type, the star rules, and fresh singletons at every opening.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/interfaces/IGameModel.h"
#include "game/minigames/minigames_fixture.h"
#include "game/model/AppContext.h"
#include "game/scenes/Catalogue.h"
#include "game/utils/RandomSource.h"
#include "game/view/MultiFPSMovieClip.h"
#include "game/view/buttons/CoreTapButton.h"
#include "game/view/screens/screen_02/tictactoe/TicTacDispatcher.h"
#include "game/view/screens/screen_02/tictactoe/TicTacModel.h"
#include "game/view/screens/screen_02/tictactoe/TicTacToeEvent.h"
#include "game/view/screens/screen_02/tictactoe/TicTacToePoints.h"
#include "game/view/screens/screen_02/tictactoe/TicTacToeStates.h"
#include "game/view/screens/screen_02/tictactoe/TicTacToeWinnerClip.h"

namespace {

using namespace tovina;
using Ints = std::vector<int>;
using Strings = std::vector<std::string>;

// The root: marks under the tiles, the menu's two choices (on its rest frames only), the score and
// the menu button; the two banners and the four character clips of the library. The banners lie
// below the board, or over its top row.
std::string movie(bool bannerOverTopRow = false) {
    std::string s = R"(<movie version="1">)";
    s += minigames_test::kBox;
    s += R"(<symbol name="tile" class="TicTile" kind="clip"><place symbol="box" name="area"/></symbol>)";
    s +=
        R"(<symbol name="mark" kind="clip" frames="11"><label name="show" frame="2"/><label name="active" frame="11"/>
        <action frame="1" do="stop"/><action frame="10" do="stop"/><action frame="11" do="stop"/>
        <place symbol="box" name="shape"/></symbol>)";
    s +=
        R"(<symbol name="choice" class="TicTacMenuButton" kind="clip"><place symbol="box" name="area"/></symbol>)";
    s += R"(<symbol name="menu" kind="clip" frames="20">
        <label name="menu_hide" frame="2"/><label name="menu_show" frame="11"/>
        <action frame="1" do="stop"/><action frame="10" do="stop"/><action frame="20" do="stop"/>
        <place symbol="choice" name="computer_btn" x="800" y="100" from="1" to="1"/>
        <place symbol="choice" name="players_btn" x="800" y="300" from="1" to="1"/>
        <place symbol="choice" name="computer_btn" x="800" y="100" from="20" to="20"/>
        <place symbol="choice" name="players_btn" x="800" y="300" from="20" to="20"/></symbol>)";
    s += R"(<symbol name="txt" kind="text"><text>-</text></symbol>
        <symbol name="points" class="TicTacToePoints" kind="sprite">
        <place symbol="txt" name="player_txt"/><place symbol="txt" name="comp_txt" y="30"/></symbol>)";
    s +=
        R"(<symbol name="resetb" class="CoreTapButton" kind="clip"><place symbol="box" name="area"/></symbol>)";
    s += R"(<symbol name="row" kind="shape"><rect width="1024" height="100" color="#996633"/></symbol>)";
    s += R"(<symbol name="GameRoot" class="Game" kind="clip">)";
    for (int p = 1; p <= 2; ++p)
        for (int t = 1; t <= 9; ++t)
            s += "<place symbol=\"mark\" name=\"p" + std::to_string(p) + "_" + std::to_string(t) + "\" x=\"" +
                 std::to_string(200 + (t - 1) % 3 * 110) + "\" y=\"" +
                 std::to_string(100 + (t - 1) / 3 * 110) + "\"/>";
    for (int t = 1; t <= 9; ++t)
        s += "<place symbol=\"tile\" name=\"t" + std::to_string(t) + "\" x=\"" +
             std::to_string(200 + (t - 1) % 3 * 110) + "\" y=\"" + std::to_string(100 + (t - 1) / 3 * 110) +
             "\"/>";
    s += R"(<place symbol="menu" name="menu_mc"/><place symbol="points" name="wyniki_mc" x="20" y="20"/>
        <place symbol="resetb" name="reset_btn" y="600"/></symbol>)";
    for (auto [name, active, hidden] :
         {std::tuple{"s2_tic_winner", 47, 86}, std::tuple{"s2_tic_remis", 45, 87}})
        s += std::string("<symbol name=\"") + name + "\" class=\"" + name + "\" kind=\"clip\" frames=\"" +
             std::to_string(hidden) + "\"><label name=\"show\" frame=\"2\"/><label name=\"hide\" frame=\"" +
             std::to_string(active + 1) + "\"/><place symbol=\"box\" name=\"panel\" y=\"650\"/>" +
             (bannerOverTopRow ? "<place symbol=\"row\" name=\"cover\" x=\"-512\" y=\"100\"/>" : "") +
             "</symbol>";
    for (const char* name :
         {"s2_tic_feedback_a1", "s2_tic_feedback_a2", "s2_tic_feedback_b1", "s2_tic_feedback_b2"})
        s += std::string("<symbol name=\"") + name + "\" class=\"" + name +
             "\" kind=\"clip\" frames=\"263\"><label name=\"fps30\" frame=\"1\"/><label name=\"fps60\" "
             "frame=\"89\"/>"
             "<place symbol=\"box\" name=\"postac\" x=\"-300\"/></symbol>";
    return s + "</movie>";
}

// The device controller stands in for nothing here; the model only has to exist for the stars.
class TicTacToeTest : public minigames_test::MiniGameTest {
  protected:
    explicit TicTacToeTest(bool bannerOverTopRow = false) {
        load(movie(bannerOverTopRow));
        open();
    }
    ~TicTacToeTest() override { RandomSource::setGenerator(nullptr); }

    void open() {
        game = make<Game>("GameRoot");
        ASSERT_TRUE(game);
        stage().addChild(game);
    }
    void close() {
        if (game->parent()) game->parent()->removeChild(game.get());
        game->dispose();
        game.reset();
    }

    // Taps a choice of the menu (it must be at rest).
    void choose(int type) {
        auto menu = game->child<rt::MovieClip>("menu_mc");
        auto choice = menu->getChildByName(type == 1 ? "computer_btn" : "players_btn");
        ASSERT_TRUE(choice) << "the menu is not at rest";
        tapOn(*choice);
    }
    void move(int tile) { tapOn(*game->getChildByName("t" + std::to_string(tile))); }
    // Moves of both sides of the two-player game (or the child's, with the computer's replies let
    // run in between).
    void moves(const Ints& tiles, bool computer = false) {
        for (int t : tiles) {
            move(t);
            // The computer's reply, unless that move ended the game.
            if (computer && !game->user() && game->theWinnerIS() == 0 && game->left() > 0)
                runtime.advance(Game::AI_DELAY);
        }
    }
    // The computer's random pick: the given tile whenever it has no win and no block.
    void computerPicks(int tile) {
        auto* g = game.get();
        RandomSource::setGenerator([g, tile] {
            std::vector<int> free;
            for (int c = 0; c < 9; ++c)
                if (g->tiles()[std::size_t(c)] == 0) free.push_back(c);
            auto it = std::find(free.begin(), free.end(), tile - 1);
            const double i = it == free.end() ? 0 : double(it - free.begin());
            return free.size() < 2 ? 0.0 : i / double(free.size() - 1);
        });
    }
    std::shared_ptr<rt::MovieClip> mark(int player, int tile) const {
        return game->child<rt::MovieClip>("p" + std::to_string(player) + "_" + std::to_string(tile));
    }
    std::shared_ptr<CoreTapButton> resetButton() const { return game->child<CoreTapButton>("reset_btn"); }
    std::string score() const {
        auto points = game->child<TicTacToePoints>("wyniki_mc");
        return points->playerText()->text() + ":" + points->compText()->text();
    }
    int cellsOf(int player) const {
        return int(std::count(game->tiles().begin(), game->tiles().end(), player));
    }
    // From the last move to the end of the banner's show run.
    void untilTapWait() { runtime.advance(Game::RESULT_DELAY + 2000); }

    std::shared_ptr<Game> game;
};

TEST_F(TicTacToeTest, TheMenuStartsAGameOfTheChosenTypeAndPlayerOneAlwaysStarts) {
    EXPECT_EQ(game->state(), TicTacToeStates::MENU);
    auto menu = game->child<rt::MovieClip>("menu_mc");
    EXPECT_EQ(menu->currentFrame(), 1);  // at rest, not played in
    EXPECT_FALSE(game->child<TicTacToePoints>("wyniki_mc")->visible());
    EXPECT_FALSE(resetButton()->visible());
    EXPECT_EQ(score(), "0:0");

    move(5);  // the board under the menu takes no move yet
    EXPECT_EQ(cellsOf(1), 0);
    choose(2);
    EXPECT_EQ(game->state(), TicTacToeStates::GAME);
    EXPECT_EQ(menu->currentFrameLabel(), "menu_hide");
    EXPECT_TRUE(resetButton()->visible());
    EXPECT_TRUE(resetButton()->enabled());
    EXPECT_EQ(TicTacModel::getInstance().gameType, TicTacModel::GAME_MULTIPLAYER);

    moves({5, 1});
    EXPECT_EQ(game->tiles()[4], 1);
    EXPECT_EQ(game->tiles()[0], 2);
    EXPECT_FALSE(game->getChildByName("t5")->visible());  // a taken cell cannot be tapped again
    EXPECT_TRUE(mark(1, 5)->visible());
    EXPECT_EQ(mark(1, 5)->currentFrameLabel(), "show");
    EXPECT_FALSE(mark(2, 5)->visible());
    move(5);
    EXPECT_EQ(game->turn(), 3);
    EXPECT_EQ(soundsPlayed(), (Strings{"02a_pasikonik", "02a_biedronka"}));
}

TEST_F(TicTacToeTest, NinthMoveWinsOrDrawsAndOnlyTheFirstLineCounts) {
    struct Case {
        const char* what;
        Ints tiles;
        int winner;
        int line;           // index in the table, -1 for none
        Ints lit;           // player 1's lit marks
        std::string score;  // after the game
        Ints stars;
        Strings result;
    };
    const Case cases[] = {
        {"a line on the ninth move", {1, 2, 3, 4, 5, 6, 8, 7, 9}, 1, 6, {1, 5, 9}, "1:0", {1}, {"victory"}},
        {"two lines at once: the right column before the diagonal",
         {1, 2, 3, 4, 5, 7, 6, 8, 9},
         1,
         5,
         {3, 6, 9},
         "1:0",
         {1},
         {"victory"}},
        {"nine moves without a line", {1, 2, 3, 4, 5, 7, 6, 9, 8}, 0, -1, {}, "0:0", {}, {"remis"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        close();
        open();
        stars.clear();
        choose(2);
        moves(c.tiles);
        EXPECT_EQ(game->theWinnerIS(), c.winner);
        EXPECT_EQ(game->winnerCombinationID(), c.line);
        for (int t = 1; t <= 9; ++t) {
            const bool lit = std::find(c.lit.begin(), c.lit.end(), t) != c.lit.end();
            EXPECT_EQ(mark(1, t)->currentFrameLabel() == "active", lit) << "tile " << t;
        }
        EXPECT_EQ(score(), c.score);
        EXPECT_EQ(stars, c.stars);
        sound.clear();
        runtime.advance(Game::RESULT_DELAY);
        EXPECT_EQ(soundsPlayed(), c.result);
        ASSERT_TRUE(game->winnerClip());
        auto* banner = dynamic_cast<ICatalogueClip*>(game->winnerClip().get());
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->catalogueRow().className, c.winner ? "s2_tic_winner" : "s2_tic_remis");
        EXPECT_EQ(game->state(), TicTacToeStates::FINISH);
    }
}

TEST_F(TicTacToeTest, TheComputerWinsBeforeItBlocksAndTakesTheLowestCell) {
    choose(1);
    // A block with two candidates: the lowest (8 before 9).
    computerPicks(4);
    moves({1, 2, 5}, true);
    EXPECT_EQ(game->tiles()[3], 2);  // its random pick
    EXPECT_EQ(game->tiles()[2], 2);  // blocks 1-2-3
    EXPECT_EQ(game->tiles()[7], 2);  // blocks 2-5-8, not 1-5-9
    EXPECT_EQ(game->tiles()[8], 0);
    move(9);
    EXPECT_EQ(game->theWinnerIS(), 1);

    // A winning cell before a block.
    untilTapWait();
    tapOn(*resetButton());
    runtime.advance(1000);  // the menu comes back
    choose(1);
    moves({1, 9}, true);  // 4 by its pick, 5 by the block of 1-5-9
    EXPECT_EQ(game->tiles()[3], 2);
    EXPECT_EQ(game->tiles()[4], 2);
    moves({2}, true);  // threatens 3; the computer completes 4-5-6
    EXPECT_EQ(game->tiles()[5], 2);
    EXPECT_EQ(game->tiles()[2], 0);
    EXPECT_EQ(game->theWinnerIS(), 2);
}

TEST_F(TicTacToeTest, TheComputerAnswersAfter500MsAndTheResultComesAfter1000Ms) {
    choose(1);
    computerPicks(4);
    move(1);
    EXPECT_FALSE(game->user());
    EXPECT_FALSE(game->active());
    EXPECT_DOUBLE_EQ(resetButton()->alpha(), 0.3);
    runtime.advance(Game::AI_DELAY - 1);
    EXPECT_EQ(cellsOf(2), 0);
    runtime.advance(1);
    EXPECT_EQ(cellsOf(2), 1);
    EXPECT_TRUE(game->user());
    EXPECT_TRUE(game->active());
    EXPECT_DOUBLE_EQ(resetButton()->alpha(), 1);

    moves({2, 5}, true);
    move(9);  // the win
    sound.clear();
    runtime.advance(Game::RESULT_DELAY - 1);
    EXPECT_FALSE(game->winnerClip()->parent());
    EXPECT_TRUE(soundsPlayed().empty());
    runtime.advance(1);
    EXPECT_EQ(game->winnerClip()->parent(), game.get());
    EXPECT_EQ(game->getChildIndex(game->winnerClip().get()), game->numChildren() - 1);
    // The character clips lie directly below the menu button, b below a.
    const int reset = game->getChildIndex(resetButton().get());
    EXPECT_EQ(game->getChildIndex(game->feedbackA().get()), reset - 1);
    EXPECT_EQ(game->getChildIndex(game->feedbackB().get()), reset - 2);
    EXPECT_TRUE(game->feedbackA()->playing);
    EXPECT_EQ(soundsPlayed(), (Strings{"good"}));
    EXPECT_EQ(sound.requests.back().group, "feedbacks");
}

TEST_F(TicTacToeTest, TheMenuButtonStaysOffUntilTheShowRunHasEndedWhoeverMovedLast) {
    struct Case {
        const char* what;
        int pick;
        Ints tiles;
        int winner;
    };
    // The child completes 1-5-9; the computer completes 3-5-7 when the child leaves it open.
    for (const Case& c : {Case{"the child's last move", 4, {1, 2, 5, 9}, 1},
                          Case{"the computer's last move", 5, {1, 2, 9}, 2}}) {
        SCOPED_TRACE(c.what);
        close();
        open();
        choose(1);
        computerPicks(c.pick);
        moves(c.tiles, true);
        ASSERT_EQ(game->theWinnerIS(), c.winner);
        EXPECT_FALSE(resetButton()->enabled());
        EXPECT_DOUBLE_EQ(resetButton()->alpha(), 0.3);
        runtime.advance(Game::RESULT_DELAY + 1000);  // the show run is under way
        EXPECT_FALSE(resetButton()->enabled());
        EXPECT_FALSE(game->waitingForTap());
        runtime.advance(1000);
        EXPECT_TRUE(game->waitingForTap());
        EXPECT_TRUE(resetButton()->enabled());
        EXPECT_DOUBLE_EQ(resetButton()->alpha(), 1);
    }
}

TEST_F(TicTacToeTest, ATapAfterTheBannerStartsTheSameGameAgainAndTheScoreFollowsTheGameType) {
    choose(2);
    moves({1, 4, 2, 5, 3});  // player 1 wins
    EXPECT_EQ(score(), "1:0");
    untilTapWait();
    tapOn(*game->winnerClip());  // anywhere on the screen
    EXPECT_FALSE(game->waitingForTap());
    EXPECT_EQ(game->state(), TicTacToeStates::GAME);
    EXPECT_EQ(TicTacModel::getInstance().currentPlayer, 1);
    EXPECT_EQ(cellsOf(1) + cellsOf(2), 0);
    EXPECT_EQ(game->winnerClip()->currentFrameLabel(), "hide");  // the banner plays out
    runtime.advance(2000);
    EXPECT_FALSE(game->winnerClip());
    EXPECT_FALSE(game->feedbackA());

    moves({1, 4, 2, 5, 9, 6});  // player 2 wins
    EXPECT_EQ(score(), "1:1");
    untilTapWait();
    tapOn(*resetButton());  // back to the menu: the score stays
    EXPECT_EQ(game->state(), TicTacToeStates::MENU);
    runtime.advance(1000);
    choose(2);
    EXPECT_EQ(score(), "1:1");
    tapOn(*resetButton());
    runtime.advance(1000);
    choose(1);  // another type: from 0 and 0
    EXPECT_EQ(score(), "0:0");
}

// A banner over the top row: while it shows, a tap on it is the tap that starts the next game;
// on its way out it takes no taps, so the top row answers at once.
class TicTacToeBannerOverBoardTest : public TicTacToeTest {
  protected:
    TicTacToeBannerOverBoardTest() : TicTacToeTest(true) {}
};

TEST_F(TicTacToeBannerOverBoardTest, ABannerOnItsWayOutTakesNoTapsMeantForTheBoard) {
    choose(2);
    for (double after : {300.0, 800.0, 1400.0}) {
        SCOPED_TRACE(after);
        moves({4, 1, 5, 2, 6});  // player 1 wins on the middle row
        untilTapWait();
        ASSERT_TRUE(game->winnerClip());
        tapOn(*game->getChildByName("t1"));  // on the banner: the next game
        ASSERT_EQ(game->state(), TicTacToeStates::GAME);
        EXPECT_EQ(cellsOf(1), 0);
        runtime.advance(after);
        if (after < 1000) {
            ASSERT_TRUE(game->winnerClip()) << "still on its way out";
        }
        move(1);
        EXPECT_EQ(game->tiles()[0], 1);
        runtime.advance(2000);
        EXPECT_FALSE(game->winnerClip());
        tapOn(*resetButton());
        runtime.advance(1000);
        choose(2);
    }
}

TEST_F(TicTacToeTest, StarOneForTheChildAgainstTheComputerAndForAnyWinOfTwoPlayers) {
    struct Case {
        const char* what;
        int type;
        int pick;  // the computer's random pick (-1: the lowest free cell)
        Ints tiles;
        int winner;
        Ints stars;
        std::string sound, group;
    };
    const Case cases[] = {
        {"the child beats the computer", 1, 4, {1, 2, 5, 9}, 1, {1}, "good", "feedbacks"},
        {"the computer wins", 1, 5, {1, 2, 9}, 2, {}, "bad", "feedbacks"},
        {"a draw against the computer", 1, -1, {1, 3, 5, 6, 8}, 0, {}, "remis", "default"},
        {"player 2 wins", 2, 0, {1, 4, 2, 5, 9, 6}, 2, {1}, "victory", "default"},
        {"a two-player draw", 2, 0, {1, 2, 3, 4, 5, 7, 6, 9, 8}, 0, {}, "remis", "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        close();
        open();
        stars.clear();
        choose(c.type);
        if (c.pick > 0)
            computerPicks(c.pick);
        else
            RandomSource::setGenerator([] { return 0.0; });
        moves(c.tiles, c.type == 1);
        EXPECT_EQ(game->theWinnerIS(), c.winner);
        EXPECT_EQ(stars, c.stars);
        sound.clear();
        runtime.advance(Game::RESULT_DELAY);
        ASSERT_FALSE(sound.requests.empty());
        EXPECT_EQ(sound.requests.back().name, c.sound);
        EXPECT_EQ(sound.requests.back().group, c.group);
    }
}

TEST_F(TicTacToeTest, EveryOpeningStartsWithFreshSingletons) {
    choose(2);
    moves({1, 4, 2, 5, 3});
    EXPECT_EQ(score(), "1:0");
    EXPECT_THROW(TicTacModel extra, SingletonError);
    try {
        TicTacDispatcher extra;
    } catch (const SingletonError& e) {
        EXPECT_STREQ(e.what(), "Singleton \"TicTacDispatcher\" może mieć tylko jedną instancję!");
    }
    runtime.advance(Game::RESULT_DELAY);  // the result is pending no more after the release
    close();
    EXPECT_EQ(AppContext::current().find<TicTacModel>(), nullptr);
    EXPECT_EQ(TicTacDispatcher::existing(), nullptr);
    runtime.advance(3000);  // nothing of the released game runs

    open();
    EXPECT_EQ(TicTacModel::getInstance().gameType, 0);
    EXPECT_EQ(score(), "0:0");
    choose(2);
    EXPECT_EQ(score(), "0:0");
}

TEST_F(TicTacToeTest, AResetEndsTheTapWaitAndTheTimerAndTheBoardIgnoresTapsDuringTheComputersMove) {
    // A tap on a cell while the computer thinks is not a move.
    choose(1);
    computerPicks(9);
    move(1);
    move(2);
    EXPECT_EQ(game->tiles()[1], 0);
    runtime.advance(Game::AI_DELAY);
    EXPECT_EQ(game->tiles(), (std::array<int, 9>{1, 0, 0, 0, 0, 0, 0, 0, 2}));

    // A new game chosen while the computer's move is pending: that move never comes.
    move(2);
    ASSERT_TRUE(game->timerPending());
    TicTacToeEvent again(TicTacToeEvent::CHOOSE_GAME_TYPE, 1);
    TicTacDispatcher::getInstance().dispatchEvent(again);
    EXPECT_FALSE(game->timerPending());
    runtime.advance(Game::AI_DELAY * 2);
    EXPECT_EQ(cellsOf(2), 0);
    EXPECT_TRUE(game->user());

    // The menu button during the tap wait: the menu, and the release that follows starts nothing.
    computerPicks(4);
    moves({1, 2, 5, 9}, true);
    untilTapWait();
    ASSERT_TRUE(game->waitingForTap());
    tapOn(*resetButton());
    EXPECT_FALSE(game->waitingForTap());
    EXPECT_EQ(game->state(), TicTacToeStates::MENU);
    runtime.advance(2000);
    EXPECT_EQ(game->state(), TicTacToeStates::MENU);
    EXPECT_FALSE(game->winnerClip());
}

TEST_F(TicTacToeTest, TheScreenListensOnItsDispatcherOnlyWhileOnTheDisplay) {
    stage().removeChild(game.get());
    TicTacToeEvent type(TicTacToeEvent::CHOOSE_GAME_TYPE, 2);
    TicTacDispatcher::getInstance().dispatchEvent(type);
    EXPECT_EQ(game->state(), TicTacToeStates::MENU);
    stage().addChild(game);
    TicTacDispatcher::getInstance().dispatchEvent(type);
    EXPECT_EQ(game->state(), TicTacToeStates::GAME);
    TicTacToeEvent outside(TicTacToeEvent::CHOOSE_TILE, 12);  // no such tile
    TicTacDispatcher::getInstance().dispatchEvent(outside);
    EXPECT_EQ(cellsOf(1), 0);
}

}  // namespace
