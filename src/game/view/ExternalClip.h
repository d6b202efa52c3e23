#pragma once
// A placeholder in screen artwork that fills itself, when it is made, with one of the current
// screen's loaded extra assets: the one named by its instance name without its first three
// characters ("ex_moon" shows the asset "moon"). It takes no pointer input; without such an
// asset it stays empty.
#include "runtime/core/display.h"

namespace tovina {

class ExternalClip : public rt::Sprite {
  public:
    static constexpr const char* CLASS_NAME = "ExternalClip";

    ExternalClip();

    // The asset name this placeholder asks for.
    static std::string assetName(const std::string& instanceName);
};

}  // namespace tovina
