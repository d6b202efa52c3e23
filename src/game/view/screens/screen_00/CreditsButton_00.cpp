/*
 * Sets a tap callback that sends two events on the shared dispatcher, first the screen request and
 * then the click sound.
 */
#include "game/view/screens/screen_00/CreditsButton_00.h"

#include "game/events/ExternalScreenEvent.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameSoundEvent.h"
#include "game/params/ExternalScreen.h"
#include "runtime/movie/class_space.h"

namespace tovina {

CreditsButton_00::CreditsButton_00() {
    onTapFunction = [](CoreTapButton&) {
        auto& bus = GameDispatcher::getInstance();
        // Events are named locals because dispatchEvent() is handed the object itself.
        ExternalScreenEvent show(ExternalScreenEvent::SHOW_SCREEN, ExternalScreen::CREDITS);
        bus.dispatchEvent(show);
        GameSoundEvent sound(GameSoundEvent::PLAY_SOUND, "przycisk", "default");
        bus.dispatchEvent(sound);
    };
}

}  // namespace tovina
