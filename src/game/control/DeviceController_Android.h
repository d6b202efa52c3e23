#pragma once
// The device controller of the Android build: "resetStars" and "storeAlert" show their action
// sheets (identifiers 1 and 2) and hand the results to the model's dialog handlers;
// "storeRedirect" opens the full edition's store page and "rateRedirect" this edition's review
// page, each behind the parental gate; "showcaseRedirect", "twitterRedirect" and "fbRedirect"
// open the same pages as on iOS, behind the gate too. Other commands do nothing. Diagnostic lines: "execute:"
// with the command, "RESET STARS:" with the locale, "STORE ALERT", "SHOW DIALOG",
// "DIALOG CLOSED", "DIALOG CANCELLED".
//
// The platform has one dialog facility for every sheet: while a sheet of this controller is on
// show, its notices come here; cleaning the sheet gives them back to whoever listened before.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/control/DeviceControllerCore.h"

namespace tovina {

class DeviceController_Android : public DeviceControllerCore {
  public:
    DeviceController_Android() = default;

    void execute(const std::string& command, std::function<void()> result = {},
                 IDeviceTypeVO* config = nullptr, const std::vector<std::string>& args = {}) override;

    // The sheet on show, if any.
    const std::optional<rt::DialogRequest>& dialog() const { return _dialog; }

  private:
    struct ClosedListener {
        DeviceController_Android* owner;
        std::weak_ptr<const int> life;
        void operator()(int id, int index) const {
            if (!life.expired()) owner->dialogClosedHandler(id, index);
        }
    };
    struct CancelledListener {
        DeviceController_Android* owner;
        std::weak_ptr<const int> life;
        void operator()(int id) const {
            if (!life.expired()) owner->dialogCancelledHandler(id);
        }
    };

    void showDialog(const rt::DialogRequest& sheet);
    void cleanDialog();
    void dialogClosedHandler(int id, int index);
    void dialogCancelledHandler(int id);

    std::optional<rt::DialogRequest> _dialog;
    // The facility's notices, ours while a sheet is held; ending it gives them back.
    rt::Subscription _dialogNotices;
    std::uint64_t _dialogGeneration = 0;
};

}  // namespace tovina
