#pragma once
// The device layer of the shell: the starting frame rate, keep-awake, the device controller, the
// parallax limit for the screen's shape, the rendering quality, the landscape lock, the rate
// prompt and its stored choice, the routing of every action sheet's result, the suspend notice,
// and the stop 500 ms after the application went to the background.
//
// The never-rate flag lives in the shared object ExternalLinks::classState().SO_URI + "/params" (path "/"),
// key "neverRateAgain": "1" never asks again, "0" asks.
#include <memory>
#include <optional>
#include <string>

#include "game/view/CoreView.h"
#include "runtime/core/runtime.h"

namespace rt {
class OrientationEvent;
}

namespace tovina {

class SuspendVO;

class Tovina : public CoreView {
  public:
    static constexpr int RATE_DIALOG_ID = 0;
    static constexpr int RESET_STARS_DIALOG_ID = 1;
    static constexpr int STORE_DIALOG_ID = 2;
    static constexpr double STOP_DELAY = 500;  // ms after deactivation

    Tovina();
    ~Tovina() override;

    std::string rateTitle, rateMessage, rateNowLabel, rateLaterLabel, rateNeverLabel;

    // Results of every action sheet (the rate prompt's, and the device controller's through the
    // model's handlers).
    void dialogClosedHandler(int id, int index);
    void dialogCancelledHandler(int id);

    bool rateDialogShown() const { return _dialog; }
    bool stopPending() const { return _stopTimer.pending(); }

  protected:
    void constructSteps() override;
    void init() override;
    void onIntroComplete() override;
    void rateAppDirectHandler() override;
    void setRateBox() override;
    void rateAppHandler() override;
    void deactivateHandler() override;
    void activateHandler() override;
    void activatedWhileActive() override;

    void cleanDialog();
    void updateRateSO(bool rate);
    void suspendHandler();
    // The accelerometer use recorded at a suspend comes back (once).
    void restoreSuspended();
    virtual void stopAppOnDeactivate();
    void onOrientationChanging(rt::OrientationEvent& e);

    bool _dialog = false;  // the rate prompt is up
    std::shared_ptr<SuspendVO> _suspendVO;
    rt::Timeout _stopTimer;
    rt::Subscription _onSuspend;
};

}  // namespace tovina
