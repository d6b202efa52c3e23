/*
 * Keeps look, input and slide target in step through setActive and setShow. The button starts
 * inactive, and leaving the display makes it inactive again, so the owner must activate it after
 * each return.
 */
#include "game/view/buttons/SimpleTouchButton.h"

#include <cmath>

namespace tovina {

void SimpleTouchButton::setActive(bool value) {
    CoreTapButton::setActive(value);
    // Written before the check for a change: a new button has `dispatch` true but `_active` false,
    // and the call made on joining the display brings both the switch and the look into line.
    setAlpha(value ? 1 : 0.3);
    if (value == _active) return;
    _active = value;
    if (value)
        addEvents();
    else
        removeEvents();
}

void SimpleTouchButton::onAddedToStage(rt::Event& e) {
    CoreTapButton::onAddedToStage(e);
    if (destroyed()) return;
    setActive(_active);
}

void SimpleTouchButton::onRemovedFromStage(rt::Event& e) {
    CoreTapButton::onRemovedFromStage(e);
    setActive(false);
}

void SimpleTouchButton::setShow(bool value) {
    _show = value;
    tweenTo = value ? end : start;
    setActive(value);
}

void SimpleTouchButton::setSkinClass(const SkinClass& skinClass) {
    // The old skin is detached only if it is still a child here.
    if (skin_ && skin_->parent() == this) removeChild(skin_.get());
    skin_.reset();
    if (!skinClass) return;
    skin_ = skinClass();
    if (skin_) addChild(skin_);
}

void SimpleTouchButton::startPosition(double x, double y, bool moveTo) {
    start = {std::trunc(x), std::trunc(y)};
    if (moveTo) {
        setX(start.x);
        setY(start.y);
    }
}

void SimpleTouchButton::endPosition(double x, double y) { end = {std::trunc(x), std::trunc(y)}; }

}  // namespace tovina
