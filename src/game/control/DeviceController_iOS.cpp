/*
 * Maps each link command to an address and hands it to the base class's gate. Store and review
 * links join a prefix and an id from the game settings; outsidePage() resolves the rest, and an
 * empty answer opens nothing.
 */
#include "game/control/DeviceController_iOS.h"

#include "game/params/DeviceTypeParams.h"
#include "game/params/GameParams.h"

namespace tovina {

void DeviceController_iOS::execute(const std::string& command, std::function<void()> result,
                                   IDeviceTypeVO* /*config*/, const std::vector<std::string>& args) {
    keepResult(std::move(result));
    if (command == DeviceTypeParams::STORE_REDIRECT) {
        openBehindGate(GameParams::classState().STORE_URL_PREFIX + GameParams::classState().APP_ID);
    } else if (command == DeviceTypeParams::RATE_REDIRECT) {
        openBehindGate(GameParams::classState().REVIEW_URL_PREFIX + GameParams::classState().APP_DEMO_ID);
    } else if (const std::string page = outsidePage(command, args); !page.empty()) {
        openBehindGate(page);
    }
}

}  // namespace tovina
