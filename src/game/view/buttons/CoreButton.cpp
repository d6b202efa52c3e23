/*
 * Turns sound indexes into play and stop requests on the game bus and prepares a button's input
 * when it joins the display. A play request is answered during the dispatch: the listener writes
 * the started variant into the event, and the button keeps it as `frameID`. Joining runs the base
 * clip's step first, then the hit area, then the children's input. Subclasses call
 * applyPropagationRule from their own input handlers.
 */
#include "game/view/buttons/CoreButton.h"
#include "game/model/AppContext.h"

#include <algorithm>
#include <cctype>

#include "game/events/GameDispatcher.h"
#include "game/events/GameSoundEvent.h"

namespace tovina {

CoreButton::ClassState& CoreButton::classState() { return AppContext::current().get<ClassState>(); }

CoreButton::CoreButton() : propagateEvents(classState().propagateEventsDefault) { autoplay = false; }

void CoreButton::setActive(bool value) {
    dispatch = value;
    if (!value && isPlaying()) stopPlaying();
}

void CoreButton::setSoundName(const std::string& name) {
    if (!sounds) sounds.emplace();
    // Skipping a listed name keeps indexes steady when a frame script runs again: "a", "b", "a"
    // leaves "a" at 0 and "b" at 1.
    if (std::find(sounds->begin(), sounds->end(), name) == sounds->end()) sounds->push_back(name);
}

void CoreButton::sound(const std::string& group, const std::string& name) {
    // The button has one group for its whole list, so the last call decides the group of the
    // earlier names too.
    std::string g = group.empty() ? "default" : group;
    std::transform(g.begin(), g.end(), g.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    _soundGroup = g;
    setSoundName(name);
}

bool CoreButton::hasSound(int index) const {
    return sounds && index >= 0 && index < int(sounds->size()) && !(*sounds)[std::size_t(index)].empty();
}

void CoreButton::playSound(int index) {
    // Nothing is requested off the stage, and `frameID` then keeps its earlier value; stopSound
    // has no such check.
    if (destroyed() || !stage() || !hasSound(index)) return;
    GameSoundEvent e(GameSoundEvent::PLAY_SOUND, (*sounds)[std::size_t(index)], _soundGroup, true);
    GameDispatcher::getInstance().dispatchEvent(e);
    frameID = e.receivedSoundID;
}

void CoreButton::stopSound(int index) {
    if (!hasSound(index)) return;
    GameSoundEvent e(GameSoundEvent::STOP_SOUND, (*sounds)[std::size_t(index)], _soundGroup, true);
    GameDispatcher::getInstance().dispatchEvent(e);
}

void CoreButton::stopAllSounds() {
    if (!sounds) return;
    const std::vector<std::string> list = *sounds;  // a listener may change the list
    for (const std::string& name : list) {
        GameSoundEvent e(GameSoundEvent::STOP_SOUND, name, _soundGroup);
        GameDispatcher::getInstance().dispatchEvent(e);
    }
}

void CoreButton::activateHitArea() {
    std::shared_ptr<rt::DisplayObject> a = area();
    if (!a) return;
    // The area only lends its shape: it takes no input itself and is hidden.
    if (a->isInteractive()) static_cast<rt::InteractiveObject&>(*a).setMouseEnabled(false);
    setHitArea(a);
    a->setVisible(false);
}

void CoreButton::setChildrenMouseAvaibility() {
    for (const auto& c : children()) {
        // Nested buttons keep their input, since they answer presses themselves.
        if (!c->isInteractive() || dynamic_cast<CoreButton*>(c.get())) continue;
        auto& io = static_cast<rt::InteractiveObject&>(*c);
        if (io.mouseEnabled()) io.setMouseEnabled(false);
    }
}

void CoreButton::onAddedToStage(rt::Event& e) {
    MultiFPSMovieClip::onAddedToStage(e);
    if (destroyed()) return;
    activateHitArea();
    setChildrenMouseAvaibility();
}

void CoreButton::onRemovedFromStage(rt::Event& e) { MultiFPSMovieClip::onRemovedFromStage(e); }

void CoreButton::applyPropagationRule(rt::Event& e) const {
    // This also silences later listeners on the same object; the handler now running still
    // finishes.
    if (e.bubbles() && !propagateEvents && !bubbles) e.stopImmediatePropagation();
}

}  // namespace tovina
