#pragma once
// What the shell asks of the controller of the screens that slide in over the story.
#include <memory>

namespace rt {
class DisplayObjectContainer;
}

namespace tovina {

class IExternalScreenController {
  public:
    virtual ~IExternalScreenController() = default;
    // The layer the external screen is shown in.
    virtual void setScreenContainer(std::shared_ptr<rt::DisplayObjectContainer> container) = 0;
    virtual void show(int screenID) = 0;
    virtual void hide() = 0;
    virtual void freeze() = 0;
    virtual void restore() = 0;
    virtual void dispose() = 0;
};

}  // namespace tovina
