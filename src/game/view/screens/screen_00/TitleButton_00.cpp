/*
 * Gives the button a tap callback that only sends a sound event, leaving playback to the
 * dispatcher's listeners.
 */
#include "game/view/screens/screen_00/TitleButton_00.h"

#include "game/events/GameDispatcher.h"
#include "game/events/GameSoundEvent.h"

namespace tovina {

TitleButton_00::TitleButton_00() {
    onTapFunction = [](CoreTapButton&) {
        GameSoundEvent e(GameSoundEvent::PLAY_SOUND, "00", "lector");
        GameDispatcher::getInstance().dispatchEvent(e);
    };
}

}  // namespace tovina
