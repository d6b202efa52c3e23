#pragma once
#include <string>

#include "game/interfaces/IVO.h"
#include "runtime/xml/xml.h"

namespace tovina {

// One parallax layer of a screen: the child that moves and its factor (a decimal number or
// "default").
class AccelerometerLayerVO : public IVO {
  public:
    static constexpr const char* FACTOR_DEFAULT = "default";

    std::string clipName;
    std::string factor = FACTOR_DEFAULT;

    void init(const rt::xml::Element& layer);
};

}  // namespace tovina
