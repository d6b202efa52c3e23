/*
 * Runs a tic-tac-toe match from the menu to the result and keeps the score. A tile event is
 * checked in chooseTile, then chooseTileByID marks the cell and goes on to endGame or nextTurn;
 * the computer's move joins at chooseTileByID. One timer serves both the computer's delay and the
 * result's delay, so the two are never pending together. After reset the board takes no moves
 * until startNewGame opens the input. A result passes from endGame to showWinnerClip and
 * winnerActive, and the next tap leads to resetHandler.
 */
#include "game/view/screens/screen_02/tictactoe/Game.h"

#include <vector>

#include "game/com/quellit/utils/ArrayUtils.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameSoundEvent.h"
#include "game/events/StarEvent.h"
#include "game/model/ScreenSize.h"
#include "game/params/InteractiveParams.h"
#include "game/scenes/Catalogue.h"
#include "game/view/MultiFPSMovieClip.h"
#include "game/view/screens/screen_02/tictactoe/TicTacDispatcher.h"
#include "game/view/screens/screen_02/tictactoe/TicTacModel.h"
#include "game/view/screens/screen_02/tictactoe/TicTacToeEvent.h"
#include "game/view/screens/screen_02/tictactoe/TicTacToePoints.h"
#include "game/view/screens/screen_02/tictactoe/TicTacToeStates.h"
#include "game/view/screens/screen_02/tictactoe/TicTacToeWinnerClip.h"
#include "game/view/screens/screen_02/tictactoe/TicTile.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"

namespace tovina {

namespace {

constexpr const char* kWinner = "s2_tic_winner";
constexpr const char* kDraw = "s2_tic_remis";

// Gives null without a current class space or when no T comes back for the name, so callers test
// the pointer before use.
template <class T>
std::shared_ptr<T> makeClip(const std::string& className) {
    rt::ClassSpace* space = rt::ClassSpace::current();
    auto clip = space ? space->instantiateAs<T>(className) : nullptr;
    if (!clip) rt::trace("tic-tac-toe: no clip " + className + "; the result goes on without it");
    return clip;
}

}  // namespace

Game::Game() {
    // setState() ignores an unchanged state. Starting from INIT makes the closing reset(MENU)
    // count, and puts the menu on frame 1 instead of playing its show run.
    _state = TicTacToeStates::INIT;
    watchArrival();
    _dispatcher = &TicTacDispatcher::getInstance();
    _model = &TicTacModel::getInstance();
    // The button placement below reads these sizes.
    if (!ScreenSize::updated()) ScreenSize::update();

    _menu = child<rt::MovieClip>("menu_mc");
    _wyniki = child<TicTacToePoints>("wyniki_mc");
    _resetBtn = child<CoreTapButton>("reset_btn");
    if (_resetBtn) {
        _resetBtn->setX(ScreenSize::scaledWidth() - ScreenSize::position().x - ScreenSize::marginX() -
                        _resetBtn->width());
        _resetBtn->onTapFunction = _subs.bind([this](CoreTapButton&) { reset(TicTacToeStates::MENU); });
    }
    for (int cell = 0; cell < 9; ++cell)
        if (auto t = tile(cell)) {
            // Ids run from 1 to 9, cells from 0 to 8; chooseTile() takes the 1 off again.
            t->id = cell + 1;
            t->setAlpha(0);  // invisible, still tappable
        }
    if (_wyniki) _wyniki->setPoints(0, 0);
    reset(TicTacToeStates::MENU);
}

Game::~Game() = default;

// Names count cells from 1: player 2 on cell 0 is "p2_1".
std::shared_ptr<rt::MovieClip> Game::mark(int player, int cell) const {
    return child<rt::MovieClip>("p" + std::to_string(player) + "_" + std::to_string(cell + 1));
}

std::shared_ptr<TicTile> Game::tile(int cell) const { return child<TicTile>("t" + std::to_string(cell + 1)); }

// ---- The display watch ----------------------------------------------------------------------------

void Game::watchArrival() {
    _display = listen(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() == this) arrived();
    });
}

void Game::arrived() {
    // Clearing first keeps a repeated arrival from doubling the listeners.
    _gameSubs.clear();
    if (_dispatcher) {
        _gameSubs.add(_dispatcher->listen(TicTacToeEvent::CHOOSE_GAME_TYPE, [this](rt::Event& e) {
            chooseGameType(static_cast<TicTacToeEvent&>(e).selectedID);
        }));
        _gameSubs.add(_dispatcher->listen(TicTacToeEvent::CHOOSE_TILE, [this](rt::Event& e) {
            chooseTile(static_cast<TicTacToeEvent&>(e).selectedID);
        }));
    }
    // On the first arrival the state is already MENU and this does nothing. After leaving in the
    // middle of a game it brings the menu back; the board is cleared once a game type is chosen.
    setState(TicTacToeStates::MENU);
    // The assignment replaces the arrival watch, so _display holds one watch at a time.
    _display = listen(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        if (e.target() == this) leftDisplay();
    });
}

