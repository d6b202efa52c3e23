#pragma once
// The events of the tic-tac-toe game; they travel on TicTacDispatcher only.
#include <string>

#include "runtime/core/event.h"

namespace tovina {

class TicTacToeEvent : public rt::Event {
  public:
    explicit TicTacToeEvent(std::string type, int selected = -1)
        : rt::Event(std::move(type)), selectedID(selected) {}

    // The game type (chooseGameType) or the tile number 1 to 9 (chooseTile); -1 when not given.
    int selectedID;

    static constexpr const char* CHOOSE_GAME_TYPE = "chooseGameType";
    static constexpr const char* CHOOSE_TILE = "chooseTile";
    // Sent at each change of turn, without an id.
    static constexpr const char* CHOOSE_PLAYER = "choosePlayer";
};

}  // namespace tovina
