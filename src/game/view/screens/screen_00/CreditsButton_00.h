#pragma once
// The title screen's credits button: a press sends "showScreen" for the credits (external screen
// 3), then the "przycisk" sound.
#include "game/view/buttons/CoreTapButton.h"

namespace tovina {

class CreditsButton_00 : public CoreTapButton {
  public:
    static constexpr const char* CLASS_NAME = "CreditsButton_00";

    CreditsButton_00();
};

}  // namespace tovina