void Game::leftDisplay() {
    _gameSubs.clear();
    watchArrival();
}

// ---- State and input --------------------------------------------------------------------------

void Game::setState(int value) {
    if (value == _state) return;
    const int from = _state;
    _state = value;
    switch (value) {
        case TicTacToeStates::MENU:
            if (_menu) {
                if (from == TicTacToeStates::INIT)
                    _menu->gotoAndStop(1);
                else
                    _menu->gotoAndPlay("menu_show");
            }
            if (_wyniki) _wyniki->setVisible(false);
            if (_resetBtn) _resetBtn->setVisible(false);
            break;
        case TicTacToeStates::GAME:
            // The next game of the same type comes from FINISH with the menu already away, so the
            // hide run belongs to the way from MENU alone.
            if (_menu && from == TicTacToeStates::MENU) _menu->gotoAndPlay("menu_hide");
            if (_wyniki) _wyniki->setVisible(true);
            if (_resetBtn) {
                _resetBtn->setVisible(true);
                _resetBtn->setEnabled(true);
            }
            break;
        case TicTacToeStates::FINISH:
            if (_wyniki) _wyniki->setVisible(true);
            if (_resetBtn) {
                _resetBtn->setVisible(true);
                // Off until winnerActive() turns it on again.
                _resetBtn->setEnabled(false);
            }
            break;
        default:
            break;
    }
}

// _active gates the tiles in chooseTile(), and the reset button follows it, so both are off during
// the computer's delay.
void Game::setActive(bool value) {
    _active = value;
    if (!_resetBtn) return;
    _resetBtn->setEnabled(value);
    _resetBtn->setAlpha(value ? 1 : 0.3);
}

// Empties the board and enters the given state with the input off. The points and the game type
// are kept.
void Game::reset(int state) {
    // A result still waiting for its tap, and a move or result still to come, end here.
    stopWaitingForTap();
    _timer.cancel();
    for (int player = 1; player <= 2; ++player)
        for (int cell = 0; cell < 9; ++cell)
            if (auto m = mark(player, cell)) {
                m->gotoAndStop(1);
                m->setVisible(false);
            }
    for (int cell = 0; cell < 9; ++cell)
        if (auto t = tile(cell)) t->setVisible(true);
    _tiles.fill(0);
    _winnerCombinationID = -1;
    setActive(false);
    _theWinnerIS = 0;
    _turn = 1;
    _left = 9;
    // hide() does nothing while the banner is still playing in. In that case winnerActive() finds
    // a state other than FINISH at the end of the show run and hides it then.
    if (_winner_mc) _winner_mc->hide();
    setState(state);
}

// ---- The game ---------------------------------------------------------------------------------

void Game::chooseGameType(int type) {
    // Other values are ignored, among them the -1 of an event without an id. Choosing the current
    // type again keeps the score and starts over.
    if (!_model || (type != TicTacModel::GAME_COMPUTER && type != TicTacModel::GAME_MULTIPLAYER)) return;
    if (type != _model->gameType) {
        _points = {0, 0};
        drawPoints();
        _model->gameType = type;
    }
    _model->currentPlayer = 1;
    reset(TicTacToeStates::MENU);
    startNewGame();
}

void Game::startNewGame() {
    setState(TicTacToeStates::GAME);
    if (_model) _model->currentPlayer = 1;
    setActive(true);
    // Needed because reset() leaves _user alone, and it is still false after a game that the
    // computer's move ended.
    _user = true;
}

void Game::chooseTile(int tile) {
    if (!_active || !_user || _state != TicTacToeStates::GAME) return;
    // Tile 5 is cell 4; ids 0 and 10 become -1 and 9 and are turned away.
    const int cell = tile - 1;
    if (cell < 0 || cell > 8 || _tiles[std::size_t(cell)] != 0) return;  // no such free cell
    chooseTileByID(cell);
}

// Shared by both sides. The caller must pass a free cell from 0 to 8, as the range and the
// occupation are not checked here.
void Game::chooseTileByID(int cell) {
    if (!_model) return;
    if (auto t = tile(cell)) t->setVisible(false);
    // Kept in a local because nextTurn() switches currentPlayer, while the sound at the end
    // belongs to the player who moved.
    const int player = _model->currentPlayer;
    _tiles[std::size_t(cell)] = player;
    rt::trace("tic-tac-toe: player " + std::to_string(player) + " takes t" + std::to_string(cell + 1));
    if (auto m = mark(player, cell)) {
        m->setVisible(true);
        m->gotoAndPlay("show");
    }
    // The win is tested before nextTurn() counts the move, so a line completed by the ninth move
    // is a win and not a draw.
    if (checkWin())
        endGame();
    else
        nextTurn();
    sendSound(player == 1 ? "02a_pasikonik" : "02a_biedronka", "default");
}

