#pragma once
// The tic-tac-toe screen, external screen 2: a game against the computer or for two players on a
// 3 by 3 board. Player 1 always starts; against the computer the child is player 1 and the
// computer answers 500 ms after each move. 1000 ms after the last move a result banner, two
// character clips and a sound announce the result; a tap after the banner's show run starts the
// next game of the same type. The score counts the wins per side until the game type changes. A
// win of the child against the computer, or any win of the two-player game, finds star 1.
//
// Only `dispose` of the screen hooks is its own, so a pending move or result still comes while
// the index is open over the game. The model and the dispatcher of the game are released with it:
// every opening starts with no game type and a score of 0 and 0.
#include <array>
#include <memory>
#include <string>

#include "game/view/ScreenCore.h"
#include "runtime/core/runtime.h"

namespace tovina {

class CoreTapButton;
class MultiFPSMovieClip;
class TicTacDispatcher;
class TicTacModel;
class TicTacToePoints;
class TicTacToeWinnerClip;
class TicTile;

class Game : public ScreenCore {
  public:
    static constexpr const char* CLASS_NAME = "Game";
    static constexpr double AI_DELAY = 500;       // ms
    static constexpr double RESULT_DELAY = 1000;  // ms
    // The lines in the order the game examines them (cells 0 to 8, row by row from the top left).
    static constexpr std::array<std::array<int, 3>, 8> LINES = {
        {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6}, {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}}};

    Game();
    ~Game() override;

    void dispose() override;

    // What the game stands at (read by tests and the trace).
    int state() const { return _state; }
    const std::array<int, 9>& tiles() const { return _tiles; }
    int turn() const { return _turn; }
    int left() const { return _left; }
    bool user() const { return _user; }
    bool active() const { return _active; }
    int winnerCombinationID() const { return _winnerCombinationID; }
    int theWinnerIS() const { return _theWinnerIS; }
    const std::array<int, 2>& points() const { return _points; }
    bool timerPending() const { return _timer.pending(); }
    bool waitingForTap() const { return static_cast<bool>(_tapWait); }
    const std::shared_ptr<TicTacToeWinnerClip>& winnerClip() const { return _winner_mc; }
    const std::shared_ptr<MultiFPSMovieClip>& feedbackA() const { return _feedback_a_mc; }
    const std::shared_ptr<MultiFPSMovieClip>& feedbackB() const { return _feedback_b_mc; }

  private:
    void watchArrival();
    void arrived();
    void leftDisplay();
    void setState(int value);
    void setActive(bool value);
    void reset(int state);
    void chooseGameType(int type);
    void startNewGame();
    void chooseTile(int tile);
    void chooseTileByID(int cell);
    bool checkWin();
    void nextTurn();
    void handleAI();
    void handleAIChoice();
    // The first free cell in which `player` would complete a line of theirs, or -1.
    int completingCell(int player) const;
    void endGame();
    void showWinnerClip();
    void winnerActive();
    void winnerHidden();
    void resetHandler();
    void playWinnerSound();
    void sendSound(const std::string& name, const std::string& group);
    void drawPoints();
    void stopWaitingForTap();
    std::shared_ptr<rt::MovieClip> mark(int player, int cell) const;
    std::shared_ptr<TicTile> tile(int cell) const;

    int _state = -1;
    std::array<int, 9> _tiles{};
    int _turn = 1;
    int _left = 9;
    bool _user = false;
    bool _active = false;
    int _winnerCombinationID = -1;
    int _theWinnerIS = 0;
    std::array<int, 2> _points{};
    rt::Timeout _timer;

    TicTacDispatcher* _dispatcher = nullptr;
    TicTacModel* _model = nullptr;
    std::shared_ptr<rt::MovieClip> _menu;
    std::shared_ptr<TicTacToePoints> _wyniki;
    std::shared_ptr<CoreTapButton> _resetBtn;
    std::shared_ptr<TicTacToeWinnerClip> _winner_mc;
    std::shared_ptr<MultiFPSMovieClip> _feedback_a_mc;
    std::shared_ptr<MultiFPSMovieClip> _feedback_b_mc;

    rt::Subscription _display;    // the arrival or the leaving watch
    rt::Subscriptions _gameSubs;  // the dispatcher's events, while on the display
    rt::Subscription _tapWait;
};

}  // namespace tovina
