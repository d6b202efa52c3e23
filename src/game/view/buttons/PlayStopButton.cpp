#include "game/view/buttons/PlayStopButton.h"

namespace tovina {

PlayStopButton::PlayStopButton() {
    backAlwaysToDefault = true;
    propagateEvents = false;
}

void PlayStopButton::onTap(rt::Event& e) {
    // A greyed button plays nothing, also when it listens after joining the display again.
    if (_enabled && !playing && !destroyed()) {
        playSound(0);
        playFrame();
    }
    CoreTapButton::onTap(e);
}

}  // namespace tovina
