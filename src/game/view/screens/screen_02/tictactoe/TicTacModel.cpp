/*
 * Leaves ownership of the model to a ReleasableInstance holder in the current AppContext;
 * dispose() destroys its game type and player together, ending references taken earlier.
 */
#include "game/view/screens/screen_02/tictactoe/TicTacModel.h"

#include "game/view/screens/screen_02/tictactoe/ReleasableInstance.h"

namespace tovina {

TicTacModel::TicTacModel() : guard_(this, "TicTacModel") {}

TicTacModel::~TicTacModel() = default;

TicTacModel& TicTacModel::getInstance() { return ReleasableInstance<TicTacModel>::get(); }

TicTacModel* TicTacModel::existing() { return ReleasableInstance<TicTacModel>::existing(); }

void TicTacModel::dispose() { ReleasableInstance<TicTacModel>::release(); }

}  // namespace tovina
