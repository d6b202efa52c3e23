/*
 * Keeps the state apart from the timeline, so the right frame can be restored when the base step
 * has moved the clip on joining the display.
 */
#include "game/view/buttons/TwoFrameButton.h"

namespace tovina {

int TwoFrameButton::stateFrame() const {
    // The frame that shows the state, within the timeline (frame 0 goes to 1).
    return _state > unsigned(totalFrames()) ? totalFrames() : int(_state);
}

void TwoFrameButton::showState(unsigned value, bool withSound) {
    if (value == _state) return;
    _state = value;
    if (_state == 1) {
        // The other switch's sound is stopped first so that quick taps do not overlap.
        stopSound(1);
        if (withSound) playSound(0);
    } else {
        stopSound(0);
        if (withSound) playSound(1);
    }
    gotoAndStop(stateFrame());
}

void TwoFrameButton::onAddedToStage(rt::Event& e) {
    CoreTapButton::onAddedToStage(e);
    if (destroyed()) return;
    if (currentFrame() != stateFrame()) gotoAndStop(stateFrame());
}

void TwoFrameButton::onTap(rt::Event& e) {
    if (!_enabled) return;
    // The switch comes before the base handler, so the owner's callback reads the new state.
    setState(_state == 1 ? 2 : 1);
    CoreTapButton::onTap(e);
}

}  // namespace tovina
