/*
 * Runs a small bubble game: a one-shot timer fills one of four slots at a time, a per-frame update
 * moves the bubbles, and a press or the top edge ends a climb. A bubble object is created for an
 * empty slot and then reused, with `updatable` telling the frame update to move it and
 * `readyToReset` telling `newBubble` that it may be taken again. The rat and star flags are shared
 * by the slots, and `newBubble` consults them before handing out either. `start` sets the timer
 * and the ticker going, `freeze` halts both but keeps the bubbles for the next `start`, and
 * `dispose` releases them.
 */
#include "game/view/screens/screen_02/GameScreen_02.h"

#include <cmath>
#include <cstdint>

#include "game/control/FrameTicker.h"
#include "game/events/ExternalScreenEvent.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameSoundEvent.h"
#include "game/model/ScreenSize.h"
#include "game/model/StarsParam.h"
#include "game/params/ExternalScreen.h"
#include "game/params/FPSParams.h"
#include "game/params/GameStates.h"
#include "game/params/InteractiveParams.h"
#include "game/utils/RandomSource.h"
#include "game/view/buttons/CoreTapButton.h"
#include "game/view/screens/screen_02/Banka_02.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"

namespace tovina {

namespace {

// A whole number of pixels, as the layout arithmetic wants it (0 for what is not a finite value).
std::int64_t whole(double v) {
    // Casting a NaN or an infinity to an integer is undefined behaviour, so those values turn to 0
    // first. Finite ones are cut toward zero: 101.7 gives 101, -3.5 gives -3.
    if (!std::isfinite(v)) return 0;
    return static_cast<std::int64_t>(std::trunc(v));
}

}  // namespace

GameScreen_02::GameScreen_02() {
    if (!ScreenSize::updated()) ScreenSize::update();
    _game1 = child<CoreTapButton>("game1_btn");
    _game2 = child<CoreTapButton>("game2_btn");
    _layer = child<rt::DisplayObjectContainer>("warstwa_banki");
    const double px = ScreenSize::position().x;
    const double margin = ScreenSize::marginX();
    auto open = _subs.bind([this](CoreTapButton& button) { openGame(button); });
    if (_game1) {
        _game1->id = ExternalScreen::GAME_FROGS;
        _game1->onTapFunction = open;
        // The visible area begins at margin - px, and the button sits 4 units left of that: with
        // px 20 and margin 30 the edge is 10 and x becomes 6. The other button mirrors this on the
        // right.
        _game1->setX(-px - 4 + margin);
    }
    if (_game2) {
        _game2->id = ExternalScreen::GAME_TIC_TAC_TOE;
        _game2->setX(ScreenSize::scaledWidth() - _game2->width() - px + 4 - margin);
        if (StarsParam::classState().isDemo) {
            _game2->gotoAndStop(2);
            _game2->setEnabled(false);
            _game2->setActive(false);
        } else {
            _game2->onTapFunction = open;
        }
    }
}

void GameScreen_02::openGame(CoreTapButton& button) {
    ExternalScreenEvent e(ExternalScreenEvent::SHOW_SCREEN, button.id == ExternalScreen::GAME_FROGS
                                                                ? ExternalScreen::GAME_FROGS
                                                                : ExternalScreen::GAME_TIC_TAC_TOE);
    GameDispatcher::getInstance().dispatchEvent(e);
}

// ---- running ----------------------------------------------------------------------------------

void GameScreen_02::start() {
    // The disabled look of tic-tac-toe, which the button's stage entry took back to rest.
    if (_game2 && StarsParam::classState().isDemo) _game2->gotoAndStop(2);
    if (disposed()) return;
    const GameState state = GameStates::classState().currentState;
    // In other states neither the timer nor the ticker starts, though the disabled look above has
    // been restored by then.
    if (state != GameStates::SCREEN && state != GameStates::INDEX) return;
    _spawnTimer.start(NEW_BUBBLE_TIME, [this] { newBubble(); });
    // A ticker that is still held is kept, so calling `start` again adds no second listener and
    // bubbles do not move twice per frame.
    if (!_ticker) _ticker = FrameTicker::getInstance().listen(this);
    _starFlag = false;
}

void GameScreen_02::freeze() {
    _spawnTimer.cancel();
    for (auto& bubble : _bubbles) {
        if (!bubble) continue;
        // The bubble stays in its slot marked ready, so after a restore `newBubble` reuses it
        // instead of creating another.
        stopBubble(*bubble);
        if (_layer && bubble->parent() == _layer.get()) _layer->removeChild(bubble.get());
    }
    _starFlag = false;
    _ticker.reset();
}

void GameScreen_02::dispose() {
    _spawnTimer.cancel();
    _ticker.reset();
    for (std::size_t i = 0; i < _bubbles.size(); ++i) {
        // The slot is emptied before the bubble is taken apart, so a late `pop` or `bubbleOut` for
        // it finds null and returns.
        auto bubble = std::move(_bubbles[i]);
        _presses[i].reset();
        if (!bubble) continue;
        stopBubble(*bubble);
        if (bubble->parent()) bubble->parent()->removeChild(bubble.get());
        bubble->dispose();
    }
    if (_popClip && _popClip->parent()) _popClip->parent()->removeChild(_popClip.get());
    _popClip.reset();
    ScreenCore::dispose();
}

double GameScreen_02::stageFrameRate() const {
    const rt::Stage* stage = nullptr;
    if (auto* parent = screenParent()) stage = parent->stage();
    if (!stage) {
        if (auto* r = rt::Runtime::currentOrNull()) stage = &r->stage();
    }
    // The result is above zero on every path, which `newBubble` relies on when it divides by it:
    // first a usable stage rate, then the configured maximum, then 60.
    const double rate = stage ? stage->frameRate() : 0;
    if (rate > 0 && std::isfinite(rate)) return rate;
    // A stopped stage (the app in the background) has no rate: the running one of the edition.
    const int configured = FPSParams::classState().max;
    return configured > 0 ? configured : 60;
}

// ---- bubbles ----------------------------------------------------------------------------------

void GameScreen_02::newBubble() {
    if (disposed() || !_layer) return;  // no further timer is set
    int slot = -1;
    for (int i = 0; i < MAX_BUBBLES && slot < 0; ++i)
        if (!_bubbles[std::size_t(i)]) {
            auto* space = rt::ClassSpace::current();
            auto made = space ? space->instantiateAs<Banka_02>(BUBBLE_SYMBOL) : nullptr;
            if (!made) {
                rt::trace("GameScreen_02: no bubble (" + std::string(BUBBLE_SYMBOL) + ")");
                // Leaving here sets no new timer, so a missing symbol does not cause a retry every
                // interval.
                return;
            }
            made->id = i;
            _bubbles[std::size_t(i)] = made;
            slot = i;
        }
    for (int i = 0; i < MAX_BUBBLES && slot < 0; ++i)
        if (_bubbles[std::size_t(i)]->readyToReset) slot = i;
    if (slot < 0) {
        // With all four bubbles in use, this try is skipped and the next comes one interval later.
        _spawnTimer.start(NEW_BUBBLE_TIME, [this] { newBubble(); });
        return;
    }
    Banka_02& bubble = *_bubbles[std::size_t(slot)];

    bool rat = false;
    double scale = 1;
    if (!_ratFlag) {
        // While no rat is out, each new bubble is full size and draws for the rat: 0.7 carries it,
        // 0.4 does not. Once one is out, the others get a scale from 0.5 up to 1.
        rat = RandomSource::random() > RAT_ABOVE;
        _ratFlag = rat;
    } else {
        scale = 0.5 * (1 + RandomSource::random());
    }
    bubble.setScaleX(scale);
    bubble.setScaleY(scale);

    const std::vector<int>* stars = StarsParam::stars();
    const bool starFree = stars && !stars->empty() && (*stars)[Banka_02::STAR_ID] == 0;
    // The cheap conditions come first, so the random draw is made only when a star could be given.
    // `stars` may be null or empty, and then no star appears.
    bubble.star = !_starFlag && starFree && !rat && RandomSource::random() > STAR_ABOVE;
    if (bubble.star) _starFlag = true;

    bubble.speed = 0;
    bubble.acceleration = (BUBBLE_ACCELERATION_Y + RandomSource::random() * BUBBLE_ACCELERATION_RANGE) *
                          (60.0 / stageFrameRate());
    bubble.reset(rat);

    // Across the visible area, from just below the bottom edge.
    const double w = bubble.width(), h = bubble.height();
    const double sh = ScreenSize::scaledHeight();
    const double left = ScreenSize::marginX() - ScreenSize::position().x;
    const double visibleWidth = ScreenSize::scaledWidth() - 2.0 * ScreenSize::marginX();
    // With left 10, visible width 940, a bubble 100 wide and a draw of 0.5, startX is 10 + 50 +
    // 420 = 480.
    bubble.startX = left + w * 0.5 + RandomSource::random() * (visibleWidth - w);
    bubble.startY = sh + double(whole(h) >> 1);
    bubble.setX(bubble.startX);
    bubble.setY(bubble.startY);

    // Despite its name this is the sideways reach of the sway, 50 to 99 pixels for draws below 1;
    // the next draw decides which side comes first.
    bubble.fluctuationY = int(whole(50 + 50 * RandomSource::random()));
    if (RandomSource::random() >= 0.5) bubble.fluctuationY = -bubble.fluctuationY;
    bubble.fluctuationSpeed = int(whole(sh) >> 2);

    _layer->addChild(_bubbles[std::size_t(slot)]);
    bubble.updatable = true;
    bubble.readyToReset = false;
    listenForPress(slot);
    // The timer fires once, so each successful spawn has to set the next one.
    _spawnTimer.start(NEW_BUBBLE_TIME, [this] { newBubble(); });
}

void GameScreen_02::listenForPress(int slot) {
    auto& bubble = _bubbles[std::size_t(slot)];
    // A slot holds one subscription, so a reused bubble's new handler takes the place of the
    // earlier one.
    _presses[std::size_t(slot)] =
        bubble->listen(InteractiveParams::classState().DOWN, [this, slot](rt::Event&) { pop(slot); });
}

void GameScreen_02::frameUpdate() {
    const double sh = ScreenSize::scaledHeight();
    for (int i = 0; i < MAX_BUBBLES; ++i) {
        Banka_02* bubble = _bubbles[std::size_t(i)].get();
        if (!bubble || !bubble->updatable) continue;
        bubble->speed += bubble->acceleration;
        const double y = bubble->y() - bubble->speed;
        bubble->setY(y);
        const double wave = bubble->fluctuationSpeed > 0 ? bubble->fluctuationSpeed : 1;
        // The sway follows the height climbed, not the time: on a screen 768 high the divisor is
        // 192, so a full swing takes about 1206 pixels of climb.
        bubble->setX(bubble->startX + bubble->fluctuationY * std::sin((sh - y) / wave));
        // The shift rounds down, so a height of 101 gives a limit of -51. `bubbleOut` may refill
        // slots during this loop, which is why each pass reads its slot afresh and does not touch
        // `bubble` after the call.
        if (y < double((-whole(bubble->height())) >> 1)) bubbleOut(i);
    }
}

void GameScreen_02::pop(int slot) {
    // The copied pointer keeps the bubble alive through the whole handler.
    auto bubble = _bubbles[std::size_t(slot)];
    if (!bubble) return;
    if (!_popClip) {
        if (auto* space = rt::ClassSpace::current())
            _popClip = space->instantiateAs<rt::MovieClip>(POP_SYMBOL);
    }
    if (_popClip && _layer) {
        _popClip->setX(bubble->x());
        _popClip->setY(bubble->y());
        _layer->addChild(_popClip);
        _popClip->gotoAndPlay(2);
    }
    bubble->clearTween();
    // The frame update must let go of the bubble before the fall starts, or both would set its y.
    bubble->updatable = false;
    if (bubble->rat) {
        const double sh = ScreenSize::scaledHeight();
        // The higher the rat, the longer it falls: on a height of 768, y 192 gives 0.75 s and y
        // 576 gives 0.25 s. At or below the bottom edge the result is not positive, and the
        // minimum applies.
        double t = sh > 0 ? 1 - bubble->y() / sh : 0;
        if (!(t > 0)) t = MIN_FALL_TIME;
        const double toY = sh + double(whole(bubble->height()) >> 1);
        // A falling rat is not yet marked ready, so its slot cannot be reused until `bubbleOut`
        // runs at the end of the fall.
        bubble->fall(toY, t, _subs.bind([this, slot] { bubbleOut(slot); }));
    } else {
        bubble->readyToReset = true;
    }
    bubble->destroy();
    _presses[std::size_t(slot)].reset();
    GameSoundEvent e(GameSoundEvent::PLAY_SOUND, "pop", "default");
    GameDispatcher::getInstance().dispatchEvent(e);
}

void GameScreen_02::stopBubble(Banka_02& bubble) {
    bubble.clearTween();
    bubble.updatable = false;
    bubble.readyToReset = true;
    // The shared flag is released only by the bubble that holds it, so a plain bubble leaving does
    // not allow a second rat or star.
    if (bubble.star) _starFlag = false;
    if (bubble.rat) _ratFlag = false;
}

void GameScreen_02::bubbleOut(int slot) {
    auto& bubble = _bubbles[std::size_t(slot)];
    if (!bubble) return;
    // This has to precede `newBubble`, which can then reuse this very slot and draw for the rat
    // again.
    stopBubble(*bubble);
    if (_popClip && _layer && _popClip->parent() == _layer.get()) _layer->removeChild(_popClip.get());
    // The pending try is dropped because the replacement comes at once; `newBubble` then counts a
    // fresh interval.
    _spawnTimer.cancel();
    newBubble();
}

}  // namespace tovina
