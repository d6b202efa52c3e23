#include "game/view/buttons/CoreTapButton.h"

#include "game/events/GameButtonEvent.h"
#include "game/params/InteractiveParams.h"

namespace tovina {

namespace {
constexpr int kSlotDown = 121;
constexpr int kSlotUp = 122;
}  // namespace

CoreTapButton::CoreTapButton() {
    rt::MovieClip::stop();
    autoplay = false;
    setButtonMode(true);
    setUseHandCursor(true);
}

void CoreTapButton::setEnabled(bool value) {
    if (value == _enabled) return;
    _enabled = value;
    if (value)
        addEvents();
    else
        removeEvents();
}

void CoreTapButton::addEvents() {
    if (destroyed()) return;
    removeEvents();
    downType_ = InteractiveParams::classState().DOWN;
    upType_ = InteractiveParams::classState().UP;
    addEventListener(downType_, [this](rt::Event& e) { onTap(e); }, {.owner = this, .slot = kSlotDown});
    addEventListener(upType_, [this](rt::Event& e) { onUp(e); }, {.owner = this, .slot = kSlotUp});
}

void CoreTapButton::removeEvents() {
    if (!downType_.empty()) removeEventListener(downType_, this, kSlotDown);
    if (!upType_.empty()) removeEventListener(upType_, this, kSlotUp);
    downType_.clear();
    upType_.clear();
}

void CoreTapButton::onAddedToStage(rt::Event& e) {
    CoreButton::onAddedToStage(e);
    if (destroyed()) return;
    if (acceptsInput()) addEvents();
}

void CoreTapButton::onRemovedFromStage(rt::Event& e) {
    CoreButton::onRemovedFromStage(e);
    removeEvents();
}

void CoreTapButton::handle(rt::Event& e, const Callback& callback) {
    applyPropagationRule(e);
    if (!_enabled) return;
    auto keep = weak_from_this().lock();  // the callback may drop the button
    if (callback) {
        Callback fn = callback;  // and may replace itself
        fn(*this);
    }
    if (dispatch) {
        GameButtonEvent ev(this);
        dispatchEvent(ev);
    }
}

void CoreTapButton::onTap(rt::Event& e) { handle(e, onTapFunction); }

void CoreTapButton::onUp(rt::Event& e) { handle(e, onUpFunction); }

void CoreTapButton::dispose() {
    removeEvents();
    stopAllSounds();
    onTapFunction = nullptr;
    onUpFunction = nullptr;
    destroy();
}

}  // namespace tovina
