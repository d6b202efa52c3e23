#pragma once
// The game type and the player to move (singleton of the current AppContext). dispose() releases
// it: the next getInstance() makes a fresh one, with no game type chosen.
#include <memory>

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
    // Releases the instance of the current context (if any).
    static void dispose();

    // 0 until a type is chosen, then GAME_COMPUTER or GAME_MULTIPLAYER.
    int gameType = 0;
    // 1 or 2.
    int currentPlayer = 1;

    // The instance of one context.
    struct ClassState {
        std::unique_ptr<TicTacModel> instance;
    };

  private:
    SingletonGuard<TicTacModel> guard_;
};

}  // namespace tovina
