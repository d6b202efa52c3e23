#pragma once
// The score: the text fields `player_txt` (player 1's wins) and `comp_txt` (player 2's wins). It
// takes no input.
#include <memory>

#include "game/interfaces/IDisposable.h"
#include "runtime/core/display.h"

namespace tovina {

class TicTacToePoints : public rt::Sprite, public IDisposable {
  public:
    static constexpr const char* CLASS_NAME = "TicTacToePoints";

    TicTacToePoints();

    // Writes each value other than -1 into its field, if the field exists.
    void setPoints(int player = -1, int comp = -1);
    // Removes both text fields.
    void dispose() override;

    std::shared_ptr<rt::TextField> playerText() const { return child<rt::TextField>("player_txt"); }
    std::shared_ptr<rt::TextField> compText() const { return child<rt::TextField>("comp_txt"); }
};

}  // namespace tovina
