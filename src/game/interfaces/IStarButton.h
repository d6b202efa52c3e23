#pragma once
#include <functional>

namespace tovina {

// A star button: `hide` plays its vanishing run, at whose end the hidden callback runs.
class IStarButton {
  public:
    virtual ~IStarButton() = default;
    virtual void hide() = 0;
    virtual void setOnHiddenFunction(std::function<void()> fn) = 0;
};

}  // namespace tovina
