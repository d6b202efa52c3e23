#pragma once

namespace tovina {

// Called once per frame by FrameTicker. An object that is destroyed while registered is dropped
// from the ticker (and never called again, also not later in a frame already under way).
class IFrameUpdatable {
  public:
    IFrameUpdatable() = default;
    IFrameUpdatable(const IFrameUpdatable&) = default;
    IFrameUpdatable& operator=(const IFrameUpdatable&) = default;
    virtual ~IFrameUpdatable();
    virtual void frameUpdate() = 0;
};

}  // namespace tovina
