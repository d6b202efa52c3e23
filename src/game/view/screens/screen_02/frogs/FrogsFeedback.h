#pragma once
// The victory clip of the frogs game: started with playFrame, it stops at the end of its segment
// and reports it through `onFinish`.
#include <functional>

#include "game/view/MultiFPSMovieClip.h"

namespace tovina {

class FrogsFeedback : public MultiFPSMovieClip {
  public:
    static constexpr const char* CLASS_NAME = "FrogsFeedback";

    FrogsFeedback() { autoplay = false; }

    std::function<void()> onFinish;

  protected:
    void repeat() override;
};

}  // namespace tovina
