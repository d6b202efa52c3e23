/*
 * Shifts a display object around a remembered resting position, always measuring from that
 * position so that repeated updates do not add up.
 */
#include "game/view/PerspectiveObject.h"

namespace tovina {

void PerspectiveObject::init(std::shared_ptr<rt::DisplayObject> ref, double factor) {
    reference = std::move(ref);
    referenceName = reference ? reference->name() : "";
    if (factor != -1) _mnoznik = factor;
    if (reference)
        startPoint = rt::Point{reference->x(), reference->y()};
    else
        startPoint.reset();
}

void PerspectiveObject::update(const rt::Point& point) {
    if (!reference || !startPoint || !(_mnoznik > 0)) return;
    // Horizontal movement is opposite to the point, vertical follows it: start (100, 50), point
    // (10, 4) and factor 0.5 give (95, 52).
    reference->setX(startPoint->x - point.x * _mnoznik);
    reference->setY(startPoint->y + point.y * _mnoznik);
}

void PerspectiveObject::dispose() {
    reference.reset();
    referenceName = "";
    _mnoznik = 0;
    startPoint.reset();
}

}  // namespace tovina
