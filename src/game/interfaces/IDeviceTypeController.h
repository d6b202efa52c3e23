#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/interfaces/IDeviceTypeVO.h"

namespace tovina {

// Runs a named device command (DeviceTypeParams); `args` are the further arguments.
class IDeviceTypeController {
  public:
    virtual ~IDeviceTypeController() = default;
    virtual void execute(const std::string& command, std::function<void()> result = {},
                         IDeviceTypeVO* config = nullptr, const std::vector<std::string>& args = {}) = 0;
};

}  // namespace tovina