// The first full line in LINES order is taken. If a move to cell 2 completes both 0, 1, 2 and 2,
// 5, 8, index 0 is stored and only that line is lit.
bool Game::checkWin() {
    for (std::size_t i = 0; i < LINES.size(); ++i) {
        const auto& line = LINES[i];
        const int owner = _tiles[std::size_t(line[0])];
        if (owner != 0 && owner == _tiles[std::size_t(line[1])] && owner == _tiles[std::size_t(line[2])]) {
            _winnerCombinationID = int(i);
            _theWinnerIS = owner;
            return true;
        }
    }
    return false;
}

// After the first move _left is 8 and _turn is 2; even turns are the computer's in its game type.
// The ninth move brings _left to 0.
void Game::nextTurn() {
    --_left;
    if (_left <= 0) {
        endGame();  // a draw
        return;
    }
    _model->currentPlayer = _model->currentPlayer == 1 ? 2 : 1;
    if (_dispatcher) {
        TicTacToeEvent e(TicTacToeEvent::CHOOSE_PLAYER);
        _dispatcher->dispatchEvent(e);
    }
    ++_turn;
    if (_turn % 2 == 0 && _model->gameType == TicTacModel::GAME_COMPUTER)
        handleAI();
    else
        _user = true;
}

void Game::handleAI() {
    // nextTurn() sets this again after the computer's move if the game goes on, which tells
    // handleAIChoice() whether to reopen the input.
    _user = false;
    _timer.cancel();
    setActive(false);
    _timer.start(AI_DELAY, _subs.bind([this] { handleAIChoice(); }));
}

int Game::completingCell(int player) const {
    for (int cell = 0; cell < 9; ++cell) {
        if (_tiles[std::size_t(cell)] != 0) continue;
        for (const auto& line : LINES) {
            int own = 0;
            bool through = false;
            for (int c : line) {
                if (c == cell)
                    through = true;
                else if (_tiles[std::size_t(c)] == player)
                    ++own;
            }
            if (through && own == 2) return cell;
        }
    }
    return -1;
}

void Game::handleAIChoice() {
    // The state can change during the delay, as when the screen returns to the display and goes to
    // MENU; the late move is then dropped.
    if (!_model || _state != TicTacToeStates::GAME) return;
    int cell = completingCell(2);            // win
    if (cell < 0) cell = completingCell(1);  // block
    if (cell < 0) {
        std::vector<int> free;
        for (int c = 0; c < 9; ++c)
            if (_tiles[std::size_t(c)] == 0) free.push_back(c);
        cell = ArrayUtils::getRandomFromArray(free).value_or(-1);
    }
    if (cell < 0) return;
    chooseTileByID(cell);
    // The child's turn again; a move that ended the game leaves the input off until the banner's
    // show run has ended.
    if (_user) setActive(true);
}

// ---- The result -------------------------------------------------------------------------------

void Game::endGame() {
    setActive(false);
    // The last banner may still be playing out, so it and the old character clips are taken down
    // before new ones fill the same members.
    winnerHidden();
    std::string banner, a, b;
    if (_theWinnerIS == 0) {
        banner = kDraw;
        a = "s2_tic_feedback_a1";
        b = "s2_tic_feedback_b1";
    } else {
        for (int c : LINES[std::size_t(_winnerCombinationID)])
            if (auto m = mark(_theWinnerIS, c)) m->gotoAndStop("active");
        ++_points[std::size_t(_theWinnerIS - 1)];
        drawPoints();
        banner = kWinner;
        // The winner's side gets its second clip: a2 with b1 for player 1, a1 with b2 for player
        // 2.
        a = _theWinnerIS == 1 ? "s2_tic_feedback_a2" : "s2_tic_feedback_a1";
        b = _theWinnerIS == 1 ? "s2_tic_feedback_b1" : "s2_tic_feedback_b2";
        const int type = _model ? _model->gameType : 0;
        if ((type == TicTacModel::GAME_COMPUTER && _theWinnerIS == 1) ||
            type == TicTacModel::GAME_MULTIPLAYER) {
            StarEvent star(StarEvent::STAR_SELECTED, 1);
            GameDispatcher::getInstance().dispatchEvent(star);
        }
    }
    // After a win currentPlayer is still the winner, since nextTurn() did not run;
    // TicTacToeWinnerIcon reads it when constructed.
    _winner_mc = makeClip<TicTacToeWinnerClip>(banner);
    _feedback_a_mc = makeClip<MultiFPSMovieClip>(a);
    _feedback_b_mc = makeClip<MultiFPSMovieClip>(b);
    for (auto& clip : {_feedback_a_mc, _feedback_b_mc})
        if (clip) {
            clip->autoplay = false;
            clip->rewindOnRepeat = false;
        }
    if (_winner_mc) {
        _winner_mc->setX(ScreenSize::center().x - _winner_mc->width() / 2 - ScreenSize::position().x);
        _winner_mc->onHidden = [this] { winnerHidden(); };
    }
    _timer.cancel();
    _timer.start(RESULT_DELAY, _subs.bind([this] { showWinnerClip(); }));
}

