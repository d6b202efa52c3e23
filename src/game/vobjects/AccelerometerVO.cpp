/*
 * Writes the parallax limits and the update time as one line of text; the moving values `newPoint`
 * and `point` are left out.
 */
#include "game/vobjects/AccelerometerVO.h"

#include "game/utils/TextValues.h"

namespace tovina {

std::string AccelerometerVO::toString() const {
    auto pt = [](rt::Point p) {
        return "(x=" + TextValues::formatNumber(p.x) + ", y=" + TextValues::formatNumber(p.y) + ")";
    };
    return "[AccelerometerVO], tiltMax: " + pt(tiltMax) + ", shiftMax: " + pt(shiftMax) +
           ", tiltCenter: " + pt(tiltCenter) + ", updateTime: " + TextValues::formatNumber(updateTime);
}

}  // namespace tovina
