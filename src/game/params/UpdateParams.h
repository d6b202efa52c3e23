#pragma once
// Kinds of pushed updates (IUpdatable).

namespace tovina {

class UpdateParams {
  public:
    UpdateParams() = delete;

    static constexpr const char* ACCELEROMETER = "accelerometer";
    static constexpr const char* FRAME = "frame";
};

}  // namespace tovina
