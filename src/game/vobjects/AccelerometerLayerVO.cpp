/*
 * Reads a layer's clip name and factor from its XML element; an empty factor becomes "default".
 */
#include "game/vobjects/AccelerometerLayerVO.h"

namespace tovina {

void AccelerometerLayerVO::init(const rt::xml::Element& layer) {
    clipName = layer.attr("name");
    factor = layer.attr("factor");
    if (factor.empty()) factor = FACTOR_DEFAULT;
}

}  // namespace tovina
