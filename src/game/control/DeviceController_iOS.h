#pragma once
// The device controller of the iOS layer: the store, review, showcase and social pages, each
// behind the parental gate. Its links come from GameParams and ExternalLinks; a showcase link
// opens only for one of the showcase products those settings name. It shows no sheets.
#include <functional>
#include <string>
#include <vector>

#include "game/control/DeviceControllerCore.h"

namespace tovina {

class DeviceController_iOS : public DeviceControllerCore {
  public:
    DeviceController_iOS() = default;

    void execute(const std::string& command, std::function<void()> result = {},
                 IDeviceTypeVO* config = nullptr, const std::vector<std::string>& args = {}) override;
};

}  // namespace tovina
