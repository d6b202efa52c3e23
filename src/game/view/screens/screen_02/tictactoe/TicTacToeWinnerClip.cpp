/*
 * Plays a result banner in and out and passes the end of each run, signalled by a frame word, to
 * the owner's callback.
 */
#include "game/view/screens/screen_02/tictactoe/TicTacToeWinnerClip.h"

#include "game/view/screens/screen_02/tictactoe/TicTacModel.h"

namespace tovina {

void TicTacToeWinnerClip::show() { gotoAndPlay(SHOW); }

void TicTacToeWinnerClip::hide() {
    // A banner still playing ignores the call; it can be hidden once active() has stopped it.
    if (isPlaying()) return;
    // On its way out it takes no taps: they go to the board below.
    setMouseEnabled(false);
    setMouseChildren(false);
    gotoAndPlay(HIDE);
}

void TicTacToeWinnerClip::active() {
    stop();
    if (auto fn = onActive) fn();
}

void TicTacToeWinnerClip::hidden() {
    stop();
    // A copy is called because the callback may dispose the clip, which clears onHidden.
    if (auto fn = onHidden) fn();
}

void TicTacToeWinnerClip::scriptHook(const std::string& word) {
    if (word == "active")
        active();
    else if (word == "hidden")
        hidden();
}

void TicTacToeWinnerClip::dispose() {
    stop();
    onActive = nullptr;
    onHidden = nullptr;
}

TicTacToeWinnerIcon::TicTacToeWinnerIcon() {
    const TicTacModel* model = TicTacModel::existing();
    gotoAndStop(model && model->currentPlayer == 2 ? 2 : 1);
}

}  // namespace tovina
