#pragma once
// The title of the title screen: a press reads the title aloud ("00" in the group "lector").
#include "game/view/buttons/CoreTapButton.h"

namespace tovina {

class TitleButton_00 : public CoreTapButton {
  public:
    static constexpr const char* CLASS_NAME = "TitleButton_00";

    TitleButton_00();
};

}  // namespace tovina
