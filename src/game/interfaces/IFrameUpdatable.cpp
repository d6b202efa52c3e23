/*
 * Ties the end of a frame-updated object to FrameTicker::forget.
 */
#include "game/interfaces/IFrameUpdatable.h"

#include "game/control/FrameTicker.h"

namespace tovina {

IFrameUpdatable::~IFrameUpdatable() { FrameTicker::forget(this); }

}  // namespace tovina
