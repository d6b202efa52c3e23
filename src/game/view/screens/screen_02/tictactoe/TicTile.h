#pragma once
// A cell's tap zone: at a press it sends "chooseTile" with its `id` (1 to 9) on TicTacDispatcher.
#include "game/view/buttons/CoreTapButton.h"

namespace tovina {

class TicTile : public CoreTapButton {
  public:
    static constexpr const char* CLASS_NAME = "TicTile";

  protected:
    void onTap(rt::Event& e) override;
};

// A choice of the game-type menu: at a press it sends "chooseGameType" on TicTacDispatcher, with
// 1 (the game against the computer) for `computer_btn` and 2 (two players) for `players_btn`.
class TicTacMenuButton : public CoreTapButton {
  public:
    static constexpr const char* CLASS_NAME = "TicTacMenuButton";
    static constexpr const char* COMPUTER = "computer_btn";
    static constexpr const char* PLAYERS = "players_btn";

    // The game type of this choice by its instance name (-1 for another name).
    int gameType() const;

  protected:
    void onTap(rt::Event& e) override;
};

}  // namespace tovina
