#include "game/view/MultilanguageClip.h"

#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/model/AppContext.h"
#include "game/model/LanguageModel.h"

namespace tovina {

namespace {
constexpr int kSlotJoin = 111;
constexpr int kSlotLeave = 112;
constexpr int kSlotLang = 113;
}  // namespace

MultilanguageClip::MultilanguageClip() {
    rt::MovieClip::stop();
    waitToJoin(true);
}

MultilanguageClip::~MultilanguageClip() = default;

void MultilanguageClip::waitToJoin(bool on) {
    if (on)
        addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) { onAddedToStage(e); },
                         {.owner = this, .slot = kSlotJoin});
    else
        removeEventListener(rt::Event::ADDED_TO_STAGE, this, kSlotJoin);
}

void MultilanguageClip::waitToLeave(bool on) {
    if (on)
        addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) { onRemovedFromStage(e); },
                         {.owner = this, .slot = kSlotLeave});
    else
        removeEventListener(rt::Event::REMOVED_FROM_STAGE, this, kSlotLeave);
}

void MultilanguageClip::subscribe(bool on) {
    if (on) {
        GameDispatcher::getInstance().addEventListener(GameEvent::LANGUAGE_CHANGED,
                                                       [this](rt::Event& e) { setLanguage(&e); },
                                                       {.owner = this, .slot = kSlotLang});
        subscribed_ = true;
        return;
    }
    if (!subscribed_) return;
    subscribed_ = false;
    if (AppContext* ctx = AppContext::currentOrNull())
        if (auto* d = ctx->find<GameDispatcher>())
            d->removeEventListener(GameEvent::LANGUAGE_CHANGED, this, kSlotLang);
}

void MultilanguageClip::onAddedToStage(rt::Event&) {
    waitToJoin(false);
    waitToLeave(true);
    subscribe(true);
    setLanguage();
}

void MultilanguageClip::onRemovedFromStage(rt::Event&) {
    waitToJoin(true);
    waitToLeave(false);
    subscribe(false);
}

void MultilanguageClip::setLanguage(rt::Event*) {
    const auto& lang = LanguageModel::getInstance().language;
    if (lang) gotoAndStop(lang->locale);
}

}  // namespace tovina
