/*
 * Takes one overlay screen at a time through its life: show() makes it and slides it down from
 * above the visible area, hide() freezes it and slides it back up. Navigation is blocked when a
 * slide is set going and unblocked by its completion call, which also reports the result. A screen
 * that has slid out is still held until disposeScreen(), which the next show() also calls. Slides
 * and next-frame calls belong to _subs, so dispose() ends them by clearing that set.
 */
#include "game/control/ExternalScreenController.h"

#include "game/control/FrameController.h"
#include "game/events/ExternalScreenEvent.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/events/ScreenEvent.h"
#include "game/model/ScreenSize.h"
#include "game/params/ExternalScreen.h"
#include "game/view/ScreenCore.h"
#include "game/view/screens/credits/CreditsCore.h"
#include "game/view/screens/external/ShowcaseCore.h"
#include "runtime/core/trace.h"
#include "runtime/tween/tweens.h"

namespace tovina {

ExternalScreenController::ExternalScreenController(GameDispatcher& dispatcher) : _dispatcher(&dispatcher) {}

ExternalScreenController::~ExternalScreenController() = default;

void ExternalScreenController::setScreenContainer(std::shared_ptr<rt::DisplayObjectContainer> container) {
    _screenParent = std::move(container);
}

ClassRef ExternalScreenController::screenClass(int screenID) {
    GameModel& model = GameModel::getInstance();
    switch (screenID) {
        case ExternalScreen::GAME_FROGS:
            return model.game_1;
        case ExternalScreen::GAME_TIC_TAC_TOE:
            return model.game_2;
        case ExternalScreen::CREDITS:
            return model.credits;
        case ExternalScreen::SHOWCASE:
            return model.showcase;
        default:
            return {};
    }
}

// For these ids show() leaves the slide to the INIT_COMPLETED listener; for the others it starts
// the slide itself, before init() runs.
bool ExternalScreenController::waitsForInit(int screenID) {
    return screenID == ExternalScreen::CREDITS || screenID == ExternalScreen::SHOWCASE;
}

void ExternalScreenController::show(int screenID) {
    // An empty bus pointer marks a disposed controller; hide() makes the same test.
    if (!_dispatcher) return;
    ClassRef cls = screenClass(screenID);
    if (!cls) {
        rt::trace("ExternalScreenController: no screen of id " + std::to_string(screenID));
        return;
    }
    // The new screen is made and checked before the old one is released, so an id that yields no
    // screen leaves the current one untouched.
    auto screen = std::dynamic_pointer_cast<ScreenCore>(cls());
    if (!screen) {
        rt::trace("ExternalScreenController: the class of screen " + std::to_string(screenID) +
                  " made no screen");
        return;
    }
    disposeScreen();
    send(GameEvent::BLOCK_NAVIGATION);
    _screen = screen;
    _screen->setX(ScreenSize::position().x);
    if (waitsForInit(screenID)) {
        // Registered before init() below, so a screen that reports from inside init() is heard
        // too.
        _onInit = _screen->listen(ScreenEvent::INIT_COMPLETED, [this](rt::Event&) { screenInitCompleted(); });
    } else {
        screenInitCompleted();
    }
    // Called through the local pointer, which keeps the screen alive even if init() leads to its
    // release here.
    screen->init();
}

void ExternalScreenController::screenInitCompleted() {
    if (!_screen) return;
    // The report is used once; a second one from the same screen would otherwise restart the
    // slide.
    stopListeningForInit();
    if (_screenParent) _screenParent->addChild(_screen);
    killTweens();
    // With a scaled height of 768 the screen starts at y -768, just above the view, and slides to
    // 0.
    _screen->setY(-ScreenSize::scaledHeight());
    rt::TweenOptions opts;
    opts.ease = rt::Ease::QuadOut;
    opts.onComplete = [this] { tweenInComplete(); };
    rt::Tweens::instance().to(_subs, _screen, TWEEN_TIME, {{rt::Prop::Y, 0.0}}, std::move(opts));
}

void ExternalScreenController::tweenInComplete() {
    killTweens();
    auto screen = _screen;
    const auto held = _subs.guard();  // the shell may release this controller while it hears the reports
    send(GameEvent::UNBLOCK_NAVIGATION);
    send(ExternalScreenEvent::VISIBLE, true);
    // The reports above may lead to another show() or to a release. The guard is tested before any
    // member is read, and the screen starts only if it is still the current one.
    if (!held.expired() && screen && screen == _screen) screen->start();
}

void ExternalScreenController::hide() {
    if (!_dispatcher) return;
    if (!_screen) {
        // Nothing to slide: the slide-out ends at once, on the next frame.
        send(GameEvent::BLOCK_NAVIGATION);
        // The test is repeated on the next frame: if show() has put a screen in place by then, no
        // "hidden" report is sent for it.
        FrameController::getInstance().nextFrame(_subs, [this] {
            if (!_screen) tweenOutComplete();
        });
        return;
    }
    stopListeningForInit();  // a screen still getting ready never slides in
    _screen->freeze();
    killTweens();
    send(GameEvent::BLOCK_NAVIGATION);
    rt::TweenOptions opts;
    opts.ease = rt::Ease::QuadOut;
    opts.onComplete = [this] { tweenOutComplete(); };
    rt::Tweens::instance().to(_subs, _screen, TWEEN_TIME, {{rt::Prop::Y, -ScreenSize::scaledHeight()}},
                              std::move(opts));
}

void ExternalScreenController::tweenOutComplete() {
    killTweens();
    // The shell may release this controller while it hears the last report.
    send(GameEvent::UNBLOCK_NAVIGATION);
    send(ExternalScreenEvent::HIDDEN, true);
}

void ExternalScreenController::freeze() {
    if (_screen) _screen->freeze();
}

void ExternalScreenController::restore() {
    if (_screen) _screen->restore();
}

void ExternalScreenController::disposeScreen() {
    // Must come before _screen is emptied, since killTweens() finds its target through that
    // member.
    killTweens();
    if (!_screen) return;
    // The member is emptied before the screen is removed and disposed, so a call that comes back
    // here meanwhile finds no current screen; the local pointer keeps the object alive to the end.
    auto screen = std::move(_screen);
    _screen = nullptr;
    if (screen->parent()) screen->parent()->removeChild(screen.get());
    screen->dispose();
    _onInit.reset();
}

void ExternalScreenController::dispose() {
    // Cleared first, so no slide end or next-frame call can arrive while the rest is taken down.
    _subs.clear();
    disposeScreen();
    _screenParent = nullptr;
    _dispatcher = nullptr;
}

void ExternalScreenController::stopListeningForInit() { _onInit.reset(); }

void ExternalScreenController::killTweens() {
    if (_screen) rt::Tweens::instance().killTweensOf(_screen.get());
}

// The flag chooses the event class: ExternalScreenEvent for the visible and hidden reports,
// GameEvent for the navigation ones. After dispose() nothing is sent.
void ExternalScreenController::send(const char* type, bool externalEvent) {
    GameDispatcher* bus = _dispatcher;
    if (!bus) return;
    if (externalEvent) {
        ExternalScreenEvent e(type);
        bus->dispatchEvent(e);
    } else {
        GameEvent e(type);
        bus->dispatchEvent(e);
    }
}

}  // namespace tovina
