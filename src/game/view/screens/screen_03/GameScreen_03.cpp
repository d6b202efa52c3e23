/*
 * Switches the screen between night and day. Both buttons' taps end in `layOut`, which works out
 * where the buttons belong from `frame`, moves them there at once or by a slide, and puts the
 * layers on the same frame. `frame` changes before `layOut` runs, because positions, visibility
 * and layers are all read from it. `_slide` holds the running slide, so that a new layout can end
 * it first.
 */
#include "game/view/screens/screen_03/GameScreen_03.h"

#include "game/model/ScreenSize.h"
#include "game/view/buttons/CoreTapButton.h"

namespace tovina {

GameScreen_03::GameScreen_03() {
    _nightBtn = child<CoreTapButton>("night_btn");
    _dayBtn = child<CoreTapButton>("day_btn");
    const char* const names[] = {"bg", "warstwa_01", "warstwa_02", "warstwa_03"};
    for (std::size_t i = 0; i < _layers.size(); ++i) _layers[i] = child<rt::MovieClip>(names[i]);
    if (_dayBtn) _dayBtn->onTapFunction = _subs.bind([this](CoreTapButton&) { toDay(); });
    if (_nightBtn) _nightBtn->onTapFunction = _subs.bind([this](CoreTapButton&) { toNight(); });
    layOut(false);
}

void GameScreen_03::toDay() {
    // A tap for the mode already in force does nothing. Since `frame` changes as the slide starts,
    // the other button, still visible while it moves, can turn a running slide back.
    if (frame != NIGHT) return;
    frame = DAY;
    layOut(true);
}

void GameScreen_03::toNight() {
    if (frame != DAY) return;
    frame = NIGHT;
    layOut(true);
}

GameScreen_03::Positions GameScreen_03::positionsFor(int mode) const {
    if (!ScreenSize::updated()) ScreenSize::update();
    const double px = ScreenSize::position().x;
    const double margin = ScreenSize::marginX();
    const double nightW = _nightBtn ? _nightBtn->width() : 0;
    const double dayW = _dayBtn ? _dayBtn->width() : 0;
    // With position 0, margin 10, scaled width 1000 and both buttons 100 wide, day gives night 10
    // and day 990, while night gives night -90 and day 890.
    if (mode == DAY) return {-px + margin, ScreenSize::scaledWidth() - margin};
    return {-px - nightW + margin, ScreenSize::scaledWidth() - dayW - px - margin};
}

void GameScreen_03::layOut(bool slide) {
    // An earlier slide must end first, or it would go on driving the same x values.
    stopSlide();
    const Positions to = positionsFor(frame);
    if (slide && _nightBtn && _dayBtn) {
        // At rest one of the two is hidden and would otherwise slide in unseen.
        _nightBtn->setVisible(true);
        _dayBtn->setVisible(true);
        rt::TweenOptions o;
        o.ease = rt::Ease::Linear;
        auto& tweens = rt::Tweens::instance();
        rt::TweenId a = tweens.to(_nightBtn, SLIDE_TIME, {{rt::Prop::X, to.night}}, o);
        rt::TweenId b = tweens.to(_dayBtn, SLIDE_TIME, {{rt::Prop::X, to.day}}, o);
        _slide = tweens.group(_subs, {a, b}, [this] {
            // The finished group's id is dropped, so a later `stopSlide` has nothing to kill.
            _slide = rt::GroupId::None;
            setVisibility();
        });
    } else {
        if (_nightBtn) _nightBtn->setX(to.night);
        if (_dayBtn) _dayBtn->setX(to.day);
        setVisibility();
    }
    // The layers change at once, even while the buttons are still sliding.
    for (auto& layer : _layers)
        if (layer) layer->gotoAndStop(frame);
}

void GameScreen_03::setVisibility() {
    if (_dayBtn) _dayBtn->setVisible(frame == NIGHT);
    if (_nightBtn) _nightBtn->setVisible(frame == DAY);
}

void GameScreen_03::stopSlide() {
    if (_slide == rt::GroupId::None) return;
    rt::Tweens::instance().killGroup(_slide);
    _slide = rt::GroupId::None;
}

// Adds nothing to the base: the buttons' callbacks and the slide end with the screen's set.
void GameScreen_03::dispose() { ScreenCore::dispose(); }

}  // namespace tovina
