#include "game/view/buttons/ClickAndHold.h"

#include "game/params/InteractiveParams.h"

namespace tovina {

namespace {
constexpr int kSlotDown = 131;
constexpr int kSlotUp = 132;
constexpr int kSlotRollOut = 133;
}  // namespace

ClickAndHold::ClickAndHold() { autoplay = false; }

void ClickAndHold::listenForPress(bool on) {
    if (!downType_.empty()) removeEventListener(downType_, this, kSlotDown);
    downType_.clear();
    if (!on || destroyed()) return;
    downType_ = InteractiveParams::classState().DOWN;
    addEventListener(downType_, [this](rt::Event& e) { onTouchBegin(e); },
                     {.owner = this, .slot = kSlotDown});
}

void ClickAndHold::listenForEnd(bool on) {
    if (!upType_.empty()) removeEventListener(upType_, this, kSlotUp);
    if (!rollOutType_.empty()) removeEventListener(rollOutType_, this, kSlotRollOut);
    upType_.clear();
    rollOutType_.clear();
    if (!on || destroyed()) return;
    upType_ = InteractiveParams::classState().UP;
    rollOutType_ = InteractiveParams::classState().ROLL_OUT;
    addEventListener(upType_, [this](rt::Event& e) { onTouchEnd(e); }, {.owner = this, .slot = kSlotUp});
    addEventListener(rollOutType_, [this](rt::Event& e) { onTouchEnd(e); },
                     {.owner = this, .slot = kSlotRollOut});
}

void ClickAndHold::call(const Callback& cb) {
    if (!cb) return;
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
