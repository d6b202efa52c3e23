#pragma once
#include "game/interfaces/IVO.h"

namespace tovina {

// Playback parameters of a sound or of a group's defaults.
class SoundParamsVO : public IVO {
  public:
    static constexpr int LOOP_FOREVER = 2147483647;

    double startVolume = -1;  // -1: start at `volume`
    double volume = 1;
    int loops = 0;
    bool multi = false;
    bool tween = false;
    double tweenTime = 1.5;  // seconds
    bool switchable = false;
};

}  // namespace tovina
