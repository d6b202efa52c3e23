/*
 * Shows the win counts through text fields looked up at each call, and keeps no count itself.
 */
#include "game/view/screens/screen_02/tictactoe/TicTacToePoints.h"

#include <string>

namespace tovina {

TicTacToePoints::TicTacToePoints() {
    setMouseEnabled(false);
    setMouseChildren(false);
}

void TicTacToePoints::setPoints(int player, int comp) {
    // -1 leaves a field as it is: setPoints(3) writes only player 1's field.
    if (player != -1)
        if (auto t = playerText()) t->setText(std::to_string(player));
    if (comp != -1)
        if (auto t = compText()) t->setText(std::to_string(comp));
}

void TicTacToePoints::dispose() {
    for (auto t : {playerText(), compText()})
        if (t) removeChild(t.get());
}

}  // namespace tovina
