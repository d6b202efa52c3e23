/*
 * Fetches the state record belonging to the current application context.
 */
#include "game/params/GameStates.h"

#include "game/model/AppContext.h"

namespace tovina {

GameStates::ClassState& GameStates::classState() { return AppContext::current().get<ClassState>(); }

}  // namespace tovina
