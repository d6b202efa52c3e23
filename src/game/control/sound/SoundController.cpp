/*
 * Answers the sound requests of the bus and keeps _soundsPlaying, the list of elements loading,
 * sounding, fading out or kept after their end. A play request first passes over that list, which
 * may duck, stop or reuse elements, and only then loads a new one; stops, failed loads and
 * completions end in remove(). Loops that can drop elements run over a copy and test listed().
 * Narration also switches the speech bubbles through the model's lector controller.
 */
#include "game/control/sound/SoundController.h"

#include <algorithm>

#include "game/control/sound/LectorController.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameSoundEvent.h"
#include "game/model/GameModel.h"
#include "game/vobjects/SoundGroup.h"

namespace tovina {

namespace {

std::string orDefault(const std::string& group) { return group.empty() ? SoundController::DEFAULT : group; }

}  // namespace

SoundController::SoundController(GameDispatcher& dispatcher, GameModel& model) : _model(model) {
    auto on = [&](const char* type, void (SoundController::*handler)(GameSoundEvent&)) {
        _subs.add(dispatcher.listen(type, [this, handler](rt::Event& e) {
            if (auto* s = dynamic_cast<GameSoundEvent*>(&e)) (this->*handler)(*s);
        }));
    };
    on(GameSoundEvent::PLAY_SOUND, &SoundController::onPlaySound);
    on(GameSoundEvent::STOP_SOUND, &SoundController::onStopSound);
    on(GameSoundEvent::STOP_GROUP, &SoundController::onStopGroup);
    on(GameSoundEvent::MUTE_GROUP, &SoundController::onMuteGroup);
    on(GameSoundEvent::UNMUTE_GROUP, &SoundController::onUnmuteGroup);
}

SoundController::~SoundController() {
    // The sounds it started stop with it.
    auto all = std::move(_soundsPlaying);
    // Emptied before the first destroy(), so a call coming back here during the loop finds nothing
    // listed.
    _soundsPlaying.clear();
    for (auto& el : all) el->destroy();
}

bool SoundController::isCharacterRequest(const std::string& group) {
    return group == DEMO_NARRATOR ||
           std::find(CHARACTER_GROUPS.begin(), CHARACTER_GROUPS.end(), group) != CHARACTER_GROUPS.end();
}

// ---- bus requests ----------------------------------------------------------------------------

void SoundController::onPlaySound(GameSoundEvent& e) {
    // Done before the narration check, so a bubbling request goes no further even when narration
    // is switched off.
    if (e.bubbles()) e.stopImmediatePropagation();
    if (e.group == LECTOR && _model.config && !_model.config->useLector) return;
    auto el = playSound(e.name, true, e.group);
    if (!el) return;
    // -1 tells the sender that the sound was already playing and goes on; otherwise it gets the
    // sound record's prevSoundID, or 0 without a record.
    e.receivedSoundID = el->continues ? -1 : (el->soundVO ? el->soundVO->prevSoundID : 0);
}

void SoundController::onStopSound(GameSoundEvent& e) { stopSound(e.name, e.group); }
void SoundController::onStopGroup(GameSoundEvent& e) { stopGroup(e.group); }
void SoundController::onMuteGroup(GameSoundEvent& e) { muteGroup(e.group, true); }
void SoundController::onUnmuteGroup(GameSoundEvent& e) { muteGroup(e.group, false); }

// ---- play ------------------------------------------------------------------------------------

SoundElement::Ptr SoundController::playSound(const std::string& name, bool destroyOnCompleted,
                                             const std::string& group) {
    const std::string g = orDefault(group);
    const bool character = isCharacterRequest(g);

    // Each element once, also when elements leave the list on the way.
    const auto scan = _soundsPlaying;
    for (const auto& el : scan) {
        if (!listed(el.get())) continue;
        if (character && el->groupClass() == CHARACTERS) el->changeVolumeBy(DUCK_FACTOR);
        const SoundGroup* elGroup = el->soundVO ? el->soundVO->group : nullptr;
        // The link is tested before the match: a group linked to itself has its listed copy
        // stopped and a new one loaded, without reaching handleMatch.
        if (elGroup && elGroup->isLinkedTo(g)) {
            stopAsRequest(el);
            continue;
        }
        if (el->groupName() == g && el->name() == name) return handleMatch(el, destroyOnCompleted);
    }

    const auto& config = _model.config;
    if (!config) return nullptr;
    auto it = config->soundGroups.find(g);
    if (it == config->soundGroups.end() || !it->second) return nullptr;
    // Must come before the load, or the new sound would be stopped with its group. The bubbles
    // start after it too, since stopGroup stops them when it meets an old narration.
    if (!it->second->params.multi) stopGroup(g);
    if (g == LECTOR) playLectorClip();
    auto made = loadSound(name, true, g);
    // A narration that is not configured leaves no bubble talking (nor does a failed load).
    if (!made && g == LECTOR) stopLectorClip();
    // Without this handler an ended element stays listed, and the next request for it restarts it
    // through handleMatch.
    if (made && destroyOnCompleted) made->onSoundComplete = completionHandler();
    return made;
}

SoundElement::Ptr SoundController::handleMatch(const SoundElement::Ptr& el, bool destroyOnCompleted) {
    if (!el->playing) {
        // Still loading: it plays when loaded (with autoplay), as it was going to.
        if (el->loading()) return el;
        // Ended and kept: again from the start, under the controller's completion handling.
        el->play(completionHandler());
        return el;
    }
    if (!el->soundVO) return el;
    const SoundParamsVO& params = el->soundVO->params;
    // The sound's own multi flag, while playSound reads the group's. With it set, a second request
    // adds another copy beside the first, unless the first is in a tween and is removed.
    if (params.multi) {
        if (el->isTweening) remove(el);
        auto made = loadSound(el->name(), true, el->groupName());
        if (made && destroyOnCompleted) made->onSoundComplete = completionHandler();
        return made;
    }
    // Works as a toggle: a second request stops the sound, and the element returned is the one on
    // its way out.
    if (params.switchable) {
        stopAsRequest(el);
        return el;
    }
    el->continues = true;
    return el;
}

SoundElement::Ptr SoundController::loadSound(const std::string& name, bool autoplay,
                                             const std::string& group) {
    if (name.empty()) return nullptr;
    const auto& config = _model.config;
    if (!config) return nullptr;
    const std::string g = orDefault(group);
    auto vo = config->getSoundVO(g, name);
    if (!vo) return nullptr;
    auto el = std::make_shared<SoundElement>(autoplay);
    // Set before load(), so that a failure during loading finds it. A failed narration also stops
    // the bubbles.
    el->onLoadError = _subs.bind([this](const SoundElement::Ptr& failed) {
        if (!failed) return;
        remove(failed);
        if (failed->groupName() == LECTOR) stopLectorClip();
    });
    el->load(vo);
    // Music that is switched off is still loaded and listed, with transform 0; narration switched
    // off is refused earlier, in onPlaySound.
    if (g == MUSIC && !config->useMusic) el->transform = 0;
    _soundsPlaying.push_back(el);
    return el;
}

// ---- stop ------------------------------------------------------------------------------------

bool SoundController::stopSound(const std::string& name, const std::string& group) {
    // The bubbles stop even when no such narration is listed.
    if (group == LECTOR) stopLectorClip();
    // Takes the earliest listed match only: with two copies of a multi sound, this call leaves the
    // second playing.
    auto it = std::find_if(_soundsPlaying.begin(), _soundsPlaying.end(), [&](const SoundElement::Ptr& el) {
        return el->groupName() == group && el->name() == name;
    });
    if (it == _soundsPlaying.end()) return false;
    SoundElement::Ptr el = *it;
    stopElement(el, el->soundVO && el->soundVO->params.tween);
    return true;
}

void SoundController::stopGroup(const std::vector<std::string>& groups) {
    const auto scan = _soundsPlaying;
    for (auto it = scan.rbegin(); it != scan.rend(); ++it) {
        const SoundElement::Ptr& el = *it;
        if (!listed(el.get())) continue;
        if (std::find(groups.begin(), groups.end(), el->groupName()) == groups.end()) continue;
        if (el->groupName() == LECTOR) stopLectorClip();
        const SoundGroup* group = el->soundVO ? el->soundVO->group : nullptr;
        // The group's tween flag decides here, the sound's own in stopSound and stopAsRequest.
        stopElement(el, group && group->params.tween);
    }
}

void SoundController::stopAsRequest(SoundElement::Ptr el) {
    if (el->groupName() == LECTOR) stopLectorClip();
    stopElement(el, el->soundVO && el->soundVO->params.tween);
}

void SoundController::stopElement(SoundElement::Ptr el, bool fade) {
    if (!fade) {
        remove(std::move(el));
        return;
    }
    // Keeps muteGroup away from a sound that is fading out but still listed: an unmute would
    // otherwise tween it back in while its removal is pending.
    el->leaving = true;
    el->tween(SoundElement::TWEEN_OUT, _subs.bind([this](const SoundElement::Ptr& faded) {
        if (faded) remove(faded);
    }));
}

// Takes the pointer by value: the erase releases the list's entry, and destroy() still needs the
// element.
void SoundController::remove(SoundElement::Ptr el) {
    if (!el) return;
    std::erase(_soundsPlaying, el);
    el->destroy();
}

// ---- completion, mutes -----------------------------------------------------------------------

SoundElement::ElementCallback SoundController::completionHandler() {
    return _subs.bind([this](const SoundElement::Ptr& el) {
        if (el) onComplete(el);
    });
}

void SoundController::onComplete(SoundElement::Ptr el) {
    // Read first, because remove() destroys the element.
    const bool lector = el->groupName() == LECTOR;
    remove(el);
    if (lector) stopLectorClip();
}

// Keeps no mute state for the group, so a sound requested later is not affected. A playing sound
// is tweened; one still loading only has its silent start set or cleared, so a mute and an unmute
// before it loads cancel out.
void SoundController::muteGroup(const std::string& group, bool mute) {
    const std::string g = orDefault(group);
    const auto scan = _soundsPlaying;
    for (const auto& el : scan) {
        if (!listed(el.get()) || el->groupName() != g || el->leaving) continue;
        if (el->playing) {
            el->tween(mute ? SoundElement::TWEEN_OUT : SoundElement::TWEEN_IN);
        } else if (el->loading()) {
            el->setStartSilent(mute);
        }
    }
}

bool SoundController::listed(const SoundElement* el) const {
    return std::any_of(_soundsPlaying.begin(), _soundsPlaying.end(),
                       [el](const SoundElement::Ptr& p) { return p.get() == el; });
}

void SoundController::playLectorClip() {
    if (_model.lectorController) _model.lectorController->playClip();
}

void SoundController::stopLectorClip() {
    if (_model.lectorController) _model.lectorController->stopClip();
}

std::string SoundController::toString() const {
    std::string list;
    for (const auto& el : _soundsPlaying) {
        if (!list.empty()) list += ",";
        list += el->toString();
    }
    return std::string("[ SOUND CONTROLLER ]\n\tplaying: ") + list + "\n";
}

}  // namespace tovina
