#pragma once
#include <memory>
#include <string>

namespace rt {
class DisplayObjectContainer;
}

namespace tovina {

// Access to the current screen's loaded assets by name.
class IScreenController {
  public:
    virtual ~IScreenController() = default;
    virtual std::shared_ptr<rt::DisplayObjectContainer> getExternalContent(const std::string& name) = 0;
};

}  // namespace tovina
