/*
 * Hands creation, lookup and release of the dispatcher to ReleasableInstance, whose holder in the
 * current AppContext owns it, so a pointer or reference taken earlier dangles after dispose().
 */
#include "game/view/screens/screen_02/tictactoe/TicTacDispatcher.h"

#include "game/view/screens/screen_02/tictactoe/ReleasableInstance.h"

namespace tovina {

TicTacDispatcher::TicTacDispatcher() : guard_(this, "TicTacDispatcher") {}

TicTacDispatcher::~TicTacDispatcher() = default;

TicTacDispatcher& TicTacDispatcher::getInstance() { return ReleasableInstance<TicTacDispatcher>::get(); }

TicTacDispatcher* TicTacDispatcher::existing() { return ReleasableInstance<TicTacDispatcher>::existing(); }

void TicTacDispatcher::dispose() { ReleasableInstance<TicTacDispatcher>::release(); }

}  // namespace tovina
