/*
 * Turns taps on tiles and menu buttons into events on the game's dispatcher. Each handler lets
 * CoreTapButton process the tap first, then sends only if the button is still enabled and not
 * destroyed.
 */
#include "game/view/screens/screen_02/tictactoe/TicTile.h"

#include "game/view/screens/screen_02/tictactoe/TicTacDispatcher.h"
#include "game/view/screens/screen_02/tictactoe/TicTacModel.h"
#include "game/view/screens/screen_02/tictactoe/TicTacToeEvent.h"

namespace tovina {

namespace {

// Sends on the game's dispatcher while the game holds one.
void send(const char* type, int id) {
    // Uses existing() so that a late tap does not create a new dispatcher after the game released
    // its own.
    TicTacDispatcher* dispatcher = TicTacDispatcher::existing();
    if (!dispatcher) return;
    TicTacToeEvent e(type, id);
    dispatcher->dispatchEvent(e);
}

}  // namespace

void TicTile::onTap(rt::Event& e) {
    // Holds a reference so the checks below still read a live object if the base handler drops the
    // last other owner.
    auto keep = weak_from_this().lock();
    CoreTapButton::onTap(e);
    if (enabled() && !destroyed()) send(TicTacToeEvent::CHOOSE_TILE, id);
}

int TicTacMenuButton::gameType() const {
    if (name() == COMPUTER) return TicTacModel::GAME_COMPUTER;
    if (name() == PLAYERS) return TicTacModel::GAME_MULTIPLAYER;
    return -1;
}

void TicTacMenuButton::onTap(rt::Event& e) {
    auto keep = weak_from_this().lock();
    CoreTapButton::onTap(e);
    if (enabled() && !destroyed() && gameType() != -1) send(TicTacToeEvent::CHOOSE_GAME_TYPE, gameType());
}

}  // namespace tovina
