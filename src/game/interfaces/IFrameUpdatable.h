#pragma once
#include <memory>

#include "runtime/core/event.h"

namespace tovina {

// Called once per frame by FrameTicker. An object that is destroyed while registered is never
// called again (also not later in a frame already under way): the ticker watches its life.
class IFrameUpdatable {
  public:
    IFrameUpdatable() = default;
    IFrameUpdatable(const IFrameUpdatable&) = default;
    IFrameUpdatable& operator=(const IFrameUpdatable&) = default;
    virtual ~IFrameUpdatable() = default;
    virtual void frameUpdate() = 0;

    std::weak_ptr<const int> frameLife() const { return life_.lifeToken(); }

  private:
    rt::Tracked life_;  // a copy gets a life of its own
};

}  // namespace tovina
