/*
 * Alternates between two subscriptions while the hint is on the stage: one waits for a star and
 * starts the fade, the other waits for a reset and brings the hint back. Each handler drops its
 * own subscription and makes the other.
 */
#include "game/view/screens/screen_00/FirstStarText_00.h"

#include "game/events/GameDispatcher.h"
#include "game/events/StarEvent.h"
#include "game/model/StarsParam.h"

namespace tovina {

void FirstStarText_00::onAddedToStage(rt::Event& e) {
    if (_retired) return;
    if (StarsParam::classState().totalStarsFound != 0) {
        // Set before any subscription exists, so a later reset of the stars cannot bring this hint
        // back.
        _retired = true;
        setVisible(false);
        return;
    }
    MultilanguageClip::onAddedToStage(e);
    listenForStar();
}

void FirstStarText_00::onRemovedFromStage(rt::Event& e) {
    MultilanguageClip::onRemovedFromStage(e);
    _onStar.reset();
    _onReset.reset();
    stopFade();
}

void FirstStarText_00::listenForStar() {
    if (!_onStar)
        _onStar = GameDispatcher::getInstance().listen(StarEvent::STAR_SELECTED,
                                                       [this](rt::Event&) { starSelected(); });
}

void FirstStarText_00::starSelected() {
    _onStar.reset();
    if (!_onReset)
        _onReset = GameDispatcher::getInstance().listen(StarEvent::RESET_STARS,
                                                        [this](rt::Event&) { starsReset(); });
    stopFade();
    rt::TweenOptions o;
    o.ease = rt::Ease::QuadOut;
    o.onComplete = [this] {
        _fade = rt::TweenId::None;
        setVisible(false);
        // Alpha returns to 1 only once the hint is invisible, so it does not flash and is opaque
        // when next shown.
        setAlpha(1);
    };
    // The tween holds the hint weakly: it ends silently with it.
    _fade = rt::Tweens::instance().to(std::static_pointer_cast<rt::DisplayObject>(shared_from_this()),
                                      FADE_TIME, {{rt::Prop::Alpha, 0}}, o);
}

void FirstStarText_00::starsReset() {
    _onReset.reset();
    // A fade still running would go on lowering the alpha set below.
    stopFade();
    setAlpha(1);
    setVisible(true);
    listenForStar();
}

void FirstStarText_00::stopFade() {
    if (_fade == rt::TweenId::None) return;
    rt::Tweens::instance().kill(_fade);
    _fade = rt::TweenId::None;
}

}  // namespace tovina
