/*
 * Joins the input listeners to the owner's callbacks and the button event. Press and release share
 * one path, handle(), and differ only in the callback. Joining the display starts listening if
 * acceptsInput() agrees, and leaving it ends listening.
 */
#include "game/view/buttons/CoreTapButton.h"

#include "game/events/GameButtonEvent.h"
#include "game/params/InteractiveParams.h"

namespace tovina {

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
    // Clearing first lets setEnabled and the display step both call this without doubling the
    // listeners.
    removeEvents();
    const auto& names = InteractiveParams::classState();
    input_.add(listen(names.DOWN, [this](rt::Event& e) { onTap(e); }));
    input_.add(listen(names.UP, [this](rt::Event& e) { onUp(e); }));
}

void CoreTapButton::removeEvents() { input_.clear(); }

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
    // The rule comes before the enabled check, so a disabled button that still receives an event
    // also holds it back.
    applyPropagationRule(e);
    if (!_enabled) return;
    auto keep = weak_from_this().lock();  // the callback may drop the button
    if (callback) {
        Callback fn = callback;  // and may replace itself
        fn(*this);
    }
    // Read after the callback, so a callback that calls setActive(false) suppresses this event.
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
