#pragma once
// The states of the tic-tac-toe screen.

namespace tovina {

class TicTacToeStates final {
  public:
    TicTacToeStates() = delete;

    static constexpr int INIT = -1;  // during construction only
    static constexpr int MENU = 0;
    static constexpr int GAME = 1;
    static constexpr int FINISH = 2;
};

}  // namespace tovina
