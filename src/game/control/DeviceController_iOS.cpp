#include "game/control/DeviceController_iOS.h"

#include "game/params/DeviceTypeParams.h"
#include "game/params/ExternalLinks.h"
#include "game/params/GameParams.h"
#include "runtime/core/trace.h"

namespace tovina {

void DeviceController_iOS::execute(const std::string& command, std::function<void()> result,
                                   IDeviceTypeVO* /*config*/, const std::vector<std::string>& args) {
    keepResult(std::move(result));
    if (command == DeviceTypeParams::STORE_REDIRECT) {
        openBehindGate(GameParams::classState().STORE_URL_PREFIX + GameParams::classState().APP_ID);
    } else if (command == DeviceTypeParams::RATE_REDIRECT) {
        openBehindGate(GameParams::classState().REVIEW_URL_PREFIX + GameParams::classState().APP_DEMO_ID);
    } else if (command == DeviceTypeParams::SHOWCASE_REDIRECT) {
        // Only a product the settings name: the id travels from screen artwork.
        const std::string id = args.empty() ? std::string() : args.front();
        if (id == GameParams::classState().APP_ID_GRIBBLE || id == GameParams::classState().APP_ID_LARKWOOD)
            openBehindGate(GameParams::classState().STORE_URL_PREFIX + id);
        else
            rt::trace("showcaseRedirect: unknown product \"" + id + "\"");
    } else if (command == DeviceTypeParams::TWITTER_REDIRECT) {
        openBehindGate(ExternalLinks::TWITTER_URL);
    } else if (command == DeviceTypeParams::FB_REDIRECT) {
        openBehindGate(ExternalLinks::FACEBOOK_URL);
    }
}

}  // namespace tovina
