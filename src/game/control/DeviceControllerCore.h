#pragma once
// What both device controllers share: the two action sheets in the current language, and opening
// a link behind the parental gate.
//
// The gate: made from its artwork for every link request, it drops in from above the stage's top
// edge (0.5 s, cubic ease-out) while the application's layers take no pointer input. The right
// answer opens the remembered address and releases the gate at once; a wrong answer, its close
// button or a press outside it gives the layers their input back and slides it down out of sight
// (0.25 s, cubic ease-in), then releases it. The gate is released exactly once, however many
// presses reach it while it slides out. A new link request while a gate is up replaces that gate.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/interfaces/IDeviceTypeController.h"
#include "runtime/core/display.h"
#include "runtime/core/event.h"
#include "runtime/core/subscription.h"
#include "runtime/services/platform.h"

namespace tovina {

class ParentalPopupCore;

class DeviceControllerCore : public IDeviceTypeController {
  public:
    static constexpr int RESET_STARS_DIALOG_ID = 1;
    static constexpr int STORE_DIALOG_ID = 2;
    // The dialog facility's action style codes in use.
    static constexpr int STYLE_CANCEL = 1;
    static constexpr int STYLE_DEFAULT = 3;
    static constexpr double POPUP_IN_TIME = 0.5;    // s
    static constexpr double POPUP_OUT_TIME = 0.25;  // s

    ~DeviceControllerCore() override;

    // The reset-stars sheet (1) and the offer of the full story (2) in a language ("pl", "en").
    static rt::DialogRequest resetStarsSheet(const std::string& language);
    static rt::DialogRequest storeSheet(const std::string& language);
    // The look of a style code on this platform.
    static std::string actionStyle(int code);
    // The language of the sheets: "pl" when the current language's locale is "pl", else "en".
    static std::string sheetLanguage();
    // The page that "showcaseRedirect" (with a product's store id), "twitterRedirect" or
    // "fbRedirect" opens; "" for another command or a product the settings do not name.
    static std::string outsidePage(const std::string& command, const std::vector<std::string>& args);

    // The gate while it is up, and the address it guards.
    const std::shared_ptr<ParentalPopupCore>& popup() const { return _popup; }
    const std::string& redirectURL() const { return _redirectURL; }
    bool popupClosing() const { return _closing; }

  protected:
    // Keeps the result function of the last execute that gave one (never called).
    void keepResult(std::function<void()> result);
    // Puts up the gate for `url`; without the gate's artwork nothing opens.
    void openBehindGate(const std::string& url);

    std::function<void()> _executeResult;
    std::shared_ptr<ParentalPopupCore> _popup;
    std::string _redirectURL;
    rt::Subscriptions _subs;  // what the controller hands out (dialog notices) ends with it

  private:
    void passHandler();
    void closeHandler();
    void releasePopup();
    void stagePressHandler(rt::Event& e);
    void setLayersInput(bool on);

    bool _closing = false;
    // The gate on show: the stage-press watch (a press beside it closes it), its slides and its
    // callbacks. Releasing the gate ends them.
    rt::Subscriptions _gate;
};

}  // namespace tovina
