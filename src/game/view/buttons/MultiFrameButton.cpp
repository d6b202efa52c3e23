/*
 * Steps through timeline and sounds together, dropping presses while a step runs.
 */
#include "game/view/buttons/MultiFrameButton.h"

namespace tovina {

void MultiFrameButton::stop() {
    activateHitArea();
    CoreTapButton::stop();
}

void MultiFrameButton::onTap(rt::Event& e) {
    if (e.bubbles() && !bubbles) e.stopImmediatePropagation();
    if (!_enabled || destroyed()) return;
    if (isPlaying()) return;  // a step is running
    play();
    if (sounds && !sounds->empty()) {
        playSound(_step);
        // With three sounds the presses use 0, 1, 2, then 0 again; an empty entry still takes its
        // turn.
        _step = _step + 1 >= int(sounds->size()) ? 0 : _step + 1;
    }
    CoreTapButton::onTap(e);
}

}  // namespace tovina
