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

    // The screen controller sets itself here (and clears it when it goes).
    IScreenController* screenController = nullptr;

  private:
    SingletonGuard<ExternalClipController> guard_;
};

}  // namespace tovina