void Game::showWinnerClip() {
    if (_winner_mc) {
        addChild(_winner_mc);
        _winner_mc->onActive = [this] { winnerActive(); };
        _winner_mc->show();
    }
    // Both clips go in at the reset button's index, or at the end without one.
    int at = _resetBtn ? getChildIndex(_resetBtn.get()) : -1;
    if (at < 0) at = numChildren();
    for (auto& clip : {_feedback_a_mc, _feedback_b_mc})
        if (clip) {
            addChildAt(clip, at);
            clip->playFrame();
        }
    // Must come before winnerActive(), which takes any other state for a board that was reset.
    setState(TicTacToeStates::FINISH);
    playWinnerSound();
    // Without a banner there is no show run to wait for.
    if (!_winner_mc) winnerActive();
}

void Game::winnerActive() {
    if (_state != TicTacToeStates::FINISH) {
        // The board was reset during the show run: the banner goes.
        if (_winner_mc) _winner_mc->hide();
        return;
    }
    stopWaitingForTap();
    // Listening starts only now, so a tap during the show run does not start the next game.
    _tapWait = listen(InteractiveParams::classState().TAP, [this](rt::Event&) { resetHandler(); });
    if (_winner_mc) _winner_mc->onActive = nullptr;
    if (_resetBtn) {
        // _active stays false: the button works again, the tiles do not.
        _resetBtn->setEnabled(true);
        _resetBtn->setAlpha(1);
    }
}

void Game::stopWaitingForTap() { _tapWait.reset(); }

void Game::resetHandler() {
    stopWaitingForTap();
    // Going straight to GAME leaves the menu out.
    reset(TicTacToeStates::GAME);
    startNewGame();
}

void Game::winnerHidden() {
    // Moving the pointer out empties the member first, so a call that comes back here during the
    // removal finds nothing to take down twice.
    if (auto banner = std::move(_winner_mc)) {
        _winner_mc.reset();
        if (banner->parent()) banner->parent()->removeChild(banner.get());
        banner->dispose();
    }
    for (auto* slot : {&_feedback_a_mc, &_feedback_b_mc})
        if (auto clip = std::move(*slot)) {
            slot->reset();
            clip->stop();
            if (clip->parent()) clip->parent()->removeChild(clip.get());
            clip->destroy();
        }
}

void Game::playWinnerSound() {
    // Either winner of the two-player game gets the same sound.
    const int type = _model ? _model->gameType : 0;
    if (_theWinnerIS == 0)
        sendSound("remis", "default");
    else if (type == TicTacModel::GAME_COMPUTER)
        sendSound(_theWinnerIS == 1 ? "good" : "bad", "feedbacks");
    else
        sendSound("victory", "default");
}

void Game::sendSound(const std::string& name, const std::string& group) {
    GameSoundEvent e(GameSoundEvent::PLAY_SOUND, name, group);
    GameDispatcher::getInstance().dispatchEvent(e);
}

void Game::drawPoints() {
    if (_wyniki) _wyniki->setPoints(_points[0], _points[1]);
}

// ---- Release ----------------------------------------------------------------------------------

void Game::dispose() {
    if (_wyniki) {
        _wyniki->setVisible(false);
        if (_wyniki->parent()) _wyniki->parent()->removeChild(_wyniki.get());
        _wyniki->dispose();
        _wyniki.reset();
    }
    // Keeps a pending computer move or result from arriving after the release.
    _timer.cancel();
    winnerHidden();
    _gameSubs.clear();
    stopWaitingForTap();
    _display.reset();
    for (int cell = 0; cell < 9; ++cell)
        if (auto t = tile(cell)) t->dispose();
    // Cleared before the singletons are released, so that no pointer to a released object stays
    // behind.
    _dispatcher = nullptr;
    _model = nullptr;
    TicTacDispatcher::dispose();
    TicTacModel::dispose();
    ScreenCore::dispose();
}

}  // namespace tovina
