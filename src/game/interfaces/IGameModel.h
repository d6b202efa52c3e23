#pragma once
#include <memory>

#include "game/interfaces/IDeviceTypeController.h"

namespace tovina {

// The device controller in force, reached through the model.
class IGameModel {
  public:
    virtual ~IGameModel() = default;
    virtual std::shared_ptr<IDeviceTypeController> deviceTypeController() const = 0;
};

}  // namespace tovina
