/*
 * Keeps one narrator clip per slot and turns a clip to its narration's frame. initLectorClip notes
 * the clip in _tmpClip and sets a short timer; onCacheTimeout then caches the text, unless
 * clearLectorClip dropped the clip first. playClip and stopClip act on both slots and skip empty
 * ones.
 */
#include "game/control/sound/LectorController.h"

#include <algorithm>

#include "game/model/LanguageModel.h"
#include "game/view/components/LectorClip.h"
#include "runtime/movie/class_space.h"

namespace tovina {

LectorController::LectorController(GameDispatcher&, GameModel&) {}

std::shared_ptr<LectorClipCore>* LectorController::slot(const std::string& target) {
    if (target == SCREEN) return &_screenClip;
    if (target == CUTSCENE) return &_cutsceneClip;
    return nullptr;
}

std::shared_ptr<LectorClipCore> LectorController::getLectorClip(const std::string& target) {
    auto* s = slot(target);
    if (!s) return nullptr;
    s->reset();
    std::shared_ptr<LectorClipCore> clip;
    // CLASS_NAME in the current class space comes first; without a space, or when it makes
    // nothing, the built-in LectorClip is used, so a known slot still gets a clip.
    if (auto* space = rt::ClassSpace::current())
        clip = space->instantiateAs<LectorClipCore>(LectorClip::CLASS_NAME);
    if (!clip) clip = rt::make<LectorClip>();
    *s = clip;
    return clip;
}

void LectorController::clearLectorClip(const std::string& target) {
    auto* s = slot(target);
    if (!s) return;
    // Only the slot's own clip ends the wait: clearing one slot leaves the other's caching to run.
    if (*s && _tmpClip.lock() == *s) dropPending();
    s->reset();
}

void LectorController::initLectorClip(const std::shared_ptr<LectorClipCore>& clip,
                                      const std::string& lectorName) {
    if (!clip) return;
    const auto& language = LanguageModel::getInstance().language;
    std::string locale = language ? language->locale : LanguageModel::PL;
    // Polish frames carry no suffix: the name "12" gives "s12", and with a locale "en" it gives
    // "s12_en".
    std::string suffix = locale == LanguageModel::PL ? "" : "_" + locale;
    clip->currentLectorName = lectorName;
    clip->moveToFrame("s" + lectorName + suffix);
    _tmpClip = clip;
    rt::Runtime::current().setTimeout(CACHE_DELAY, _cacheTimers.bind([this] { onCacheTimeout(); }));
}

void LectorController::onCacheTimeout() {
    auto clip = _tmpClip.lock();
    if (!clip) return;
    if (!clip->disposed() && clip->text && clip->matrix) clip->text->cacheAsBitmap(*clip->matrix);
    _tmpClip.reset();
}

void LectorController::dropPending() {
    _tmpClip.reset();
    _cacheTimers.cancelCalls();
}

void LectorController::playClip() {
    if (_screenClip) _screenClip->setPlaying(true);
    if (_cutsceneClip) _cutsceneClip->setPlaying(true);
}

void LectorController::stopClip() {
    if (_screenClip) _screenClip->setPlaying(false);
    if (_cutsceneClip) _cutsceneClip->setPlaying(false);
}

void LectorController::destroyLector(const std::string&) {}

}  // namespace tovina
