/*
 * Keeps a clip on the frame labelled with the current locale. The constructor stops the timeline
 * and waits for the stage; joining it starts the language subscription and picks the frame, and
 * leaving it ends the subscription and waits again. The cycle can therefore repeat as often as the
 * clip is put back.
 */
#include "game/view/MultilanguageClip.h"

#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/model/LanguageModel.h"

namespace tovina {

MultilanguageClip::MultilanguageClip() {
    rt::MovieClip::stop();
    waitToJoin(true);
}

MultilanguageClip::~MultilanguageClip() = default;

void MultilanguageClip::waitToJoin(bool on) {
    if (!on)
        onJoin_.reset();
    else if (!onJoin_)
        onJoin_ = listen(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) { onAddedToStage(e); });
}

void MultilanguageClip::waitToLeave(bool on) {
    if (!on)
        onLeave_.reset();
    else if (!onLeave_)
        onLeave_ = listen(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) { onRemovedFromStage(e); });
}

void MultilanguageClip::subscribe(bool on) {
    if (!on)
        onLanguage_.reset();
    else if (!onLanguage_)
        onLanguage_ = GameDispatcher::getInstance().listen(GameEvent::LANGUAGE_CHANGED,
                                                           [this](rt::Event& e) { setLanguage(&e); });
}

void MultilanguageClip::onAddedToStage(rt::Event&) {
    waitToJoin(false);
    waitToLeave(true);
    subscribe(true);
    // Language changes are not heard while the clip is off the stage, so the frame is brought up
    // to date on every joining.
    setLanguage();
}

void MultilanguageClip::onRemovedFromStage(rt::Event&) {
    waitToJoin(true);
    waitToLeave(false);
    subscribe(false);
}

void MultilanguageClip::setLanguage(rt::Event*) {
    const auto& lang = LanguageModel::getInstance().language;
    // With no language chosen the clip stays on the frame it is on.
    if (lang) gotoAndStop(lang->locale);
}

}  // namespace tovina
