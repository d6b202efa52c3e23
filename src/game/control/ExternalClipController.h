#pragma once
// Where placeholders in a screen's artwork reach the current screen controller's loaded assets
// (singleton of the current AppContext).
#include "game/interfaces/IScreenController.h"
#include "game/model/AppContext.h"

namespace tovina {

class ExternalClipController final {
  public:
    ExternalClipController();  // the singleton guard: throws SingletonError when one exists
    ~ExternalClipController();

    static ExternalClipController& getInstance();

    // The screen controller sets itself here; nullptr once it has gone.
    IScreenController* screenController() const {
        return screenControllerLife_.expired() ? nullptr : screenController_;
    }
    void setScreenController(IScreenController* controller);

  private:
    SingletonGuard<ExternalClipController> guard_;
    IScreenController* screenController_ = nullptr;
    std::weak_ptr<const int> screenControllerLife_;
};

}  // namespace tovina
