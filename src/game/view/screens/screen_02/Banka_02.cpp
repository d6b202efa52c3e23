/*
 * Keeps one bubble reusable: `reset` puts its parts back for another flight, `destroy` takes the
 * picture off, and `fall` runs a single tween that `clearTween` can stop. The picture and the rat
 * are looked up once and then held here, because both leave the display list between uses.
 */
#include "game/view/screens/screen_02/Banka_02.h"

#include "game/view/components/Star.h"
#include "runtime/core/runtime.h"

namespace tovina {

Banka_02::Banka_02() { setMouseChildren(false); }

void Banka_02::bind() {
    if (_bound) return;
    _bound = true;
    _banka = child<rt::MovieClip>("banka_mc");
    _szczur = child<rt::MovieClip>("szczur_mc");
}

std::shared_ptr<rt::MovieClip> Banka_02::bankaMc() {
    bind();
    return _banka;
}

std::shared_ptr<rt::MovieClip> Banka_02::szczurMc() {
    bind();
    return _szczur;
}

void Banka_02::reset(bool withRat) {
    bind();
    rat = withRat;
    if (_banka) addChild(_banka);
    if (_szczur) {
        if (!rat) {
            _szczur->stop();
            // The rat may already be off the display from an earlier use, hence the check of its
            // parent.
            if (_szczur->parent() == this) removeChild(_szczur.get());
        } else {
            addChildAt(_szczur, 0);
            _szczur->play();
        }
    }
    if (star) {
        // A star that has been disposed cannot serve again, so it is dropped and a new one is made
        // below.
        if (_starClip && _starClip->disposed()) {
            if (_starClip->parent() == this) removeChild(_starClip.get());
            _starClip.reset();
        }
        if (!_starClip) _starClip = rt::makeNamed<Star>(STAR_NAME, STAR_ID);
        addChild(_starClip);
    } else if (_starClip) {
        if (_starClip->parent() == this) removeChild(_starClip.get());
        _starClip->dispose();
        _starClip.reset();
    }
}

void Banka_02::destroy() {
    bind();
    if (_banka && _banka->parent() == this) removeChild(_banka.get());
    if (_szczur) _szczur->stop();
    if (star && _starClip) _starClip->starClicked();
}

void Banka_02::fall(double toY, double seconds, std::function<void()> onEnd) {
    clearTween();
    rt::TweenOptions o;
    o.ease = rt::Ease::QuadIn;
    o.onComplete = [this, onEnd = std::move(onEnd)] {
        // Cleared before `onEnd` runs, so a `clearTween` called from there finds no tween to kill.
        _tween = rt::TweenId::None;
        if (onEnd) onEnd();
    };
    _tween = rt::Tweens::instance().to(std::static_pointer_cast<rt::DisplayObject>(shared_from_this()),
                                       seconds, {{rt::Prop::Y, toY}}, std::move(o));
}

void Banka_02::clearTween() {
    if (_tween == rt::TweenId::None) return;
    // The tween can be killed only while a runtime exists; without one just the id is forgotten.
    if (rt::Runtime::currentOrNull()) rt::Tweens::instance().kill(_tween);
    _tween = rt::TweenId::None;
}

}  // namespace tovina
