/*
 * Runs a hold by swapping listeners: the press listener waits while the button rests, and the
 * release and roll-out listeners take its place during a hold. Joining the display arms the press;
 * leaving it drops both sets and stops the sounds. In a hold the clip and sound start before
 * `touchBegin` is called, and they stop before `touchEnd` is.
 */
#include "game/view/buttons/ClickAndHold.h"

#include "game/params/InteractiveParams.h"

namespace tovina {

ClickAndHold::ClickAndHold() { autoplay = false; }

void ClickAndHold::listenForPress(bool on) {
    // Dropping the old subscription first keeps repeated calls from doubling the listener.
    press_.reset();
    if (!on || destroyed()) return;
    press_ = listen(InteractiveParams::classState().DOWN, [this](rt::Event& e) { onTouchBegin(e); });
}

void ClickAndHold::listenForEnd(bool on) {
    end_.clear();
    if (!on || destroyed()) return;
    const auto& names = InteractiveParams::classState();
    end_.add(listen(names.UP, [this](rt::Event& e) { onTouchEnd(e); }));
    end_.add(listen(names.ROLL_OUT, [this](rt::Event& e) { onTouchEnd(e); }));
}

void ClickAndHold::call(const Callback& cb) {
    if (!cb) return;
    // The callback may drop the button or assign the field it came from, so a strong reference and
    // a copy last through the call.
    auto keep = weak_from_this().lock();
    Callback fn = cb;
    fn(*this);
}

void ClickAndHold::onAddedToStage(rt::Event& e) {
    CoreButton::onAddedToStage(e);
    if (destroyed()) return;
    if (!InteractiveParams::touchEnabled()) {
        setButtonMode(true);
        setUseHandCursor(true);
    }
    listenForPress(true);
}

void ClickAndHold::onRemovedFromStage(rt::Event& e) {
    CoreButton::onRemovedFromStage(e);
    isClicked = false;
    listenForEnd(false);
    listenForPress(false);
    stopAllSounds();
}

void ClickAndHold::onTouchBegin(rt::Event& e) {
    // With `dispatch` off a press reaches only the callback: no clip, no sound and no swap of
    // listeners.
    if (!dispatch) {
        call(touchBegin);
        return;
    }
    isClicked = true;
    if (e.eventPhase() == rt::EventPhase::Bubbling) return;  // it came from a descendant
    applyPropagationRule(e);
    listenForPress(false);
    listenForEnd(true);
    startTouch();
    call(touchBegin);
}

void ClickAndHold::onTouchEnd(rt::Event& e) {
    // A hold always ends here, whatever `dispatch` says and wherever the release came from, so
    // that no hold is left looping.
    isClicked = false;
    if (e.eventPhase() != rt::EventPhase::Bubbling) applyPropagationRule(e);
    listenForEnd(false);
    listenForPress(true);
    stopTouch();
    call(touchEnd);
}

void ClickAndHold::startTouch() {
    if (destroyed()) return;
    gotoAndPlay(defaultFrameNumber());
    playSound(0);
}

void ClickAndHold::stopTouch() {
    if (destroyed()) return;
    gotoAndStop(1);
    stopAllSounds();
}

void ClickAndHold::repeat() {
    if (destroyed()) return;
    // startTouch plays from the default frame itself, so with a default frame of 1 that frame
    // shows once and the loops restart at 2.
    gotoAndPlay(defaultFrameNumber() + 1);
}

void ClickAndHold::destroy() {
    isClicked = false;
    touchBegin = nullptr;
    touchEnd = nullptr;
    listenForEnd(false);
    listenForPress(false);
    MultiFPSMovieClip::destroy();
}

}  // namespace tovina
