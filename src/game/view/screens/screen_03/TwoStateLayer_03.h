#pragma once
// A layer of screen 3 with two frames: 1 night, 2 day. Stopped from its construction on.
#include "runtime/core/movie_clip.h"

namespace tovina {

class TwoStateLayer_03 : public rt::MovieClip {
  public:
    static constexpr const char* CLASS_NAME = "TwoStateLayer_03";

    TwoStateLayer_03() { rt::MovieClip::stop(); }

    // Does nothing: the screen stops the layer on the frame of its mode.
    void change() {}
};

}  // namespace tovina
