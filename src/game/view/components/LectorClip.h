#pragma once
// The program class of the narrator clip symbol "LectorClip".
#include "game/view/components/LectorClipCore.h"

namespace tovina {

class LectorClip : public LectorClipCore {
  public:
    using LectorClipCore::LectorClipCore;

    static constexpr const char* CLASS_NAME = "LectorClip";
    static constexpr const char* TEXT_CLASS_NAME = "LectorText";
};

}  // namespace tovina
