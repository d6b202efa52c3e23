/*
 * Fetches the store settings belonging to the current application context.
 */
#include "game/params/GameParams.h"

#include "game/model/AppContext.h"

namespace tovina {

GameParams::ClassState& GameParams::classState() { return AppContext::current().get<ClassState>(); }

}  // namespace tovina
