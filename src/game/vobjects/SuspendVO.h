#pragma once
#include "game/interfaces/IVO.h"

namespace tovina {

// Whether the parallax used the accelerometer when the system suspended the application.
class SuspendVO : public IVO {
  public:
    bool accelerometer = false;
};

}  // namespace tovina
