/*
 * Keeps the button active and turns a tap into a sound, the base handling and a step forward.
 */
#include "game/view/screens/screen_00/StartButton.h"

#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "runtime/movie/class_space.h"

namespace tovina {

StartButton::StartButton() {
    setActive(true);
    sound("", "00_start");
}

void StartButton::onAddedToStage(rt::Event& e) {
    _active = true;
    SimpleTouchButton::onAddedToStage(e);
}

void StartButton::onTap(rt::Event& e) {
    playSound(0);
    SimpleTouchButton::onTap(e);
    // The base handling may destroy the button, and then no step is sent.
    if (destroyed()) return;
    GameEvent next(GameEvent::STEP_NEXT);
    GameDispatcher::getInstance().dispatchEvent(next);
}

}  // namespace tovina
