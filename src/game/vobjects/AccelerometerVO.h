#pragma once
#include <string>

#include "game/interfaces/IVO.h"
#include "runtime/core/geom.h"

namespace tovina {

// Parallax limits and the current parallax point.
class AccelerometerVO : public IVO {
  public:
    double updateTime = 1000.0 / 30;  // ms
    rt::Point tiltMax{0.3, 0.2};
    rt::Point shiftMax{228, 50};
    rt::Point tiltCenter{0, 30};  // y in degrees
    rt::Point newPoint{0, 0};
    rt::Point point{0, 0};

    std::string toString() const;
};

}  // namespace tovina
