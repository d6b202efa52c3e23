#pragma once
#include <memory>
#include <string>

#include "runtime/core/event.h"

namespace rt {
class DisplayObjectContainer;
}

namespace tovina {

// Access to the current screen's loaded assets by name.
class IScreenController {
  public:
    virtual ~IScreenController() = default;
    virtual std::shared_ptr<rt::DisplayObjectContainer> getExternalContent(const std::string& name) = 0;

    // Ends with the object: a holder of a plain pointer to it checks it.
    std::weak_ptr<const int> screenControllerLife() const { return life_.lifeToken(); }

  private:
    rt::Tracked life_;  // a copy gets a life of its own
};

}  // namespace tovina
