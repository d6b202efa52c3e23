/*
 * Supplies the navigation bar's button that opens the showcase. create() builds it from library
 * artwork, the position methods and setShow() prepare the slide target that its owner reads, and a
 * tap puts two events on the shared bus.
 */
#include "game/view/buttons/ShowcaseButton.h"

#include <cmath>

#include "game/events/ExternalScreenEvent.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameSoundEvent.h"
#include "game/params/ExternalScreen.h"
#include "runtime/movie/class_space.h"

namespace tovina {

std::shared_ptr<ShowcaseButton> ShowcaseButton::create() {
    rt::ClassSpace* space = rt::ClassSpace::current();
    return space ? space->instantiateAs<ShowcaseButton>(CLASS_NAME) : nullptr;
}

void ShowcaseButton::setShow(bool value) {
    _show = value;
    // Copies the point as it is now, so a later startPosition() or endPosition() leaves tweenTo
    // unchanged until setShow() runs again.
    tweenTo = value ? end : start;
}

void ShowcaseButton::startPosition(double x, double y, bool moveTo) {
    start = {std::trunc(x), std::trunc(y)};
    if (moveTo) {
        setX(start.x);
        setY(start.y);
    }
}

void ShowcaseButton::endPosition(double x, double y) { end = {std::trunc(x), std::trunc(y)}; }

void ShowcaseButton::onTap(rt::Event& e) {
    CoreTapButton::onTap(e);
    // The base handler has just run the owner's callback, which may have disabled or destroyed the
    // button, so both are tested afterwards.
    if (!_enabled || destroyed()) return;
    auto& bus = GameDispatcher::getInstance();
    ExternalScreenEvent show(ExternalScreenEvent::SHOW_SCREEN, ExternalScreen::SHOWCASE);
    bus.dispatchEvent(show);
    GameSoundEvent sound(GameSoundEvent::PLAY_SOUND, "przycisk", "default");
    bus.dispatchEvent(sound);
}

}  // namespace tovina
