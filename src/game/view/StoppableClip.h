#pragma once
// A clip that the clip registry stops and plays together with the story screen.
#include "runtime/core/movie_clip.h"

namespace tovina {

class StoppableClip : public rt::MovieClip {
  public:
    StoppableClip();
};

}  // namespace tovina
