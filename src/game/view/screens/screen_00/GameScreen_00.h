#pragma once
// The title screen. Its lantern toggle `latarnia_btn` (inside the layer `warstwa_09`) switches the
// scene's lighting: after each switch the lighting layer `warstwa_10` stops on the frame numbered
// by the toggle's new state (1 or 2). The screen overrides none of the hooks.
#include <memory>

#include "game/view/ScreenCore.h"

namespace tovina {

class TwoFrameButton;

class GameScreen_00 : public ScreenCore {
  public:
    static constexpr const char* CLASS_NAME = "GameScreen_00";

    GameScreen_00();

    // The lantern toggle, or nullptr when the artwork has none.
    const std::shared_ptr<TwoFrameButton>& lantern() const { return _latarnia; }

  private:
    std::shared_ptr<TwoFrameButton> _latarnia;
};

}  // namespace tovina
