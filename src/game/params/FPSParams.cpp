/*
 * Fetches the frame rates belonging to the current application context.
 */
#include "game/params/FPSParams.h"

#include "game/model/AppContext.h"

namespace tovina {

FPSParams::ClassState& FPSParams::classState() { return AppContext::current().get<ClassState>(); }

}  // namespace tovina
