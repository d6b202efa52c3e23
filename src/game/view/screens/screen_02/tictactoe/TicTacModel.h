#pragma once
// The game type and the player to move (singleton of the current AppContext). dispose() releases
// it: the next getInstance() makes a fresh one, with no game type chosen.
#include "game/model/AppContext.h"

namespace tovina {

class TicTacModel {
  public:
    static constexpr int GAME_COMPUTER = 1;
    static constexpr int GAME_MULTIPLAYER = 2;

    TicTacModel();  // the singleton guard: throws SingletonError when one exists
    ~TicTacModel();
    TicTacModel(const TicTacModel&) = delete;
    TicTacModel& operator=(const TicTacModel&) = delete;

    static TicTacModel& getInstance();
    // The instance of the current context, or nullptr; never makes one.
    static TicTacModel* existing();
    // Releases the instance of the current context (if any).
    static void dispose();

    // 0 until a type is chosen, then GAME_COMPUTER or GAME_MULTIPLAYER.
    int gameType = 0;
    // 1 or 2.
    int currentPlayer = 1;

  private:
    SingletonGuard<TicTacModel> guard_;
};

}  // namespace tovina
