/*
 * Switches a frog's input off and on and starts, stops and marks its song; a stop timer ends the
 * song through stopTouch, the call that sing and hush use too.
 */
#include "game/view/screens/screen_02/frogs/FrogButton.h"

namespace tovina {

void FrogButton::setEnabled(bool value) {
    // Without the _disabled test a second disable would save false over the values to bring back.
    if (!value && !_disabled) {
        _disabled = true;
        _savedMouseEnabled = mouseEnabled();
        _savedMouseChildren = mouseChildren();
        setMouseEnabled(false);
        setMouseChildren(false);
    } else if (value && _disabled) {
        _disabled = false;
        setMouseEnabled(_savedMouseEnabled);
        setMouseChildren(_savedMouseChildren);
    }
    rt::MovieClip::setEnabled(value);
}

void FrogButton::sing() {
    if (currentFrame() != 1 || isPlaying()) stopTouch();
    startTouch();
}

void FrogButton::hush() {
    cancelStopTimers();
    if (currentFrame() != 1 || isPlaying()) stopTouch();
}

void FrogButton::error() {
    if (auto marker = wrongNote()) marker->gotoAndPlay(2);
}

void FrogButton::stopLater(double ms) {
    _stopTimers.start(ms, [this] { stopTouch(); });
}

}  // namespace tovina
