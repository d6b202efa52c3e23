/*
 * Construction enters every such clip in the registry of MovieClipController.
 */
#include "game/view/StoppableClip.h"

#include "game/control/MovieClipController.h"

namespace tovina {

StoppableClip::StoppableClip() { MovieClipController::add(*this); }

}  // namespace tovina
