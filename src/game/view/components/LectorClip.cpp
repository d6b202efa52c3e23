#include "game/view/components/LectorClip.h"

#include "runtime/movie/class_space.h"

namespace tovina {}  // namespace tovina
